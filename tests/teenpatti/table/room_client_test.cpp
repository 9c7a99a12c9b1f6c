// The Teen Patti room client over a scripted room service: finding a public
// table, creating and joining private ones, the joiner's stake check, wrong
// codes, recovery and the connection errors.
#include "table_fixture.h"
#include "teenpatti/table/teenpatti_room_client.h"

namespace zv::teenpatti::test {
namespace {

// Plays the room service's side of each conversation: a test hands the client one scripted result
// and then reads which calls, messages and toasts followed. The fixture fixes the stake before the
// scene opens, and its subclasses override session() to choose between a public table, a host and
// a joiner. The usual path is connect, then find or create a table, join, subscribe, and only then
// the game request. Reading calls, sent messages or toasts also empties them, so a bare calls() or
// sent() marks the point from which the next check counts.
class RoomClientFixture : public TableFixture {
 protected:
  void beforeOpen() override {
    GameControllerTeenPatti::BootAmount = 20;
    GameControllerTeenPatti::MaxBetAmt = 2560;
    GameControllerTeenPatti::PortLimit = 20480;
    prefs().setInt("RealMoney", 0);
    // Runs after the common stake is set, so a subclass can override any of it, and still before
    // the scene opens.
    session();
  }
  virtual void session() {}
  TeenPattiRoomClient& client() { return comp<TeenPattiRoomClient>("Canvas/RoomLink"); }
  // Delivers one scripted result of the room service.
  void result(const std::string& op, int code, const std::string& arg = "") {
    // A fatal assertion leaves only this helper, not the test that called it, so the test's later
    // checks still run after a failure here.
    ASSERT_FALSE(room().result(op, code, arg));
    host->frames(1);
  }
  std::vector<std::string> calls() { return room().takeCalls(); }
  std::vector<std::string> toasts() { return host->journal().take("toast"); }
  // Builds the exact property text expected for the fixture's stake. "private" gives game type 1
  // with the challenge and user limit, "variation" gives type 2 with VARIATION_TYPE, and any other
  // word, such as "classic", gives type 2 without it. The comparison is by whole string, so key
  // order counts: the keys are alphabetical.
  std::string stakeProps(const std::string& kind) {
    const std::string url = engine().settings().accountUrl;
    if (kind == "private")
      return R"({"BOOT_AMOUNT":"20","CHALLENGE":"True","DOMAIN":")" + url +
             R"(","GAME_TYPE":"1","MAX_BET_AMOUNT":"2560","MAX_BLIND":"4","PORT_LIMIT":"20480",)"
             R"("USER_LIMIT":"6","USER_TYPE":"0","VARIATION_TYPE":"1"})";
    return R"({"BOOT_AMOUNT":"20","DOMAIN":")" + url +
           R"(","GAME_TYPE":"2","MAX_BET_AMOUNT":"2560","MAX_BLIND":"4","PORT_LIMIT":"20480",)"
           R"("USER_TYPE":"0")" +
           (kind == "variation" ? std::string(R"(,"VARIATION_TYPE":"1")") : "") + "}";
  }
};

class PublicRoomClientTest : public RoomClientFixture {};

TEST_F(PublicRoomClientTest, ConnectsFindsATableByItsStakeSubscribesAndAsksToJoin) {
  const GameService s = engine().settings().service("teenpatti");
  // These calls were made by opening the scene, before the test supplied any result.
  EXPECT_EQ(calls(), (std::vector<std::string>{"initialize " + s.appKey + " " + s.roomHost + " " +
                                                   std::to_string(s.roomPort),
                                               "setRecoveryAllowance 100", "connect 7 <auth>"}));
  EXPECT_EQ(prefs().getString("ROOM_ID"), "");
  result("connect", 0, "31");
  EXPECT_EQ(GameControllerTeenPatti::TeenPatti_message, "Players joining game please wait.");
  EXPECT_EQ(prefs().getString("SESSION_ID"), "31");
  EXPECT_EQ(calls(), std::vector<std::string>{"joinOrCreateRoom teenPatti game 6 " +
                                              stakeProps("variation")});
  // The result carries a second word after the ID, yet the subscribe names 501 alone; other tests
  // pass the bare ID.
  result("joinorcreate", 0, "501 created");
  EXPECT_EQ(calls(), std::vector<std::string>{"subscribeRoom 501"});
  EXPECT_TRUE(sent().empty()) << "nothing before the subscribe";
  result("subscribe", 0, "501");
  EXPECT_EQ(prefs().getString("ROOM_ID"), "501");
  EXPECT_EQ(TeenPattiRoomClient::roomID, "501");
  EXPECT_EQ(sentOne(),
            R"({"TAG":"GAME_REQUEST","DISPLAY_NAME":"asha","PROFILE_PIC":"3","TOTAL_COINS":"5000",)"
            R"("IS_GUEST":"False"})");
  // The room's messages reach the table through the hub.
  recv(roomInfo(sixPlayers()));
  EXPECT_TRUE(opponent(1).node().activeSelf());
}

