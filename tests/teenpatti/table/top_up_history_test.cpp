// The table's top-up panel and round history over the real layout.
#include "table_fixture.h"
#include "teenpatti/table/add_coin_to_game.h"
#include "teenpatti/table/history_teenpatti.h"
#include "teenpatti/table/teenpatti_room_client.h"

namespace zv::teenpatti::test {
namespace {

class TopUpHistoryFixture : public TableFixture {
 protected:
  // This one number is the balance that must be exceeded and also the lower end of the slider; it
  // is in place before the scene opens.
  void beforeOpen() override { GameControllerTeenPatti::MaxBetAmt = 1280; }
  // Replies to the waiting request of this tag and runs one frame, so the panel has handled the
  // reply when this returns.
  void answer(const std::string& tag, const std::string& body) {
    http().reply(tag, body);
    host->frames(1);
  }
  // Serves both the table's own check and the top-up panel's request, since the two share the
  // GET_COIN tag. game_running stays 1 so that the reply does not close the table.
  void balance(const std::string& coins) {
    answer("GET_COIN", R"({"status":"OK","message":"","data":[{"balance":")" + coins +
                           R"(","token":"t0k3n","game_running":"1"}]})");
  }
  // Shows a panel after the table's own games-running check is answered.
  void showPanel(const char* button) {
    // If the table's check were still waiting, a later balance() could answer that one instead of
    // the panel's request.
    balance("1");
    // Drops what was requested up to here, so requests() reports only what the panel asks for.
    http().takeRequests();
    ASSERT_FALSE(engine().callOperation(button, {}));
    host->frames(1);
  }
  // Empties the whole record, not just this tag: a test that wants two tags must fetch them
  // between the steps that cause them, as the history test does.
  std::vector<FakeHttp::Request> requests(const std::string& tag) {
    std::vector<FakeHttp::Request> out;
    for (auto& r : http().takeRequests())
      if (r.tag == tag) out.push_back(r);
    return out;
  }
  std::vector<std::string> toasts() { return host->journal().take("toast"); }
  // Destroyed children can still be in the container's list, so they are skipped. The pointers are
  // borrowed from the container and must not be kept across a reply or click that rebuilds the
  // lines.
  std::vector<Node*> lines() {
    std::vector<Node*> out;
    for (auto& c : node("Canvas/HistoryPanel/Box/Container").children())
      if (!c->destroyed()) out.push_back(c.get());
    return out;
  }
};

class TopUpTest : public TopUpHistoryFixture {};

TEST_F(TopUpTest, NoMoreThanTheLargestBetIsRefusedAndAddSendsNothing) {
  showPanel("GameSceneTeenpatti.showAddCoinPanel");
  EXPECT_TRUE(shown("Canvas/AddCoinPanel/Box/Loading"));
  ASSERT_FALSE(engine().click(node("Canvas/AddCoinPanel/Box/AddBtn")));
  EXPECT_TRUE(sent().empty()) << "ignored while the balance is asked";
  // Exactly the largest bet is not enough: 1280 is refused, and the balance has to be above it.
  balance("1280");
  EXPECT_EQ(toasts(),
            std::vector<std::string>{"You do not have sufficient coins to continue game."});
  EXPECT_EQ(text("Canvas/AddCoinPanel/Box/currentValue"), "0");
  EXPECT_EQ(prefs().getString("coin"), "9000") << "not stored";
  // The refused balance left the chosen amount at 0, so Add has nothing to send and the panel
  // stays open.
  ASSERT_FALSE(engine().click(node("Canvas/AddCoinPanel/Box/AddBtn")));
  EXPECT_TRUE(sent().empty()) << "no ADD_COIN of 0";
  EXPECT_TRUE(shown("Canvas/AddCoinPanel"));
}

TEST_F(TopUpTest, OneCoinMoreIsAcceptedAndTheChosenAmountIsAdded) {
  showPanel("GameSceneTeenpatti.showAddCoinPanel");
  // An accepted balance is stored as "coin" and becomes the upper end of the slider, with the
  // largest bet as the lower end.
  balance("3000");
  EXPECT_EQ(prefs().getString("coin"), "3000");
  EXPECT_EQ(text("Canvas/AddCoinPanel/Box/minCoin"), "1280");
  EXPECT_EQ(text("Canvas/AddCoinPanel/Box/maxCoin"), "3000");
  EXPECT_EQ(text("Canvas/AddCoinPanel/Box/currentValue"), "1280");
  Node& slider = node("Canvas/AddCoinPanel/Box/Slider");
  // The slider runs in thousandths, so 500 is the middle of the span of 3000 - 1280 = 1720 coins.
  ASSERT_FALSE(engine().slide(slider, 500));
  EXPECT_EQ(text("Canvas/AddCoinPanel/Box/currentValue"), "2140") << "1280 + 1720 * 500 / 1000";
  ASSERT_FALSE(engine().click(node("Canvas/AddCoinPanel/Box/AddBtn")));
  // TOTAL_COINS carries the amount chosen on the slider, not the player's balance.
  EXPECT_EQ(sentOne(), R"({"TAG":"ADD_COIN","TOTAL_COINS":"2140","PLAYER_ID":"7"})");
  EXPECT_FALSE(shown("Canvas/AddCoinPanel"));
  EXPECT_EQ(prefs().getString("InHand"), "5000") << "the server answers with the new chips";
}

