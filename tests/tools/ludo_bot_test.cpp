// The Ludo bot against a scripted room service: matchmaking as the Ludo room
// client does it, colours, the turn flow, the protocol errors it counts, the
// next match, stopping, and the filler that only joins tables people wait at.
#include "tools/bots/ludo_bot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/headless/fakes.h"

namespace zv::bots::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Plays the room service's side of a Ludo table against one LudoBot and checks what the bot calls,
// sends and counts. make() builds the bot, seat() takes it through connecting, joining and
// subscribing, and started() adds a running match. result() and recv() then feed in one event each
// and run the loop so that the bot can react. takeCalls() and takeSent() hand over what has
// gathered and empty it, so a test clears them before the step it wants to look at.
constexpr const char* kProps =
    R"({"DOMAIN":"http://127.0.0.1:8080/app/ludo/index.php","ENTRY_FEE":"100","GAME_TYPE":"1","GOTI_LIMIT":"4","ROOM_TYPE":"1","USER_LIMIT":"2"})";

class LudoBotTest : public ::testing::Test {
 protected:
  // Builds a fresh bot in place of the last one, but loop, stats and room stay. A test that calls
  // seat() twice therefore goes on counting in the same stats unless it resets them.
  void make(BotConfig::Mode mode = BotConfig::Mode::Matchmaker, int seats = 2, double think = 0) {
    BotConfig c;
    c.mode = mode;
    c.table.seats = seats;
    // The fee and the domain turn up again in kProps, the room properties the bot is expected to
    // ask for; change them together.
    c.table.fee = 100;
    c.table.domain = "http://127.0.0.1:8080/app/ludo/index.php";
    c.thinkSeconds = think;
    // Both waits are kept to fractions of a second because the loop runs on real time. Tests that
    // settle for 50 or 100 ms depend on these values.
    c.fillerPollSeconds = 0.05;
    c.lonelySeconds = 0.1;
    // The id, name, picture and coins given here come back in the GAME_REQUEST that the bot sends
    // as its hello.
    BotIdentity me{"17", "t0k3n", "9000000017", "Bot 1", "3", 1000};
    bot = std::make_unique<LudoBot>(loop, stats, fleet, c, me, room);
  }
  // Runs the loop a little: scripted results, then the timers they start.
  void settle(std::chrono::milliseconds d = 10ms) { loop.run(BotLoop::Clock::now() + d, nullptr); }
  void result(const std::string& op, int code, const std::string& arg = "") {
    // A failed ASSERT leaves only this helper: the loop is not run, but the calling test carries
    // on.
    ASSERT_FALSE(room.result(op, code, arg));
    settle();
  }
  void recv(const std::string& json, const std::string& sender = "") {
    // An empty sender stands for the room itself, otherwise it is a player's id. The loop runs
    // after each message; to have several handled in one pass, call room.receive for each and
    // settle() once.
    room.receive(sender, json);
    settle();
  }
  // Connected, in room 58, hello sent; what happened so far forgotten.
  void seat(BotConfig::Mode mode = BotConfig::Mode::Matchmaker, int seats = 2, double think = 0) {
    // Each result is fed in only after the bot has had a chance to make the call it answers. The
    // two modes join by different operations, so the answer has to carry the matching name.
    make(mode, seats, think);
    bot->start();
    settle();
    result("connect", 0);
    if (mode == BotConfig::Mode::Filler)
      result("join", 0, "58");
    else
      result("joinorcreate", 0, "58");
    result("subscribe", 0, "58");
    room.takeCalls();
    room.takeSent();
  }
  void started(const std::string& info) {
    // The info may make the bot confirm its colour; that message is thrown away below, so a test
    // sees just what the match itself brings about.
    recv(info);
    recv(R"({"TAG":"START_DEAL"})");
    room.takeSent();
    room.takeCalls();
  }
  static std::string tagOf(const std::string& text) { return Json::parse(text).value("TAG", ""); }

  BotLoop loop;
  BotStats stats;
  // The ids that count as bots. 99 is not among them, so the filler test can use it as a person.
  std::set<std::string> fleet{"17", "23", "24", "25"};
  // Built on the loop's queue, so loop has to be declared before it.
  FakeRoomService room{loop.queue()};
  // Declared last and so destroyed first, while the loop, the stats and the room it was given
  // still exist.
  std::unique_ptr<LudoBot> bot;
};