TEST_F(PublicRoomClientTest, AClassicTableIsMatchedWithoutTheVariationProperty) {
  // The fixture has already opened the scene with the flag's earlier value, so the scene is opened
  // again to connect under the new one. The calls from both openings are then dropped.
  GameControllerTeenPatti::variation = false;
  ASSERT_FALSE(engine().openScene("GameScene_Teenpatti"));
  host->frames(1);
  calls();
  result("connect", 0);
  EXPECT_EQ(calls(),
            std::vector<std::string>{"joinOrCreateRoom teenPatti game 6 " + stakeProps("classic")});
}

TEST_F(PublicRoomClientTest, EachConnectionFailureSaysSoOnTheMessageLine) {
  struct Case {
    int code;
    const char* line;
  } cases[] = {{4, "Server not Responding. Try again!"}, {5, "Connection Error!"}};
  calls();
  for (const Case& c : cases) {
    // Cleared before each code, so a line left by the previous case cannot be mistaken for this
    // one's.
    GameControllerTeenPatti::TeenPatti_message = "";
    result("connect", c.code);
    EXPECT_EQ(GameControllerTeenPatti::TeenPatti_message, c.line);
  }
  EXPECT_EQ(calls(), std::vector<std::string>{}) << "no table is looked for";
}

TEST_F(PublicRoomClientTest, ALostConnectionIsRecoveredEveryNineSecondsAndQueuedMessagesFollow) {
  result("connect", 0);
  result("joinorcreate", 0, "501");
  result("subscribe", 0, "501");
  // Discards the game request that the subscribe sent, leaving the queue empty for the check made
  // while recovering.
  sent();
  recv(roomInfo(sixPlayers()));
  Node& network = node("Canvas/Players/CurrentPlayerDetails/Network");
  calls();
  // Code 9 reports a lost connection: the first recovery attempt goes out at once, without waiting
  // for the nine-second period.
  result("connect", 9);
  EXPECT_EQ(network.img().picture, "Images_Teenpatti/weakSignal");
  EXPECT_EQ(calls(), std::vector<std::string>{"recoverConnection"});
  ASSERT_FALSE(engine().click(node("Canvas/TopBar/ProfitBtn")));
  EXPECT_TRUE(sent().empty()) << "kept while recovering";
  // Just past one period, so exactly one further attempt is due. With no result delivered
  // meanwhile, the client is still recovering.
  host->advance(9.05);
  EXPECT_EQ(calls(), std::vector<std::string>{"recoverConnection"});
  // Code 8 reports the recovery. The profit request kept since the click goes out now, and
  // sendChat is the only call: the table is neither joined nor subscribed to again.
  result("connect", 8);
  EXPECT_EQ(network.img().picture, "Images_Teenpatti/strongSignal");
  EXPECT_EQ(sent(), std::vector<std::string>{R"({"TAG":"MY_PROFIT","PLAYER_ID":"7"})"});
  EXPECT_EQ(calls(), std::vector<std::string>{"sendChat"});
  // Longer than the nine-second period, so a repeat timer still running would show up as another
  // call.
  host->advance(10);
  EXPECT_TRUE(calls().empty()) << "recovered: no more asking";
}

TEST_F(PublicRoomClientTest, LeavingTheTableTellsTheRoomAndEndsTheConnection) {
  result("connect", 0);
  result("joinorcreate", 0, "501");
  result("subscribe", 0, "501");
  sent();
  calls();
  node("Canvas/QuitGamePanel").setActive(true);
  ASSERT_FALSE(engine().click(node("Canvas/QuitGamePanel/Box/YesBtn")));
  EXPECT_EQ(sentOne(), R"({"TAG":"PLAYER_LEFT_ROOM","PLAYER_ID":"7"})");
  // The order matters: the leave message needs the connection that the second call ends.
  EXPECT_EQ(calls(), (std::vector<std::string>{"sendChat", "disconnect"}));
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "MainLobby");
  EXPECT_FALSE(TeenPattiOutbox::sender) << "the client's sender went with the table";
}

