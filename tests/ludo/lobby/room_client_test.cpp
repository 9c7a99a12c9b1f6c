// The Ludo room client on the match screen: connecting, matchmaking, private
// tables, recovery, the retries and the connection feedback.
#include <algorithm>
#include <set>

#include "ludo/lobby/error_message_panel.h"
#include "ludo/lobby/private_table.h"
#include "ludo/match/online_fixture.h"

namespace zv::ludo::test {
namespace {

// The room properties of a public two-player table with a fee of 100. They are compared as text
// within the whole call, so the alphabetical order of the keys and the quotes round the numbers
// count.
constexpr const char* kProps =
    R"({"DOMAIN":"http://127.0.0.1:8080/app/ludo/index.php","ENTRY_FEE":"100","GAME_TYPE":"1",)"
    R"("GOTI_LIMIT":"4","ROOM_TYPE":"1","USER_LIMIT":"2"})";
// The one message that a newly seated client sends about its player. It is compared as exact text,
// so the order of the keys matters; PLAYER_ID is the 17 that also goes with the connect.
constexpr const char* kHello =
    R"({"TAG":"GAME_REQUEST","COIN":"500","DISPLAY_NAME":"asha","PIC":"AVTAR-3",)"
    R"("PLAYER_ID":"17","TOTAL_MATCH":"12","WON_MATCH":"3"})";

// Tests play the server's part. calls() hands over what the client has asked for since the last
// look, and answer() feeds a result back. Reading calls() or sent() empties the record, so a bare
// calls() serves to throw away requests that a test does not care about.
class RoomClientTest : public OnlineFixture {
 protected:
  // The indicator's colour by name ("" for another colour).
  std::string indicator() {
    // Alpha comes first, since a fully transparent image is invisible whatever its colour. Yellow
    // is matched by range, so a shade such as 1, 0.92, 0.016 counts as yellow, while red and green
    // have to be exact.
    const Color c = node("Canvas/RoomClient/ConnectionImage").img().color;
    if (c.a == 0) return "invisible";
    if (c.r == 1 && c.g > 0.9f && c.b < 0.1f) return "yellow";
    if (c.r == 0 && c.g == 1 && c.b == 0) return "green";
    if (c.r == 1 && c.g == 0 && c.b == 0) return "red";
    return "";
  }
  bool loadingShown() { return shown("Canvas/RoomClient/LoadingGamePanel"); }
  // Calls that do not match are dropped as well, because calls() empties the whole record. After
  // askCalls(), for example, a subscribe made earlier can no longer be looked for.
  std::vector<std::string> callsStarting(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& c : calls())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  std::vector<std::string> createCalls() { return callsStarting("createRoom"); }
  std::vector<std::string> askCalls() { return callsStarting("joinOrCreateRoom"); }
};

// The server decides the table: the oldest open one that matches, or a new
// one; either way the client subscribes it and says hello once.
TEST_F(RoomClientTest, APublicTableIsAskedOfTheServerThenSubscribedWithOneHello) {
  EXPECT_EQ(calls(), (std::vector<std::string>{"initialize 00000000000000000000 127.0.0.1 12349",
                                               "setRecoveryAllowance 120", "connect 17 <auth>"}))
      << "the session token goes with the connect";
  EXPECT_EQ(indicator(), "yellow");
  EXPECT_TRUE(loadingShown());
  EXPECT_EQ(LudoRoomClient::ServerMessage, "Connecting with server");
  EXPECT_FALSE(shown("Canvas/RoomClient/PrivateTablePage"));

  answer("connect", 0);
  EXPECT_EQ(indicator(), "green");
  EXPECT_TRUE(LudoRoomClient::socketConnected);
  EXPECT_EQ(calls(),
            std::vector<std::string>{std::string("joinOrCreateRoom New Room ludo 2 ") + kProps});
  // The answer starts with the table's number, and the word created follows when the server made a
  // new table. The client takes 580123 from it and subscribes that room in both cases.
  answer("joinorcreate", 0, "580123 created");
  EXPECT_EQ(calls(), std::vector<std::string>{"subscribeRoom 580123"});
  EXPECT_TRUE(sent().empty()) << "nothing is said before the room is subscribed";
  answer("subscribe", 0, "580123");
  EXPECT_EQ(client().roomID, 580123);
  EXPECT_EQ(sent(), std::vector<std::string>{kHello});
  EXPECT_FALSE(loadingShown());
  EXPECT_FALSE(shown("Canvas/RoomClient/PrivateRoomInfo"));

  // A repeated subscribe answer and a recovery send nothing again.
  answer("subscribe", 0, "580123");
  answer("connect", 9);
  answer("connect", 8);
  EXPECT_TRUE(sent().empty());
}

TEST_F(RoomClientTest, AnOpenTableTheServerOffersIsJoinedLikeANewOne) {
  answer("connect", 0);
  answer("joinorcreate", 0, "310042");
  answer("subscribe", 0, "310042");
  // Kept in a variable because calls() empties its record and both checks below need the same
  // list.
  const auto c = calls();
  // Looks for create at the very start of a call, so joinOrCreateRoom does not count.
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](auto& s) { return s.rfind("create", 0) == 0; }),
            0);
  EXPECT_NE(std::find(c.begin(), c.end(), "subscribeRoom 310042"), c.end());
  EXPECT_EQ(client().roomID, 310042);
  EXPECT_EQ(sent(), std::vector<std::string>{kHello});
}

