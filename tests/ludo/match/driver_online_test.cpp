// Whole online matches through the driver's commands, with the room service
// scripted: a two-player table, a four-player table played by autoplay and a
// private table joined by code. What the client sends is compared as text.
#include <nlohmann/json.hpp>

#include "ludo/match/ludo_color.h"
#include "online_fixture.h"
#include "tools/registration.h"

namespace zv::ludo::test {
namespace {

// Drives the game through text commands instead of calling the fixture's helpers. The base class
// still supplies the copied layouts, the registry and the host member, but the host that the tests
// use is a second one built in SetUp. The helpers below mostly build command lines; nothing
// happens until play() or query() hands them to the runner.
class DriverOnlineTest : public OnlineFixture {
 protected:
  // The driver's host: a fresh one on the same layouts, nothing opened yet.
  void SetUp() override {
    // The base SetUp has to come first: it fills the registry and the assets folder, which are
    // both reused here. It also opens its own match screen, which is not wanted.
    OnlineFixture::SetUp();
    // The old host goes before the new one is made. Assigning over it would build the second host
    // while the first still had its scene and its handlers on the shared Ludo hub.
    host.reset();
    HostOptions o;
    o.assetsDir = assets.path();
    host = std::make_unique<HeadlessHost>(o, registry);
    host->engine().settings() = app::defaultSettings();  // as the driver starts
    // The runner is bound to this host, so it is created only after the replacement.
    runner = std::make_unique<CommandRunner>(*host);
    addSubsystemCommands(*runner, *host);
  }
  // Runs lines that answer {"ok":true}.
  void play(const std::vector<std::string>& lines) {
    // The assertion leaves play() at the first line that answers otherwise, so the remaining lines
    // of that list are not run. It does not end the calling test, which carries on with its own
    // checks.
    for (auto& l : lines) ASSERT_EQ(runner->run(l, ++line), R"({"ok":true})") << l;
  }
  // Returns the raw answer unchecked. For "room calls" and "room sent" the answer covers what
  // happened since the previous such query, so a query whose result is dropped is there to clear
  // the list.
  std::string query(const std::string& l) { return runner->run(l, ++line); }
  // Takes the "calls" array out of the JSON answer. Text that does not parse, or an answer without
  // that array, throws and so fails the test.
  static std::vector<std::string> calls(const std::string& answer) {
    return nlohmann::json::parse(answer)["calls"].get<std::vector<std::string>>();
  }
  // The profile and the lobby's choice, then the match screen.
  std::vector<std::string> open(int gameType, int roomType, int seats,
                                const std::string& privateType = "") {
    // Only builds the lines; the caller passes them to play(). The preferences stand before "open
    // GameScene" because the screen starts connecting with them once it is open.
    std::vector<std::string> lines = {"prefs set ConnectionId 17",
                                      "prefs set DISPLAY_NAME asha",
                                      "prefs set Picture AVTAR-3",
                                      "prefs set coin 500",
                                      "prefs set Token t0k3n",
                                      "prefs seti GAME_TYPE " + std::to_string(gameType),
                                      "prefs seti ROOM_TYPE " + std::to_string(roomType),
                                      "prefs seti USER_LIMIT " + std::to_string(seats),
                                      "prefs seti ENTRY_FEE 100",
                                      "prefs seti GOTI_LIMIT 4"};
    // Left out for public tables, so the preference then stays unset.
    if (!privateType.empty()) lines.push_back("prefs set PRIVATE_TABLE_TYPE " + privateType);
    lines.push_back("open GameScene");
    lines.push_back("advance 0.1");
    return lines;
  }
  // Hides the fixture's recv(), which delivers a message at once. This one returns a command line,
  // and the message arrives when play() runs it.
  static std::string recv(const std::string& json) { return "room recv ludo " + json; }
  // Positions and the token number travel as text. move("17", 1, -1, 0) has INDEX "1",
  // LAST_POSITION "-1" and TO_POSITION "0", which brings asha's first token out of its base.
  static std::string move(const std::string& player, int token, int from, int to) {
    return recv(R"({"TAG":"MOVE_GOTI","PLAYER":")" + player + R"(","INDEX":")" +
                std::to_string(token) + R"(","LAST_POSITION":")" + std::to_string(from) +
                R"(","TO_POSITION":")" + std::to_string(to) + R"("})");
  }
  // Seats count from 0, with the local player at 0, while tokens count from 1 as in the messages.
  // A number outside the lists throws from at().
  GotiScript& token(int seatIndex, int n) {
    return *engine()
                .scene()
                ->find("@LudoManager")
                ->getComponent<LudoManager>()
                ->playerList.at(seatIndex)
                ->goti.at(n - 1);
  }