class HistoryTest : public TopUpHistoryFixture {
 protected:
  void beforeOpen() override { TeenPattiRoomClient::roomID = ""; }
  // The room id becomes 501 only once the scene is open, so a table_id of 501 in the requests
  // shows that the id is read at the time of asking.
  void SetUp() override {
    TopUpHistoryFixture::SetUp();
    TeenPattiRoomClient::roomID = "501";
  }
  // Makes a list reply with one round per character: "12" means rounds 1 and 2, not round 12, so
  // round numbers are limited to one digit.
  static std::string rounds(const std::string& numbers) {
    std::string data;
    for (char c : numbers)
      data += std::string(data.empty() ? "" : ",") + R"({"game_number":")" + c + R"("})";
    return R"({"status":"OK","message":"","data":[)" + data + "]}";
  }
};

TEST_F(HistoryTest, TheRoundsOfThisTableListAndARoundShowsEachPlayersCoinsAndCards) {
  showPanel("GameSceneTeenpatti.showHistory");
  auto asked = requests("GAME_HISTORY_TEEN_PATTI");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(
      asked[0].fields,
      (FormFields{{"TAG", "GAME_HISTORY_TEEN_PATTI"}, {"table_id", "501"}, {"token", "t0k3n"}}));
  answer("GAME_HISTORY_TEEN_PATTI", rounds("12"));
  // The two headers take turns: roundHeader goes with the list of rounds, header with the players
  // of one round.
  EXPECT_TRUE(shown("Canvas/HistoryPanel/Box/roundHeader"));
  EXPECT_FALSE(shown("Canvas/HistoryPanel/Box/header"));
  auto entries = lines();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1]->find("Text")->textValue(), "Round-2");
  // The second entry stands for round 2, and its click must ask for that number and not for the
  // entry's index, which is 1.
  ASSERT_FALSE(engine().click(*entries[1]));
  host->frames(1);
  auto detail = requests("GAME_HISTORY_TEEN_PATTI_DETAIL");
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(detail[0].fields, (FormFields{{"TAG", "GAME_HISTORY_TEEN_PATTI_DETAIL"},
                                          {"user_id", "7"},
                                          {"table_id", "501"},
                                          {"round", "2"},
                                          {"token", "t0k3n"}}));
  // A card field is a string that itself holds a JSON array, hence the escaped quotes, and it
  // needs a second parse. The first element has an empty name and must not become a line.
  answer("GAME_HISTORY_TEEN_PATTI_DETAIL",
         R"({"status":"OK","message":"","data":[{"username":"","coin":"0","card":"[]"},)"
         R"({"username":"asha","coin":"-30","card":"[\"12\",\"25\",\"38\"]"},)"
         R"({"username":"ravi","coin":"30","card":"[\"-1\",\"-1\",\"-1\"]"}]})");
  EXPECT_FALSE(shown("Canvas/HistoryPanel/Box/roundHeader"));
  EXPECT_TRUE(shown("Canvas/HistoryPanel/Box/header"));
  auto players = lines();
  ASSERT_EQ(players.size(), 2u) << "element 0 is not a player";
  EXPECT_EQ(players[0]->find("Name")->textValue(), "asha");
  EXPECT_EQ(players[0]->find("Coin")->textValue(), "-30");
  // The picture's name is the card code itself, while a code of -1 shows the folded card.
  EXPECT_EQ(players[0]->find("card_2")->img().picture, "Images_Teenpatti/cards/38");
  EXPECT_EQ(players[1]->find("card_0")->img().picture, "Images_Teenpatti/cards/cradFold_s");
  // asha lost 30 in this round, so her line carries no win mark.
  EXPECT_FALSE(players[0]->find("Win")->activeSelf());
  // Back from a round asks for the list again; back from the list closes.
  ASSERT_FALSE(engine().click(node("Canvas/HistoryPanel/Box/BackBtn")));
  host->frames(1);
  EXPECT_EQ(requests("GAME_HISTORY_TEEN_PATTI").size(), 1u);
  EXPECT_TRUE(lines().empty()) << "emptied as the request goes";
  answer("GAME_HISTORY_TEEN_PATTI", rounds("1"));
  // The same button now closes the panel, because the list is showing and not a round.
  ASSERT_FALSE(engine().click(node("Canvas/HistoryPanel/Box/BackBtn")));
  EXPECT_FALSE(shown("Canvas/HistoryPanel"));
}

TEST_F(HistoryTest, ARefusalIsToldAndABadCardArrayEndsTheLines) {
  showPanel("GameSceneTeenpatti.showHistory");
  answer("GAME_HISTORY_TEEN_PATTI", R"({"status":"FAIL","message":"Session expired.","data":[]})");
  // The text of the toast is the server's own message, unchanged.
  EXPECT_EQ(toasts(), std::vector<std::string>{"Session expired."});
  EXPECT_TRUE(lines().empty());
  // The refused list left no entry to click, so the detail of round 1 is asked for directly.
  GameDelegateTeenPatti::gameDetail("501", "1");
  host->frames(1);
  answer("GAME_HISTORY_TEEN_PATTI_DETAIL",
         R"({"status":"OK","message":"","data":[{"username":"","coin":"0","card":"[]"},)"
         R"({"username":"asha","coin":"5","card":"[\"1\",\"2\",\"3\"]"},)"
         R"({"username":"ravi","coin":"6","card":"not cards"},)"
         R"({"username":"zoya","coin":"7","card":"[\"4\",\"5\",\"6\"]"}]})");
  // The lines are built in order and reading stops at the first bad card array. What was built
  // before it stays, and zoya's line is missing although her cards are good.
  EXPECT_EQ(lines().size(), 1u) << "asha's line; neither ravi's nor the ones after it";
  EXPECT_EQ(lines()[0]->find("Name")->textValue(), "asha");
}

}  // namespace
}  // namespace zv::teenpatti::test