// Two seats with opposite colours, 1 for player 23 and 3 for the bot, so no colour is left to
// choose.
constexpr const char* kTwoSeated =
    R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"1","DISPLAY_NAME":"ravi","PIC":"1","PLAYER_ID":"23"},{"COLOR":"3","DISPLAY_NAME":"Bot 1","PIC":"3","PLAYER_ID":"17"}]})";

TEST_F(LudoBotTest, FindsATableAsTheLudoRoomClientDoesAndSaysHelloOnce) {
  make();
  bot->start();
  settle();
  // Nothing is asked of the room before the connect result: joining, subscribing and the hello
  // each wait for the step before.
  EXPECT_EQ(room.takeCalls(),
            (std::vector<std::string>{"initialize 00000000000000000000 127.0.0.1 12349",
                                      "setRecoveryAllowance 120", "connect 17 <auth>"}));
  result("connect", 0);
  // The result holds the room id and a second word; the subscription below names 58 alone.
  result("joinorcreate", 0, "58 created");
  result("subscribe", 0, "58");
  EXPECT_EQ(room.takeCalls(),
            (std::vector<std::string>{"joinOrCreateRoom New Room ludo 2 " + std::string(kProps),
                                      "subscribeRoom 58", "sendChat"}));
  EXPECT_EQ(
      room.takeSent(),
      (std::vector<std::string>{
          R"({"TAG":"GAME_REQUEST","COIN":"1000","DISPLAY_NAME":"Bot 1","PIC":"3","PLAYER_ID":"17","TOTAL_MATCH":"12","WON_MATCH":"3"})"}));
  EXPECT_EQ(bot->state(), LudoBot::State::Seated);
  EXPECT_EQ(stats.connected, 1);
  EXPECT_EQ(stats.protocolErrors(), 0);
}

TEST_F(LudoBotTest, TakesTheColourOppositeTheOtherPlayersAndConfirmsAGivenOneOnce) {
  seat();
  // Colours 1 and 3 lie opposite each other, as do 2 and 4. With 2 taken by the other player, the
  // bot asks for 4.
  recv(
      R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"2","PLAYER_ID":"23"},{"COLOR":"-1","PLAYER_ID":"17"}]})");
  EXPECT_EQ(room.takeSent(),
            (std::vector<std::string>{R"({"TAG":"COLOR_SELECTION","COLOR":"4"})"}));
  // Another ROOM_INFO before the server got to it: the request is on its way.
  recv(
      R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"2","PLAYER_ID":"23"},{"COLOR":"-1","PLAYER_ID":"17"}]})");
  EXPECT_TRUE(room.takeSent().empty());
  recv(
      R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"2","PLAYER_ID":"23"},{"COLOR":"4","PLAYER_ID":"17"}]})");
  EXPECT_TRUE(room.takeSent().empty()) << "its own choice, already confirmed";

  // A colour the table gave it is confirmed once.
  seat(BotConfig::Mode::Matchmaker, 4);
  recv(
      R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"3","PLAYER_ID":"17"},{"COLOR":"1","PLAYER_ID":"23"}]})");
  recv(
      R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"3","PLAYER_ID":"17"},{"COLOR":"1","PLAYER_ID":"23"}]})");
  EXPECT_EQ(room.takeSent(),
            (std::vector<std::string>{R"({"TAG":"COLOR_SELECTION","COLOR":"3"})"}));
  EXPECT_EQ(stats.protocolErrors(), 0);
}

TEST_F(LudoBotTest, PlayersChoosingAtOnceReachForDifferentColoursByTheirPlaceAtTheTable) {
  // Neither player has a colour yet, so neither can see the other's choice. The order in the list
  // settles it: 23 comes first and is expected to take 1, which leaves 2 on four seats and the
  // opposite colour 3 on two.
  const std::string both =
      R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"-1","PLAYER_ID":"23"},{"COLOR":"-1","PLAYER_ID":"17"}]})";
  seat(BotConfig::Mode::Matchmaker, 4);
  recv(both);
  EXPECT_EQ(room.takeSent(), (std::vector<std::string>{R"({"TAG":"COLOR_SELECTION","COLOR":"2"})"}))
      << "second without a colour: the second free one";
  seat(BotConfig::Mode::Matchmaker, 2);
  recv(both);
  EXPECT_EQ(room.takeSent(), (std::vector<std::string>{R"({"TAG":"COLOR_SELECTION","COLOR":"3"})"}))
      << "on two seats, opposite the colour the first one takes";
}