  std::unique_ptr<CommandRunner> runner;
  // Shared by play() and query(), so command numbers run on through a whole test.
  int line = 0;
};

// The join hello, sent once the room is subscribed. COIN, DISPLAY_NAME, PIC and PLAYER_ID repeat
// what open() stored; the two match counts are not among those preferences.
constexpr const char* kHello =
    R"({"TAG":"GAME_REQUEST","COIN":"500","DISPLAY_NAME":"asha","PIC":"AVTAR-3","PLAYER_ID":"17","TOTAL_MATCH":"12","WON_MATCH":"3"})";

TEST_F(DriverOnlineTest, ATwoPlayerTablePlaysFromTheConnectionToTheResult) {
  play(open(1, 1, 2));
  // An answer takes effect on a later frame, so time advances after it before the next request can
  // be answered. Code 0 is success, and 58 is the room number the client then subscribes to.
  play({"room result connect 0", "advance 0.1", "room result joinorcreate 0 58 created",
        "advance 0.1", "room result subscribe 0 58", "advance 0.1"});
  // Compared as text, so key order and the quotes around numbers matter. The fee, types, limit and
  // seat count are the values from open(1, 1, 2).
  const std::string props =
      R"({"DOMAIN":"http://127.0.0.1:8080/app/ludo/index.php","ENTRY_FEE":"100","GAME_TYPE":"1","GOTI_LIMIT":"4","ROOM_TYPE":"1","USER_LIMIT":"2"})";
  // The list starts at the host's creation, so it fixes the whole order of requests. The hello
  // shows up as a bare "sendChat"; its text is checked through "room sent" further down.
  EXPECT_EQ(calls(query("room calls")),
            (std::vector<std::string>{"initialize 00000000000000000000 127.0.0.1 12349",
                                      "setRecoveryAllowance 120", "connect 17 <auth>",
                                      "joinOrCreateRoom New Room ludo 2 " + props,
                                      "subscribeRoom 58", "sendChat"}));
  // In the first ROOM_INFO asha's colour is -1, not chosen yet, so she clicks Yellow and the
  // second one confirms 3. The cut reaches the client as a message of its own, moving asha's token
  // from 0 to -1. The 12 seconds cover a walk from -1 to 56, the last position.
  play(
      {recv(
           R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"-1","DISPLAY_NAME":"asha","PLAYER_ID":"17"},{"COLOR":"1","DISPLAY_NAME":"ravi","PLAYER_ID":"23"}]})"),
       "advance 0.1", "click YELLOW", "advance 0.1",
       recv(
           R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"3","DISPLAY_NAME":"asha","PLAYER_ID":"17"},{"COLOR":"1","DISPLAY_NAME":"ravi","PLAYER_ID":"23"}]})"),
       recv(R"({"TAG":"START_DEAL"})"), "advance 0.1",
       // the local turn: the die, then the token
       recv(R"({"TAG":"TURN","PLAYER":"17"})"),
       recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"6"})"), "advance 0.1",
       "click Canvas/Players/Player1/Dice", "advance 0.6",
       recv(R"({"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"6"})"),
       recv(R"({"TAG":"TOTAL_DICE","PLAYER":"17","VALUE":["6"]})"),
       recv(R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"1","STEPS":[6]})"), "advance 0.1",
       "tap Canvas/Board/Player1_Goti1", "advance 0.1", move("17", 1, -1, 0), "advance 0.5",
       // ravi's turn: his token lands on asha's and cuts it
       recv(R"({"TAG":"TURN","PLAYER":"23"})"),
       recv(R"({"TAG":"DICE_ROLL","PLAYER":"23","VALUE":"1"})"),
       recv(R"({"TAG":"DICE_ROLL_DONE","PLAYER":"23","VALUE":"1"})"), "advance 0.6",
       move("23", 2, -1, 3), "advance 1", move("17", 1, 0, -1), "advance 0.1",
       // a token of ravi's home, and the result
       move("23", 3, -1, 56), "advance 12", recv(R"({"TAG":"GOTI_WIN","PLAYER":"23","INDEX":"3"})"),
       "advance 0.1",
       recv(R"({"TAG":"WINNER_PLAYER","PLAYER":"Ravi","PLAYER_ID":"23","VALUE":"180"})"),
       "advance 0.1"});
  // Nothing has read the sent list before this, so it holds the entire match. One COLOR_SELECTION
  // shows that the confirming ROOM_INFO was not answered again, and nothing was sent for ravi's
  // turn.
  EXPECT_EQ(
      query("room sent"),
      std::string(R"({"sent":[)") + kHello +
          R"(,{"TAG":"COLOR_SELECTION","COLOR":"3"},{"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"6"},)"
          R"({"TAG":"SELECT_GOTI","POSITION":"1","STEPS":"6","PLAYER":"17"}]})");
  EXPECT_EQ(token(0, 1).currentPosition, GotiScript::INITIATE) << "cut";
  EXPECT_EQ(token(1, 2).currentPosition, 3);
  EXPECT_TRUE(token(1, 3).isWin);
  EXPECT_TRUE(engine().scene()->find("Canvas/GameManager/LossPanel")->activeInHierarchy());
  // Back from the result: the connection ends and the lobby opens.
  play({"click Canvas/GameManager/LossPanel/Back", "advance 0.1"});
  const auto left = calls(query("room calls"));
  // Guards back(), which is undefined on an empty vector.
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left.back(), "disconnect");
  EXPECT_EQ(query("scene"), R"({"scene":"LobiScene"})");
}

