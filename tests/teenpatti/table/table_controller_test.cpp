// The table controller: seat numbers, seating, variations, profit, the menu
// and back key, leaving, and the games-running check after every message.
#include "table_fixture.h"

namespace zv::teenpatti::test {
namespace {

class ControllerTest : public TableFixture {
 protected:
  // Drains the recorded requests and keeps the GET_COIN ones, so requests of other tags are lost
  // and a second call sees only what was sent since the first.
  std::vector<FakeHttp::Request> checks() {
    std::vector<FakeHttp::Request> out;
    for (auto& r : http().takeRequests())
      if (r.tag == "GET_COIN") out.push_back(r);
    return out;
  }
  // Answers the waiting check with a balance of 9000; running and reason travel as strings, as on
  // the wire. The frame at the end lets the table act on the reply before the test looks.
  void replyCoin(const std::string& running, const std::string& reason = "") {
    http().reply("GET_COIN",
                 R"({"status":"OK","message":"","data":[{"balance":"9000","game_running":")" +
                     running + R"(","stop_reason":")" + reason + R"("}]})");
    host->frames(1);
  }
};

// The cases fit (theirs - mine + 6) % 6 over chairs 0 to 5: mine 4 and theirs 1 give seat 3, mine
// 5 and theirs 0 wrap round to 1, and equal chairs give 0, the local seat.
TEST_F(ControllerTest, SeatNumbersCountUpwardFromTheLocalChair) {
  struct Case {
    int mine, theirs, seat;
  } cases[] = {{4, 1, 3}, {1, 4, 3}, {2, 3, 1}, {0, 5, 5}, {5, 0, 1}, {3, 3, 0}};
  // seatNumber takes the other player's chair first, while a Case lists the local one first.
  for (auto c : cases)
    EXPECT_EQ(GameSceneTeenpatti::seatNumber(c.theirs, c.mine), c.seat)
        << c.mine << " " << c.theirs;
}

TEST_F(ControllerTest, RoomInfoSeatsEachPlayerOnceAndWithoutTheLocalRecordStillSeatsOthers) {
  // Player 7 is the local one and sits on chair 4, so ravi's chair 1 becomes seat 3.
  recv(roomInfo({{"7", "asha", 4}, {"11", "ravi", 1}}));
  EXPECT_EQ(opponent(3).player_id, "11");
  // The second list repeats ravi and adds meena on chair 2, which is seat 4 seen from chair 4.
  recv(roomInfo({{"7", "asha", 4}, {"11", "ravi", 1}, {"12", "meena", 2}}));
  int ravis = 0;
  // A seat counts only when it is active and holds ravi's id, so an id left behind in a hidden
  // seat would not be taken for a second ravi.
  for (int s = 1; s <= 5; ++s)
    ravis += opponent(s).node().activeSelf() && opponent(s).player_id == "11";
  EXPECT_EQ(ravis, 1);
  EXPECT_EQ(opponent(4).player_id, "12");
  // No local record: the local seat and chair stay; the others are still seated.
  const std::string coins = local().node().find("Coins")->textValue();
  // With chair 4 still remembered as the local one, chair 5 becomes seat 1.
  recv(roomInfo({{"13", "kabir", 5}}));
  EXPECT_EQ(prefs().getInt("MY_POSITION"), 4);
  EXPECT_EQ(local().node().find("Coins")->textValue(), coins);
  EXPECT_EQ(opponent(1).player_id, "13");
}

TEST_F(ControllerTest, VariationsAreStoredAndNamed) {
  recv(R"({"TAG":"GAME_VARIATION","VALUE":"4"})");
  EXPECT_EQ(prefs().getInt("0"), 4);
  EXPECT_EQ(text("Canvas/Table/gameTypeText"), "Joker");
  // Variation 7 is stored like 4, yet the name on the table reads Joker for both, so the stored
  // number and the shown name have to be checked apart.
  recv(R"({"TAG":"GAME_VARIATION","VALUE":"7"})");
  EXPECT_EQ(prefs().getInt("0"), 7);
  EXPECT_EQ(text("Canvas/Table/gameTypeText"), "Joker");
  // The question goes to another player, so this client stays silent; only its own id, 7, gets an
  // answer. The key VARATION is spelled that way on the wire and must stay so.
  recv(R"({"TAG":"ASK_VARIATION","PLAYER_ID":"11"})");
  EXPECT_TRUE(sent().empty());
  recv(R"({"TAG":"ASK_VARIATION","PLAYER_ID":"7"})");
  EXPECT_EQ(sentOne(), R"({"TAG":"VARIATION_TYPE","PLAYER_ID":"7","VARATION":"1"})");
}