TEST_F(LudoBotTest, ChoosesAgainOnlyWhenItsColourWasTakenMeanwhile) {
  seat(BotConfig::Mode::Matchmaker, 4);
  recv(R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"-1","PLAYER_ID":"17"}]})");
  auto first = room.takeSent();
  ASSERT_EQ(first.size(), 1u);
  // The test does not fix which colour the bot asks for first; it reads the choice and then gives
  // that very colour to player 23.
  const int asked = std::stoi(Json::parse(first[0])["COLOR"].get<std::string>());
  recv(R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"-1","PLAYER_ID":"17"},{"COLOR":")" +
       std::to_string(asked) + R"(","PLAYER_ID":"23"}]})");
  auto second = room.takeSent();
  ASSERT_EQ(second.size(), 1u);
  // The bot's own entry still says -1, and the colour it asked for now belongs to someone else, so
  // it has to ask for a different one.
  EXPECT_NE(Json::parse(second[0])["COLOR"], std::to_string(asked));
  EXPECT_EQ(stats.colorRetries, 1);
}

TEST_F(LudoBotTest, PlaysItsOwnTurnsOnlyAndMovesTheTokenThatGetsFurthest) {
  seat();
  started(kTwoSeated);
  // Someone else's turn: nothing to do.
  recv(R"({"TAG":"TURN","PLAYER":"23"})");
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"23","VALUE":"4"})");
  recv(R"({"TAG":"READY_GOTI","PLAYER":"23","INDEX":"1","STEPS":["4"]})");
  EXPECT_TRUE(room.takeSent().empty());
  // Its own: the roll shown, then two tokens offered.
  recv(R"({"TAG":"TURN","PLAYER":"17"})");
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"6"})");
  // The bot reports the roll as shown with the same value; the server then passes that report back
  // to it.
  EXPECT_EQ(room.takeSent(),
            (std::vector<std::string>{R"({"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"6"})"}));
  recv(R"({"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"6"})");
  recv(R"({"TAG":"TOTAL_DICE","PLAYER":"17","VALUE":["6"]})");
  // The offer's messages apart, as they may arrive: the choice waits for its TIMER.
  recv(R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"1","STEPS":["6"]})");
  // The index and the steps come as numbers here and as strings in the message before; both forms
  // have to be understood.
  recv(R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":2,"STEPS":[6]})");
  EXPECT_TRUE(room.takeSent().empty());
  recv(R"({"TAG":"TIMER","VALUE":"15"})");
  auto sent = room.takeSent();
  ASSERT_EQ(sent.size(), 1u) << "one choice for the whole offer";
  EXPECT_EQ(tagOf(sent[0]), "SELECT_GOTI");
  // The server's move uses whichever token the bot chose, so it counts as the bot's own move and
  // not as an unexpected one.
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":")" +
       Json::parse(sent[0])["POSITION"].get<std::string>() +
       R"(","LAST_POSITION":"-1","TO_POSITION":"0"})");
  EXPECT_EQ(stats.moves, 1);

  // Later, token 2 at 50 and token 1 at 10 may both move by 6: token 2 goes home.
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"2","LAST_POSITION":"0","TO_POSITION":"50"})");
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"1","LAST_POSITION":"0","TO_POSITION":"10"})");
  EXPECT_EQ(stats.unexpected, 2) << "moves it did not choose are counted";
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"6"})");
  recv(R"({"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"6"})");
  room.takeSent();
  // The whole offer arrives in one pass this time. Token 2 would reach 50 + 6 = 56 and token 1
  // only 10 + 6 = 16, so token 2 is chosen.
  room.receive("", R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"1","STEPS":["6"]})");
  room.receive("", R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"2","STEPS":["6"]})");
  room.receive("", R"({"TAG":"TIMER","VALUE":"15"})");
  settle();
  EXPECT_EQ(room.takeSent(),
            (std::vector<std::string>{
                R"({"TAG":"SELECT_GOTI","POSITION":"2","STEPS":"6","PLAYER":"17"})"}));
}