TEST_F(DriverOnlineTest, AFourPlayerTablePlaysTheSameWayUnderAutoplay) {
  play(open(2, 1, 4));
  // The answer names room 31 without the word "created", and the client goes on to subscribe just
  // the same.
  play({"room result connect 0", "advance 0.1", "room result joinorcreate 0 31", "advance 0.1",
        "room result subscribe 0 31", "advance 0.1"});
  query("room calls");
  // Also clears the hello, so the later comparison starts with the colour.
  EXPECT_EQ(query("room sent"), std::string(R"({"sent":[)") + kHello + "]}");
  play(
      {recv(
           R"({"TAG":"ROOM_INFO","ROOM_DATA":[)"
           R"({"COLOR":"2","DISPLAY_NAME":"asha","PLAYER_ID":"17"},{"COLOR":"1","DISPLAY_NAME":"ravi","PLAYER_ID":"23"},)"
           R"({"COLOR":"3","DISPLAY_NAME":"meera","PLAYER_ID":"24"},{"COLOR":"4","DISPLAY_NAME":"kiran","PLAYER_ID":"25"}]})"),
       "advance 0.1", recv(R"({"TAG":"START_DEAL"})"), "autoplay on"});
  auto* m = engine().scene()->find("@LudoManager")->getComponent<LudoManager>();
  // Green locally: Blue, Yellow and Red sit at the other seats.
  const char* ids[] = {"17", "25", "24", "23"};
  // Seats follow colours, not the order of the entries. The entries run 17, 23, 24, 25, but with
  // asha's Green (2) at seat 0 the others follow as 4, 3, 1, which gives 25, 24, 23.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m->playerList[i]->playerID, ids[i]) << i;
  // Plays the same turn for each player, the local one last. The one-second advance leaves time
  // for autoplay to click the die and for its spin to end.
  for (const char* id : {"23", "24", "25", "17"})
    play({recv(std::string(R"({"TAG":"TURN","PLAYER":")") + id + R"("})"),
          recv(std::string(R"({"TAG":"DICE_ROLL","PLAYER":")") + id + R"(","VALUE":"6"})"),
          "advance 1",
          recv(std::string(R"({"TAG":"READY_GOTI","PLAYER":")") + id +
               R"(","INDEX":"4","STEPS":[6]})"),
          "advance 0.1", move(id, 4, -1, 0), "advance 0.5"});
  // The colour was sent without a click, because ROOM_INFO gave asha one the client had not
  // announced.
  EXPECT_EQ(
      query("room sent"),
      R"({"sent":[{"TAG":"COLOR_SELECTION","COLOR":"2"},{"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"6"},)"
      R"({"TAG":"SELECT_GOTI","POSITION":"4","STEPS":"6","PLAYER":"17"}]})")
      << "autoplay answers only the local seat";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(token(i, 4).currentPosition, 0) << i;
  play({recv(R"({"TAG":"WINNER_PLAYER","PLAYER":"Asha","PLAYER_ID":"17","VALUE":"380"})"),
        "advance 0.1"});
  EXPECT_TRUE(engine().scene()->find("Canvas/GameManager/WinnerPanel")->activeInHierarchy());
}