// Matchmaking is the server's: a player waiting at a table asks nothing more.
TEST_F(RoomClientTest, APlayerWaitingAtAPublicTableAsksTheServerNothingMore) {
  seatAtNewTable();
  // Half a minute passes so that a request repeated by a timer would show up.
  host->advance(30);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(client().roomID, 58);
}

TEST_F(RoomClientTest, EachConnectResultColoursTheIndicatorAndSetsTheStatusLine) {
  const struct {
    int code;
    const char* colour;
    bool connected;
    const char* message;
  } cases[] = {{1, "red", false, "Please try to connect after some time."},
               {4, "red", false, "Please check your internet connection"},
               {5, "red", false, "Unable to conncet with server."},
               {2, "red", false, "Unable to conncet with server."},
               {3, "red", false, "Unable to conncet with server."},
               {6, "red", false, "Unable to conncet with server."},
               {7, "red", false, "Unable to conncet with server."}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Connecting starts afresh for each code, and the bare calls() discards the requests that this
    // makes. The empty check at the end of the round then speaks of what the failed answer caused.
    client().Connection();
    calls();
    answer("connect", c.code);
    EXPECT_EQ(indicator(), c.colour);
    EXPECT_EQ(LudoRoomClient::socketConnected, c.connected);
    EXPECT_EQ(LudoRoomClient::ServerMessage, c.message);
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(calls().empty()) << "no automatic retry";
  }
  // The loading screen's retry connects again and the status line starts over.
  ASSERT_FALSE(engine().click(node("Canvas/RoomClient/LoadingGamePanel/Retry")));
  EXPECT_EQ(LudoRoomClient::ServerMessage, "Connecting with server");
  EXPECT_EQ(indicator(), "yellow");
  EXPECT_EQ(calls().back(), "connect 17 <auth>");
}

TEST_F(RoomClientTest, ALostConnectionIsRecoveredWithoutSendingAgain) {
  seatAtNewTable();
  // Result 9 is a connection that may still be recovered: the client counts as disconnected and
  // asks for recovery at once. Result 8 ends the recovery, and neither a new subscribe nor a
  // second hello follows, as the table would otherwise be greeted twice.
  answer("connect", 9);
  EXPECT_EQ(indicator(), "yellow");
  EXPECT_FALSE(LudoRoomClient::socketConnected);
  EXPECT_EQ(calls(), std::vector<std::string>{"recoverConnection"});
  answer("connect", 8);
  EXPECT_EQ(indicator(), "green");
  EXPECT_TRUE(LudoRoomClient::socketConnected);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(sent().empty());
  // Recovery that fails in the end is a failed connection.
  answer("connect", 9);
  answer("connect", 5);
  EXPECT_EQ(indicator(), "red");
  EXPECT_EQ(LudoRoomClient::ServerMessage, "Unable to conncet with server.");
  answer("disconnect", 0);
  EXPECT_FALSE(LudoRoomClient::socketConnected);
}