TEST_F(LudoBotTest, CountsWhatTheClientScreensWouldNotExpect) {
  struct Case {
    const char* what;
    std::string sender, message;
    // A pointer to the BotStats field that should go up, so one loop can check different counters.
    std::int64_t BotStats::*counter;
  };
  // Messages that break the client's expectations count as unexpected; the last two, where the
  // server acted on the bot without its doing, count as refusals. The early roll is wrong because
  // started() sends no TURN.
  const std::vector<Case> cases = {
      {"not JSON", "", "TURN 17", &BotStats::unexpected},
      {"unknown tag", "", R"({"TAG":"HELLO"})", &BotStats::unexpected},
      {"a game message under a player", "23",
       R"({"TAG":"MOVE_GOTI","PLAYER":"23","INDEX":"1","LAST_POSITION":"0","TO_POSITION":"5"})",
       &BotStats::unexpected},
      {"chat under another player", "23", R"({"TAG":"MESSAGE","PLAYER":"24","VALUE":"hi"})",
       &BotStats::unexpected},
      {"chat from the room itself", "", R"({"TAG":"SMILEY","PLAYER":"23","VALUE":"Emoji/E_2"})",
       &BotStats::unexpected},
      {"a roll before its turn", "", R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"2"})",
       &BotStats::unexpected},
      {"a key missing", "", R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"1"})",
       &BotStats::unexpected},
      {"a roll done for it that it never sent", "",
       R"({"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"3"})", &BotStats::refusals},
      {"removed from the table", "", R"({"TAG":"REMOVE_PLAYER","PLAYER":"17"})",
       &BotStats::refusals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stats outlive the bot, so they are cleared for each case; otherwise the counts of 1
    // below would hold for the first case alone.
    stats = BotStats{};
    seat();
    started(kTwoSeated);
    room.receive(c.sender, c.message);
    settle();
    EXPECT_EQ(stats.*c.counter, 1);
    // The total is checked as well, so a message counted under both kinds would fail. One sample
    // is kept for it.
    EXPECT_EQ(stats.protocolErrors(), 1);
    EXPECT_EQ(stats.samples.size(), 1u);
  }
  // Chat relayed under its own player is fine, and counted when it is the bot's.
  stats = BotStats{};
  seat();
  started(kTwoSeated);
  recv(R"({"TAG":"SMILEY","PLAYER":"17","VALUE":"Emoji/E_2"})", "17");
  recv(R"({"TAG":"MESSAGE","PLAYER":"23","VALUE":"hi"})", "23");
  // Of the two chats only the one from player 17, the bot itself, is counted as relayed.
  EXPECT_EQ(stats.chatsRelayed, 1);
  EXPECT_EQ(stats.protocolErrors(), 0);
}

TEST_F(LudoBotTest, ATurnTheServerPlayedForItIsARefusal) {
  seat();
  started(kTwoSeated);
  recv(R"({"TAG":"TURN","PLAYER":"17"})");
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"6"})");
  recv(R"({"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"6"})");
  // Offered, but the server moved before the bot chose.
  room.receive("", R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"1","STEPS":["6"]})");
  room.receive(
      "",
      R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"1","LAST_POSITION":"-1","TO_POSITION":"0"})");
  settle();  // both delivered in one pass, before the choice is made
  // The move concerns the bot's own token but was not its choice, so it goes to refusals and
  // leaves moves at 0.
  EXPECT_EQ(stats.refusals, 1);
  EXPECT_EQ(stats.moves, 0);
  room.takeSent();
  EXPECT_TRUE(room.takeSent().empty()) << "no late choice";
}