TEST_F(DriverOnlineTest, APrivateTableIsJoinedByCode) {
  play(open(2, 2, 2, "JOIN_TABLE"));
  play({"room result connect 0", "advance 0.1"});
  // Drops the start-up and connect calls, so the list below begins with the join.
  query("room calls");
  play({"type Canvas/RoomClient/PrivateTablePage/InputField 58",
        "click Canvas/RoomClient/PrivateTablePage/Join", "advance 0.1", "room result join 0 58",
        "advance 0.1", "room result subscribe 0 58", "advance 0.1", "click RED", "advance 0.1"});
  // The two chats are the hello and the colour choice.
  EXPECT_EQ(calls(query("room calls")),
            (std::vector<std::string>{"joinRoom 58", "subscribeRoom 58", "sendChat", "sendChat"}));
  EXPECT_EQ(query("room sent"),
            std::string(R"({"sent":[)") + kHello + R"(,{"TAG":"COLOR_SELECTION","COLOR":"1"}]})");
  EXPECT_FALSE(engine().scene()->find("ColorSelectionPanel")->activeInHierarchy())
      << "a private table closes the colour choice at once";
  play(
      {recv(
           R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"1","DISPLAY_NAME":"asha","PLAYER_ID":"17"},{"COLOR":"3","DISPLAY_NAME":"ravi","PLAYER_ID":"23"}]})"),
       recv(R"({"TAG":"START_DEAL"})"), recv(R"({"TAG":"TURN","PLAYER":"17"})"),
       recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"1"})"), "advance 0.1",
       "click Canvas/Players/Player1/Dice", "advance 0.6",
       recv(R"({"TAG":"WINNER_PLAYER","PLAYER":"Asha","PLAYER_ID":"17","VALUE":"0"})"),
       "advance 0.1"});
  // ROOM_INFO repeated the colour already chosen, so the die result is the sole new message.
  EXPECT_EQ(query("room sent"), R"({"sent":[{"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"1"}]})");
  EXPECT_EQ(token(1, 1).playerID, "23");
  EXPECT_TRUE(engine().scene()->find("Canvas/GameManager/WinnerPanel")->activeInHierarchy());
}

TEST_F(DriverOnlineTest, APrivateTableTakesTheColourTheServerGivesAfterAClash) {
  play(open(2, 2, 2, "JOIN_TABLE"));
  play({"room result connect 0", "advance 0.1",
        "type Canvas/RoomClient/PrivateTablePage/InputField 58",
        "click Canvas/RoomClient/PrivateTablePage/Join", "advance 0.1", "room result join 0 58",
        "advance 0.1", "room result subscribe 0 58", "advance 0.1", "click RED", "advance 0.1"});
  // Clears the hello and the choice of Red.
  query("room sent");
  // ravi chose Red first; the server gives asha Yellow, the colour left for her.
  play(
      {recv(
           R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"1","DISPLAY_NAME":"ravi","PLAYER_ID":"23"},{"COLOR":"3","DISPLAY_NAME":"asha","PLAYER_ID":"17"}]})"),
       "advance 0.1"});
  // The server's 3 differs from the clicked 1, so the client takes it over and announces it.
  EXPECT_EQ(query("room sent"), R"({"sent":[{"TAG":"COLOR_SELECTION","COLOR":"3"}]})");
  EXPECT_EQ(token(0, 1).playerID, "17");
  EXPECT_EQ(token(0, 1).myColor.r, colorOf(3).r);
  EXPECT_EQ(token(1, 1).playerID, "23");
  // Told again, nothing more is sent.
  play(
      {recv(
           R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"1","DISPLAY_NAME":"ravi","PLAYER_ID":"23"},{"COLOR":"3","DISPLAY_NAME":"asha","PLAYER_ID":"17"}]})"),
       "advance 0.1"});
  EXPECT_EQ(query("room sent"), R"({"sent":[]})");
}

}  // namespace
}  // namespace zv::ludo::test