TEST_F(ControllerTest, ProfitRisesInGreenFromZeroAndFallsInRed) {
  Node& t = node("Canvas/ProfitText");
  // Kept as a copy, because the text moves away from this place during the test.
  const Vec3 start = t.position();
  recv(R"({"TAG":"PROFIT_LOSS","PLAYER_ID":"7","VALUE":"0"})");
  EXPECT_EQ(t.textValue(), "0");
  // Zero counts as a gain: green, and rising.
  EXPECT_EQ(t.label().color.g, 1.f);
  // The first look, after 1.0 s, catches the text on its way up and partly faded. The second, at
  // 2.1 s, finds it 100 above its start and fully transparent.
  host->advance(1.0);
  EXPECT_GT(t.position().y, start.y + 20);
  EXPECT_LT(t.label().color.a, 0.6f);
  host->advance(1.1);
  EXPECT_NEAR(t.position().y, start.y + 100, 0.5);
  EXPECT_EQ(t.label().color.a, 0.f);
  recv(R"({"TAG":"PROFIT_LOSS","PLAYER_ID":"7","VALUE":"-250"})");
  EXPECT_NEAR(t.position().y, start.y, 3) << "each value starts from the remembered place";
  EXPECT_EQ(t.label().color.r, 1.f);
  host->advance(2.1);
  EXPECT_NEAR(t.position().y, start.y - 100, 0.5);
  // The engine's click gives a value that tests false when the click went through, hence
  // ASSERT_FALSE around the clicks here.
  ASSERT_FALSE(engine().click(node("Canvas/TopBar/ProfitBtn")));
  EXPECT_EQ(sentOne(), R"({"TAG":"MY_PROFIT","PLAYER_ID":"7"})");
  // The old figure is cleared as the request goes out, before an answer has come.
  EXPECT_EQ(t.textValue(), "");
}

TEST_F(ControllerTest, TheBackKeyClosesAnOpenMenuElseAsksToLeave) {
  ASSERT_FALSE(engine().click(node("Canvas/TopBar/MenuBtn")));
  EXPECT_TRUE(shown("Canvas/GameMenu"));
  EXPECT_TRUE(shown("Canvas/Closepanel"));
  engine().pressBack();
  host->frames(2);
  EXPECT_FALSE(shown("Canvas/GameMenu"));
  EXPECT_FALSE(shown("Canvas/Closepanel"));
  // One press must not do two things: the press that closes the menu does not also open the quit
  // panel.
  EXPECT_FALSE(shown("Canvas/QuitGamePanel"));
  engine().pressBack();
  host->frames(2);
  EXPECT_TRUE(shown("Canvas/QuitGamePanel"));
  ASSERT_FALSE(engine().click(node("Canvas/QuitGamePanel/Box/NoBtn")));
  EXPECT_FALSE(shown("Canvas/QuitGamePanel"));
}

TEST_F(ControllerTest, StandingUpAndLeavingTellTheRoom) {
  ASSERT_FALSE(engine().click(node("Canvas/TopBar/MenuBtn")));
  ASSERT_FALSE(engine().click(node("Canvas/GameMenu/StandUpBtn")));
  EXPECT_EQ(sentOne(), R"({"TAG":"STAND_UP","PLAYER_ID":"7"})");
  EXPECT_FALSE(shown("Canvas/GameMenu"));
  ASSERT_FALSE(engine().click(node("Canvas/DrawerToggle/RightBtn")));
  EXPECT_TRUE(shown("Canvas/LeftPanel"));
  // Leave in the drawer closes the drawer and brings its toggle back; the room is told only after
  // Yes in the quit panel.
  ASSERT_FALSE(engine().click(node("Canvas/LeftPanel/LeaveBtn")));
  EXPECT_FALSE(shown("Canvas/LeftPanel"));
  EXPECT_TRUE(shown("Canvas/DrawerToggle/RightBtn"));
  // Forgets the calls and scenes recorded so far, so the checks below see only what the Yes button
  // causes.
  room().takeCalls();
  engine().takeOpenedScenes();
  ASSERT_FALSE(engine().click(node("Canvas/QuitGamePanel/Box/YesBtn")));
  EXPECT_EQ(sentOne(), R"({"TAG":"PLAYER_LEFT_ROOM","PLAYER_ID":"7"})");
  // The order matters: the leave message needs the connection that disconnect then closes.
  EXPECT_EQ(room().takeCalls(), (std::vector<std::string>{"sendChat", "disconnect"}));
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "MainLobby");
}