class HostRoomClientTest : public RoomClientFixture {
  void session() override {
    GameControllerTeenPatti::GameType = "PRIVATE";
    GameControllerTeenPatti::PrivateGameType = "CREATE_PRIVATE_TABLE";
    // Matches the "CHALLENGE":"True" that the private properties expect.
    GameControllerTeenPatti::isChallenge = true;
  }
};

TEST_F(HostRoomClientTest, AHostCreatesTheTableJoinsItAndSeesItsCode) {
  calls();
  result("connect", 0);
  EXPECT_EQ(calls(),
            std::vector<std::string>{"createRoom private teenpatti 6 " + stakeProps("private")});
  // Creating a table does not seat its host: the returned code is joined and subscribed to in
  // separate steps, each waiting for the result before it.
  result("create", 0, "40123");
  EXPECT_EQ(calls(), std::vector<std::string>{"joinRoom 40123"});
  result("join", 0, "40123");
  EXPECT_EQ(calls(), std::vector<std::string>{"subscribeRoom 40123"});
  result("subscribe", 0, "40123");
  EXPECT_EQ(sent().size(), 1u) << "the game request";
  EXPECT_EQ(text("Canvas/CreateTablePanel/Box/TableCode"), "40123");
}

TEST_F(HostRoomClientTest, StartIsUsableOnlyWhileAnotherPlayerIsAtTheTable) {
  Node& start = node("Canvas/CreateTablePanel/Box/StartBtn");
  // The guest shares the host's name: told apart by the id.
  recv(R"({"TAG":"GAME_REQUEST","DISPLAY_NAME":"asha","PLAYER_ID":"7"})", "");
  EXPECT_FALSE(start.button->interactable) << "the host's own request";
  // Both requests carry the same name and an empty sender, so PLAYER_ID, 11 against the local 7,
  // is the only difference that can enable the button.
  recv(R"({"TAG":"GAME_REQUEST","DISPLAY_NAME":"asha","PLAYER_ID":"11"})", "");
  EXPECT_TRUE(start.button->interactable);
  recv(R"({"TAG":"PLAYER_LEFT_ROOM","PLAYER_ID":"11","ROOM_MESSAGE":"left"})");
  EXPECT_FALSE(start.button->interactable) << "the guest left";
}

class JoinerRoomClientTest : public RoomClientFixture {
 protected:
  void session() override {
    GameControllerTeenPatti::GameType = "PRIVATE";
    GameControllerTeenPatti::PrivateGameType = "JOIN_PRIVATE_TABLE";
    GameControllerTeenPatti::isChallenge = true;
  }
  void typeAndJoin(const std::string& code) {
    ASSERT_FALSE(engine().type(node("Canvas/JoinTablePanel/Box/TableCode"), code));
    ASSERT_FALSE(engine().click(node("Canvas/JoinTablePanel/Box/JoinBtn")));
  }
  // Joins table 40123 and answers its live information.
  void joinTable(int users) {
    result("connect", 0);
    typeAndJoin("40123");
    result("join", 0, "40123");
    result("subscribe", 0, "40123");
    std::string list;
    // Writes quoted IDs counted from 20, with a comma before each but the first: two users give
    // "20","21".
    for (int i = 0; i < users; ++i) list += (i ? ",\"" : "\"") + std::to_string(20 + i) + "\"";
    // Must come before the live information. Answering the opening request now leaves the next
    // balance() to answer the stake check, and lets a test see that no request is pending.
    balance("1");  // the table's own games-running check of its start
    calls();
    // The room's stake, 1280, differs from the fixture's 2560, so a test can tell which of the two
    // the client ended up using.
    result("liveinfo", 0,
           R"({"roomId":"40123","properties":{"MAX_BET_AMOUNT":"1280","BOOT_AMOUNT":"10",)"
           R"("PORT_LIMIT":"10240"},"users":[)" +
               list + "]}");
  }
  void balance(const std::string& coins) {
    http().reply("GET_COIN", R"({"status":"OK","message":"","data":[{"balance":")" + coins +
                                 R"(","token":"t0k3n","game_running":"1"}]})");
    host->frames(1);
  }
};