TEST_F(RoomClientTest, TooFewCoinsStopsTheSearchWithAToast) {
  host->journal().take("toast");
  calls();
  // One coin less than the entry fee of 100. The connection itself succeeds; the balance is
  // checked between the connect and the request for a table.
  prefs().setString("coin", "99");
  answer("connect", 0);
  EXPECT_EQ(host->journal().take("toast"),
            std::vector<std::string>{"You do not have sufficient coin."});
  EXPECT_TRUE(calls().empty()) << "no room request without the fee";
  EXPECT_TRUE(loadingShown());
  EXPECT_EQ(LudoRoomClient::ServerMessage, "Connecting with server");

  // A balance that is not a number is logged and asks for nothing either.
  errors();
  // Text that is no number cannot be compared with the fee. The client connects again here,
  // because the check is made when the connect is answered.
  prefs().setString("coin", "lots");
  client().Connection();
  calls();
  answer("connect", 0);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(errors().size(), 1u);
}

TEST_F(RoomClientTest, AFailingAskForATableIsRetriedAfterAGrowingPauseAndSaysSoAfterAFewTries) {
  answer("connect", 0);
  ASSERT_EQ(askCalls().size(), 1u);
  Node& error = node("Canvas/RoomClient/ErrorMessagePanel");
  // Pauses before each new try: 1, 2, 4, 8 and then 8 seconds again.
  for (double pause : {1.0, 2.0, 4.0, 8.0, 8.0}) {
    SCOPED_TRACE(pause);
    answer("joinorcreate", 5);
    // Looks 0.1 seconds before the pause ends and again 0.05 seconds after it, so a pause that is
    // too short or too long fails. For a pause of 4 seconds nothing may be asked by 3.9, and one
    // request must be out by 4.05.
    host->advance(pause - 0.1);
    EXPECT_TRUE(askCalls().empty()) << "no request before the pause is over";
    host->advance(0.15);
    EXPECT_EQ(askCalls().size(), 1u);
    // The panel stays hidden for the first failures and appears once their number reaches the
    // client's own limit. Comparing with the constant keeps this check right if the limit is
    // changed.
    EXPECT_EQ(error.activeSelf(), client().failures() >= LudoRoomClient::kFailuresBeforeMessage);
  }
  EXPECT_EQ(node("Canvas/RoomClient/ErrorMessagePanel/MsgText").textValue(),
            "Unable to create a table. Trying again...");
  // The next try works: the table is used and the count starts over.
  answer("joinorcreate", 0, "600000 created");
  answer("subscribe", 0, "600000");
  EXPECT_EQ(client().failures(), 0);
  EXPECT_FALSE(error.activeSelf());
  EXPECT_EQ(sent(), std::vector<std::string>{kHello});
  EXPECT_TRUE(createCalls().empty()) << "a public table is never made by the client";
}

TEST_F(RoomClientTest, ATableThatCannotBeSubscribedIsAskedForAgainAfterAPause) {
  answer("connect", 0);
  answer("joinorcreate", 0, "580000 created");
  calls();
  answer("subscribe", 4, "580000");  // the table is gone already
  EXPECT_TRUE(askCalls().empty());
  host->advance(1.05);
  EXPECT_EQ(askCalls().size(), 1u);
  answer("joinorcreate", 0, "590000");
  // The request for a table worked in between, yet this counts as the second failure in a row.
  // Were the count cleared by that answer, the pause would be one second again; it is cleared once
  // a table has been subscribed.
  answer("subscribe", 4, "590000");
  host->advance(1.9);
  EXPECT_TRUE(askCalls().empty()) << "the second failure in a row waits two seconds";
  host->advance(0.15);
  EXPECT_EQ(askCalls().size(), 1u);
  EXPECT_TRUE(sent().empty());
}