TEST_F(ControllerTest, AClassicTableAsksForTheClassicVariationAtStart) {
  // The flag is static and is read as the scene starts, so it is set before the scene is opened
  // again.
  GameControllerTeenPatti::variation = false;
  ASSERT_FALSE(engine().openScene("GameScene_Teenpatti"));
  host->frames(1);
  EXPECT_EQ(sentOne(), R"({"TAG":"VARIATION_TYPE","PLAYER_ID":"7","VARATION":"1"})");
}

TEST_F(ControllerTest, EveryMessageIsFollowedByAGamesRunningCheckOneAtATime) {
  auto first = checks();
  ASSERT_EQ(first.size(), 1u) << "the check of the screen's start";
  EXPECT_EQ(first[0].url, engine().settings().accountUrl);
  EXPECT_EQ(first[0].fields,
            (FormFields{{"TAG", "GET_COIN"}, {"username", "asha7"}, {"token", "t0k3n"}}));
  // Two messages arrive while the first check is unanswered, one of them unreadable. Neither sends
  // a request at once, and together they cause a single new check after the reply.
  recv(R"({"TAG":"POT_LIMIT_REACHED","ROOM_MESSAGE":"Pot limit"})");
  recv("not json");
  EXPECT_TRUE(checks().empty()) << "one waits for its reply already";
  replyCoin("1");
  EXPECT_EQ(checks().size(), 1u) << "the messages meanwhile get one more";
  replyCoin("1");
  // No message came in while the second check was out, so its reply starts no third one and the
  // chain ends.
  EXPECT_TRUE(checks().empty());
  recv(R"({"TAG":"SOMETHING_NEW"})");
  EXPECT_EQ(checks().size(), 1u);
  // Refusals, bad replies and transport errors are dropped.
  http().reply("GET_COIN", R"({"status":"ok","data":[{"game_running":"0"}]})");
  // The status here is "ok" in lower case, not "OK", so the reply counts as a refusal and its
  // game_running of 0 does not close the table.
  host->frames(1);
  // A fresh message starts the next check, which gives the following failure a request to answer.
  recv(R"({"TAG":"X"})");
  http().fail("GET_COIN", "refused");
  host->frames(1);
  recv(R"({"TAG":"X"})");
  http().reply("GET_COIN", "<html>");
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "GameScene_Teenpatti");
  EXPECT_TRUE(sent().empty());
}

TEST_F(ControllerTest, TheTopBarShowsTheBalanceTheBackendLastGave) {
  // The stored balance is the one from before the buy-in took the chips.
  prefs().setString("coin", "5000");
  recv(R"({"TAG":"X"})");
  replyCoin("1");
  EXPECT_EQ(node("Canvas/TopBar/Balance").child(0)->textValue(), "9000");
  EXPECT_EQ(prefs().getString("coin"), "5000") << "the stored balance is the lobby's to refresh";
}

TEST_F(ControllerTest, StoppedGamesLeaveTheTableOnce) {
  // Both messages come while the check from the start is unanswered, so another check is due when
  // the reply arrives. The stop has to cancel it, or a request would still be pending after the
  // table is gone.
  recv(R"({"TAG":"X"})");
  recv(R"({"TAG":"Y"})");
  room().takeCalls();
  replyCoin("0", "Maintenance until noon");
  EXPECT_EQ(sentOne(), R"({"TAG":"PLAYER_LEFT_ROOM","PLAYER_ID":"7"})");
  EXPECT_EQ(room().takeCalls(), (std::vector<std::string>{"sendChat", "disconnect"}));
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "MainLobby");
  EXPECT_EQ(http().pendingCount(), 0u) << "the table's checks went with it";
}

}  // namespace
}  // namespace zv::teenpatti::test