TEST_F(JoinerRoomClientTest, AJoinPressedWhileConnectingIsCarriedOutOnceConnected) {
  calls();
  typeAndJoin("40123");
  EXPECT_FALSE(shown("Canvas/JoinTablePanel"));
  EXPECT_TRUE(calls().empty());
  // The code waits in the client while the panel is already hidden, and becomes a joinRoom call
  // when the connection result arrives.
  EXPECT_EQ(client().pendingCode(), "40123");
  result("connect", 0);
  EXPECT_EQ(calls(), std::vector<std::string>{"joinRoom 40123"});
}

TEST_F(JoinerRoomClientTest, AJoinKeptForAConnectionThatFailsGivesThePanelBack) {
  typeAndJoin("40123");
  EXPECT_FALSE(shown("Canvas/JoinTablePanel"));
  result("connect", 5);
  EXPECT_TRUE(shown("Canvas/JoinTablePanel"));
  // The kept code is dropped along with the failed connection, so a later connection has no old
  // join to carry out.
  EXPECT_EQ(client().pendingCode(), "");
}

TEST_F(JoinerRoomClientTest, AJoinPressedWhileRecoveringIsCarriedOutOnceRecovered) {
  result("connect", 0);
  // The connection succeeds and is then lost, so the join below is pressed during recovery and not
  // during the first connect.
  result("connect", 9);
  calls();
  typeAndJoin("40123");
  EXPECT_EQ(calls(), std::vector<std::string>{}) << "kept";
  result("connect", 8);
  EXPECT_EQ(calls(), std::vector<std::string>{"joinRoom 40123"});
}

TEST_F(JoinerRoomClientTest, AWrongCodeSaysSoAndGivesTheJoinPanelBackWithTheCode) {
  result("connect", 0);
  typeAndJoin("40999");
  calls();
  result("join", 6, "40999");
  EXPECT_EQ(toasts(), std::vector<std::string>{"Room ID not found.please try again?"});
  EXPECT_TRUE(shown("Canvas/JoinTablePanel"));
  EXPECT_EQ(node("Canvas/JoinTablePanel/Box/TableCode").input->text, "40999");
  EXPECT_TRUE(calls().empty()) << "no table is made instead";
  // Mended and joined again.
  typeAndJoin("40123");
  EXPECT_EQ(calls(), std::vector<std::string>{"joinRoom 40123"});
}

TEST_F(JoinerRoomClientTest, TheRoomsStakeBecomesTheChipsOnceAFreshBalanceCoversIt) {
  joinTable(2);
  EXPECT_EQ(calls(), std::vector<std::string>{}) << "no game request before the balance";
  EXPECT_TRUE(sent().empty());
  // One coin above the room's 1280, the smallest balance that passes. The chips brought to the
  // table become 1280, while "coin" keeps the whole 1281.
  balance("1281");
  EXPECT_EQ(prefs().getString("InHand"), "1280");
  EXPECT_EQ(prefs().getString("coin"), "1281");
  EXPECT_EQ(GameControllerTeenPatti::MaxBetAmt, 1280);
  EXPECT_EQ(sentOne(),
            R"({"TAG":"GAME_REQUEST","DISPLAY_NAME":"asha","PROFILE_PIC":"3","TOTAL_COINS":"1280",)"
            R"("IS_GUEST":"False"})");
}

TEST_F(JoinerRoomClientTest, ABalanceEqualToTheStakeIsRefusedAndTheTableLeft) {
  joinTable(2);
  // The balance must exceed the stake: 1280 against 1280 is refused, where 1281 passes above.
  balance("1280");
  EXPECT_EQ(toasts(),
            std::vector<std::string>{"You do not have sufficient coins to join this table."});
  EXPECT_EQ(sentOne(), R"({"TAG":"PLAYER_LEFT_ROOM","PLAYER_ID":"7"})");
  EXPECT_EQ(calls(), (std::vector<std::string>{"sendChat", "disconnect"}));
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "MainLobby");
}

TEST_F(JoinerRoomClientTest, ATableWithoutItsHostIsLeftBeforeAnythingIsAsked) {
  // A single user in the list can only be the joiner, so the client disconnects without a leave
  // message; the refused balance above does send one.
  joinTable(1);
  EXPECT_EQ(calls(), std::vector<std::string>{"disconnect"});
  EXPECT_TRUE(sent().empty()) << "no game request, so nothing is held";
  EXPECT_EQ(http().pendingCount(), 0u) << "no balance asked for";
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "MainLobby");
}

}  // namespace
}  // namespace zv::teenpatti::test