TEST_F(RoomClientTest, AnswersNobodyAskedForAreIgnored) {
  seatAtNewTable();
  // The client is seated at table 58 and has no request open. Each of the four kinds of answer is
  // tried, since accepting one could move the player to another room or send a new request.
  answer("joinorcreate", 0, "770000 created");
  answer("create", 0, "77");
  answer("join", 0, "77");
  answer("subscribe", 0, "77");
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(client().roomID, 58);
}

TEST_F(RoomClientTest, BackWhileLoadingDisconnectsAndReturnsToTheLobby) {
  answer("connect", 0);
  calls();
  // click() gives a true value when the press could not be made, so ASSERT_FALSE means that the
  // button was really pressed.
  ASSERT_FALSE(engine().click(node("Canvas/RoomClient/LoadingGamePanel/Back")));
  host->frames(1);
  EXPECT_EQ(calls(), std::vector<std::string>{"disconnect"});
  EXPECT_EQ(engine().sceneName(), "LobiScene");
  EXPECT_FALSE(LudoRoomClient::socketConnected);
  // The old screen's listener and sender went with it.
  EXPECT_EQ(room().listenerCount(), 0u);
  answer("join", 0, "58");
  EXPECT_TRUE(calls().empty());
  // The outbox is reached without any object and so outlives the screen. With the sender removed
  // the message is dropped, where a sender left behind would still point at the closed screen's
  // client.
  LudoOutbox::send("{}");
  EXPECT_TRUE(sent().empty());
}

TEST_F(RoomClientTest, TheMatchStartHidesTheLoadingScreen) {
  answer("connect", 0);
  ASSERT_TRUE(loadingShown());
  // No table has been granted or subscribed at this point, so it is START_DEAL itself that closes
  // the loading screen and not the seating that normally does so earlier.
  recv(R"({"TAG":"START_DEAL"})");
  EXPECT_FALSE(loadingShown());
  EXPECT_TRUE(LudoController::isGameStart);
  EXPECT_FALSE(shown("ColorSelectionPanel"));
}

TEST_F(RoomClientTest, TheLoadingScreenRollsFacesOneToFiveAndShowsTheStatusLine) {
  Node& die = node("Canvas/RoomClient/LoadingGamePanel/Dice");
  // Gathers each picture that is shown. Two hundred frames leave ample room for five faces to turn
  // up, and comparing whole sets also fails on a sixth.
  std::set<std::string> faces;
  for (int i = 0; i < 200; ++i) {
    host->frames(1);
    faces.insert(die.img().picture);
  }
  EXPECT_EQ(faces, (std::set<std::string>{"Dices/d-1", "Dices/d-2", "Dices/d-3", "Dices/d-4",
                                          "Dices/d-5"}));
  answer("connect", 5);
  // The text on the screen follows the status line as frames run, so some must pass before it is
  // read.
  host->frames(2);
  EXPECT_EQ(node("Canvas/RoomClient/LoadingGamePanel/Text").textValue(),
            "Unable to conncet with server.");
}

TEST_F(RoomClientTest, TheErrorPanelClosesByItsButtonAndByTheBackKey) {
  auto& panel = *node("Canvas/RoomClient/ErrorMessagePanel").getComponent<ErrorMessagePanel>();
  panel.ShowMessage("first");
  host->frames(1);
  EXPECT_EQ(node("Canvas/RoomClient/ErrorMessagePanel/MsgText").textValue(), "first");
  ASSERT_FALSE(engine().click(node("Canvas/RoomClient/ErrorMessagePanel/CloseBtn")));
  EXPECT_FALSE(panel.node().activeSelf());
  panel.ShowMessage("second");
  // The panel must open again after its button closed it, so that the back key has something to
  // close.
  host->frames(1);
  engine().pressBack();
  host->frames(1);
  EXPECT_FALSE(panel.node().activeSelf());
}

// ---- private tables ---------------------------------------------------------------------