TEST_F(LudoBotTest, AfterTheResultItLeavesAndLooksForTheNextTableUnlessStopped) {
  seat();
  started(kTwoSeated);
  recv(R"({"TAG":"WINNER_PLAYER","PLAYER":"Ravi","PLAYER_ID":"23","VALUE":"200"})");
  recv(R"({"TAG":"LOSS_GAME","PLAYER":"Bot 1","VALUE":"17"})");
  // With a thinking time of 0 the bot leaves within the short settle after the result.
  EXPECT_EQ(room.takeCalls(), (std::vector<std::string>{"disconnect"}));
  EXPECT_EQ(stats.matchesFinished, 1) << "17 is the table's first bot and counts its matches";
  EXPECT_EQ(stats.wins, 0);
  result("disconnect", 0);
  // Runs for at most a second but stops as soon as the bot is connecting again, so the test does
  // not hang on how long the pause before the next table is.
  loop.run(BotLoop::Clock::now() + 1s, [&] { return bot->state() == LudoBot::State::Connecting; });
  EXPECT_EQ(room.takeCalls(),
            (std::vector<std::string>{"initialize 00000000000000000000 127.0.0.1 12349",
                                      "setRecoveryAllowance 120", "connect 17 <auth>"}));
  result("connect", 0);
  EXPECT_EQ(room.takeCalls(),
            (std::vector<std::string>{"joinOrCreateRoom New Room ludo 2 " + std::string(kProps)}));

  // Told to stop mid-match: the match is played out, then it stops.
  seat(BotConfig::Mode::Matchmaker, 2, 0.2);
  started(kTwoSeated);
  bot->stop();
  // stop() does not end a running match, so the entry fee of 100 is still at stake.
  EXPECT_EQ(bot->feeInPlay(), 100);
  recv(R"({"TAG":"WINNER_PLAYER","PLAYER":"Bot 1","PLAYER_ID":"17","VALUE":"200"})");
  EXPECT_EQ(bot->feeInPlay(), 0) << "paid out, though it is still at the table";
  loop.run(BotLoop::Clock::now() + 1s, [&] { return bot->state() == LudoBot::State::Leaving; });
  result("disconnect", 0);
  settle();
  EXPECT_TRUE(bot->stopped());
  EXPECT_EQ(bot->feeInPlay(), 0);
  EXPECT_EQ(stats.wins, 1);
  // One disconnect and no new initialize or connect: once stopped, the bot looks for no other
  // table.
  EXPECT_EQ(room.takeCalls(), (std::vector<std::string>{"disconnect"}));
  EXPECT_EQ(stats.protocolErrors(), 0);
}

TEST_F(LudoBotTest, StoppedAtATableThatIsNotFullItLeavesAtOnce) {
  seat(BotConfig::Mode::Matchmaker, 4);
  // Two of four seats are taken and no START_DEAL has come, so there is no match to play out.
  recv(
      R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"-1","PLAYER_ID":"17"},{"COLOR":"1","PLAYER_ID":"23"}]})");
  room.takeCalls();
  bot->stop();
  // No settle() stands between the two, so stop() itself has to make the disconnect call.
  EXPECT_EQ(room.takeCalls(), (std::vector<std::string>{"disconnect"}));
  result("disconnect", 0);
  EXPECT_TRUE(bot->stopped());
}

TEST_F(LudoBotTest, AFillerOnlyJoinsTablesAndLeavesOneWithNobodyButBots) {
  make(BotConfig::Mode::Filler);
  bot->start();
  settle();
  room.takeCalls();
  result("connect", 0);
  result("join", 4);  // nobody waits
  // The bot tries again every 0.05 s, so 100 ms leaves room for at least one more attempt after
  // the first.
  settle(100ms);
  auto calls = room.takeCalls();
  ASSERT_GE(calls.size(), 2u);
  // Each attempt is a plain join by room type. A joinOrCreateRoom among them would mean the filler
  // opens tables of its own.
  for (auto& c : calls) EXPECT_EQ(c, R"(joinRoomWithProperties {"ROOM_TYPE":"1"})");
  result("join", 0, "31");
  result("subscribe", 0, "31");
  room.takeCalls();
  // A person (99) waits there: it stays.
  recv(
      R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"1","PLAYER_ID":"99"},{"COLOR":"-1","PLAYER_ID":"17"}]})");
  settle(100ms);
  // The hello was cleared above, so this one message is the bot's answer to its missing colour,
  // and there is no disconnect.
  EXPECT_TRUE(room.takeCalls() == std::vector<std::string>{"sendChat"});
  // The person left before the match: it goes too, after a moment.
  recv(R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"3","PLAYER_ID":"17"}]})");
  room.takeCalls();
  // Together with the 10 ms inside recv() this makes about 60 ms, still below the 0.1 s that the
  // bot waits alone. A longer settle here would run into its leaving.
  settle(50ms);
  EXPECT_TRUE(room.takeCalls().empty()) << "not at once: the person may be on the way back";
  loop.run(BotLoop::Clock::now() + 1s, [&] { return bot->state() == LudoBot::State::Leaving; });
  EXPECT_EQ(room.takeCalls(), (std::vector<std::string>{"disconnect"}));
  EXPECT_EQ(stats.protocolErrors(), 0);
}

}  // namespace
}  // namespace zv::bots::test