class PrivateTableTest : public RoomClientTest {
 protected:
  // Runs before the match screen opens, so the client finds the private table settings when it
  // starts. Room type 2 with game type 2 is what the lobby's friends entry stores. Derived
  // fixtures replace type() to change the way the player came in.
  void beforeOpen() override {
    prefs().setInt("ROOM_TYPE", 2);
    prefs().setInt("GAME_TYPE", 2);
    prefs().setString("PRIVATE_TABLE_TYPE", type());
  }
  virtual const char* type() const { return "JOIN_TABLE"; }
  // Typing replaces what the field held: after 999, join("58") asks for 58 and not for 99958. A
  // failed ASSERT leaves this helper but not the test that called it.
  void join(const std::string& code) {
    ASSERT_FALSE(engine().type(node("Canvas/RoomClient/PrivateTablePage/InputField"), code));
    ASSERT_FALSE(engine().click(node("Canvas/RoomClient/PrivateTablePage/Join")));
  }
  void create() { ASSERT_FALSE(engine().click(node("Canvas/RoomClient/PrivateTablePage/Create"))); }
};

TEST_F(PrivateTableTest, ATableIsJoinedByItsCode) {
  EXPECT_TRUE(shown("Canvas/RoomClient/PrivateTablePage"));
  answer("connect", 0);
  EXPECT_FALSE(loadingShown());
  EXPECT_TRUE(shown("Canvas/RoomClient/PrivateTablePage"));
  calls();
  join("");
  EXPECT_TRUE(calls().empty()) << "an empty code asks for nothing";
  // The spaces round the code are removed before it is sent.
  join(" 58 ");
  EXPECT_EQ(calls(), std::vector<std::string>{"joinRoom 58"});
  // The join for 58 has not been answered yet, so this press is dropped instead of being sent
  // after it.
  join("59");
  EXPECT_TRUE(calls().empty()) << "one request at a time";
  answer("join", 0, "58");
  answer("subscribe", 0, "58");
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_FALSE(shown("Canvas/RoomClient/PrivateTablePage"));
  EXPECT_FALSE(shown("Canvas/RoomClient/PrivateRoomInfo")) << "a joined table shows no code";
}

TEST_F(PrivateTableTest, ACodeThatNamesNoTableSaysSoAndLeavesThePageUpWithTheCode) {
  answer("connect", 0);
  calls();
  join("999");
  EXPECT_EQ(calls(), std::vector<std::string>{"joinRoom 999"});
  host->journal().take("toast");
  // Result 4 says that no table has this code. It also closes the request; if it stayed open, the
  // join with the mended code further down would be held back.
  answer("join", 4, "999");
  EXPECT_EQ(host->journal().take("toast"),
            std::vector<std::string>{"Room ID not found.please try again?"});
  EXPECT_TRUE(calls().empty()) << "no hidden table is made instead";
  EXPECT_TRUE(shown("Canvas/RoomClient/PrivateTablePage"));
  EXPECT_EQ(node("Canvas/RoomClient/PrivateTablePage/InputField").input->text, "999");
  join("58");
  EXPECT_EQ(calls(), std::vector<std::string>{"joinRoom 58"}) << "the mended code is joined";
}

TEST_F(PrivateTableTest, AJoinPressedWhileConnectingIsCarriedOutOnceConnected) {
  // Discards the calls of the connect that is under way, so the next check sees just what the
  // press caused.
  calls();
  join("58");
  EXPECT_TRUE(calls().empty());
  // The press was kept together with its code, and the successful connect carries it out without a
  // second press.
  answer("connect", 0);
  EXPECT_EQ(calls(), std::vector<std::string>{"joinRoom 58"});
}

TEST_F(PrivateTableTest, ACreatePressedWhileConnectingIsCarriedOutOnceConnected) {
  calls();
  create();
  EXPECT_TRUE(calls().empty());
  answer("connect", 0);
  auto c = calls();
  ASSERT_EQ(c.size(), 1u);
  // The start alone is compared, because the properties that follow are not those in kProps: room
  // type and game type are both 2 here.
  EXPECT_EQ(c[0].rfind("createRoom New Room ludo 2 ", 0), 0u);
  // A table made by the player takes three answers with the same number: create, then join, then
  // subscribe. The code is shown after the last of them.
  answer("create", 0, "61");
  answer("join", 0, "61");
  answer("subscribe", 0, "61");
  EXPECT_TRUE(shown("Canvas/RoomClient/PrivateRoomInfo")) << "the player's own table";
}

TEST_F(PrivateTableTest, APressKeptWhileConnectingDiesWithAFailedConnection) {
  calls();
  join("58");
  // A failed connect drops the kept press. Otherwise a later reconnect could join a table that the
  // player no longer expects.
  answer("connect", 5);
  EXPECT_TRUE(calls().empty());
}

class CreatedPrivateTableTest : public PrivateTableTest {
 protected:
  const char* type() const override { return "CREATE_TABLE"; }
};

TEST_F(CreatedPrivateTableTest, ACreatedTableShowsItsCodeToShare) {
  // Set after the screen has opened, and the shared text still says Rs.50, so the fee is not fixed
  // at opening.
  prefs().setInt("ENTRY_FEE", 50);
  answer("connect", 0);
  create();
  answer("create", 0, "58");
  answer("join", 0, "58");
  answer("subscribe", 0, "58");
  ASSERT_TRUE(shown("Canvas/RoomClient/PrivateRoomInfo"));
  EXPECT_EQ(node("Canvas/RoomClient/PrivateRoomInfo/TableCode").textValue(), "58");
  // Empties the record of shares so that the comparison below sees this press alone.
  host->journal().take("share");
  ASSERT_FALSE(engine().click(node("Canvas/RoomClient/PrivateRoomInfo/Share")));
  EXPECT_EQ(host->journal().take("share"),
            std::vector<std::string>{"Join me on Zenvora table '58' of Rs.50. Download Link "
                                     "'http://127.0.0.1:8080/game/ludo.apk'."});
  // Once the match starts the code has done its work.
  recv(R"({"TAG":"START_DEAL"})");
  EXPECT_FALSE(shown("Canvas/RoomClient/PrivateRoomInfo"));
}

class FriendsTableTest : public PrivateTableTest {
 protected:
  // With an empty type neither joining nor creating has been chosen beforehand, which is the state
  // the lobby leaves when it opens.
  const char* type() const override { return ""; }  // play with friends, straight from the lobby
};

TEST_F(FriendsTableTest, ATableCreatedOnThePageShowsItsCodeToo) {
  answer("connect", 0);
  create();
  answer("create", 0, "58");
  answer("join", 0, "58");
  answer("subscribe", 0, "58");
  // The code is shown because the player made the table, whatever type was stored. It appears here
  // with an empty type, and in the other fixtures with JOIN_TABLE and CREATE_TABLE, but not for a
  // table joined by its code.
  EXPECT_TRUE(shown("Canvas/RoomClient/PrivateRoomInfo"));
  EXPECT_EQ(node("Canvas/RoomClient/PrivateRoomInfo/TableCode").textValue(), "58");
}

// ---- practice ---------------------------------------------------------------------------

class PracticeRoomTest : public RoomClientTest {
 protected:
  // 3 is the game type that the lobby's practice entry stores. It has to be in place before the
  // screen opens, since the client would otherwise connect at once.
  void beforeOpen() override { prefs().setInt("GAME_TYPE", 3); }
};

TEST_F(PracticeRoomTest, ThePracticeMatchMakesNoConnectionAndSendsNothing) {
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(indicator(), "invisible");
  EXPECT_FALSE(loadingShown());
  EXPECT_FALSE(shown("Canvas/RoomClient/PrivateTablePage"));
  EXPECT_FALSE(shown("Canvas/RoomClient/PrivateRoomInfo"));
  ASSERT_FALSE(engine().click(node("GREEN")));
  // Time passes after a colour has been chosen, so the checks cover the match under way and not
  // just its opening.
  host->advance(3);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(sent().empty());
  // No sender is installed for practice, so a message handed to the outbox has no way to the
  // server.
  EXPECT_FALSE(LudoOutbox::sender);
}

}  // namespace
}  // namespace zv::ludo::test
