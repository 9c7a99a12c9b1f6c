// The stake selection, the buy-in and the private table screen over their
// real layouts.
#include <gtest/gtest.h>

#include "app/session.h"
#include "support/screen_fixture.h"
#include "teenpatti/lobby/add_coin_in_hand.h"

namespace zv::test {
namespace {

using app::GameControllerTeenPatti;

// Follows a player from choosing a stake through the buy-in to the table, with the server's
// balance replies supplied by the test. The limits live in the static session record, while the
// balance, the token and the chips in hand live in the preferences, and the screens hand values on
// through both. A buy-in test therefore sets the largest bet before opening the scene and then
// answers GET_COIN; until that reply arrives, joining does nothing.
class StakeScreens : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    GameControllerTeenPatti::resetForTest();
    for (auto [k, v] : {std::pair{"PLAYER_ID", "42"},
                        {"DISPLAY_NAME", "Asha"},
                        {"UserName", "asha42"},
                        {"Token", "t0k3n"},
                        {"coin", "5000"}})
      prefs().setString(k, v);
  }
  void TearDown() override { GameControllerTeenPatti::resetForTest(); }
  // Builds a balance reply whose token matches the one stored by the set-up unless the caller
  // passes another, which is how the sign-out case is made.
  static std::string coin(const std::string& balance, const std::string& token = "t0k3n") {
    return okReply(R"({"balance":")" + balance + R"(","token":")" + token +
                   R"(","game_running":"1","stop_reason":"","app_version":"1.0"})");
  }
  const std::string& text(const std::string& ref) { return node(ref).textValue(); }
  // Call this only while the buy-in scene is open, as the component is looked up on that scene's
  // Controller node.
  teenpatti::AddCoinInHand& buyIn() {
    return *node("Controller").getComponent<teenpatti::AddCoinInHand>();
  }
  // Opens the buy-in at boot b with the stored balance, answering its balance check.
  void openBuyIn(int boot, const std::string& stored, const std::string& balance) {
    // The limits must be in place before the scene opens. The factor 128 matches the stake screen:
    // boot 10 gives a largest bet of 1280.
    GameControllerTeenPatti::BootAmount = boot;
    GameControllerTeenPatti::MaxBetAmt = 128 * boot;
    prefs().setString("coin", stored);
    open("AmountInHand");
    reply("GET_COIN", coin(balance));
    toasts();
  }
};

TEST_F(StakeScreens, AStakeSetsTheLimitsByItsBootAndPlayNowNeedsMoreThanTheLargestBet) {
  open("AmountSelectionTeenpatti");
  EXPECT_EQ(GameControllerTeenPatti::BootAmount, 10) << "boot 10 to begin with";
  // Both limits are multiples of the boot: 10 * 128 = 1280 for the bet and 10 * 1024 = 10240 for
  // the pot. Boot 50 gives 6400 and 51200 in the same way.
  EXPECT_EQ(text("Limits/MaxBet"), "1280");
  EXPECT_EQ(text("Limits/PotAmount"), "10240");
  click("Boot50");
  EXPECT_EQ(GameControllerTeenPatti::BootAmount, 50);
  EXPECT_EQ(GameControllerTeenPatti::MaxBetAmt, 6400);
  EXPECT_EQ(GameControllerTeenPatti::PortLimit, 51200);
  EXPECT_EQ(text("Limits/MaxBet"), "6400");
  click("PlayNow");
  EXPECT_EQ(toasts(), std::vector<std::string>{"Account balence very low?"}) << "5000 < 6400";
  click("Boot10");
  // The balance changes without reopening the scene, so play now has to read the stored value at
  // the click.
  prefs().setString("coin", "1280");
  click("PlayNow");
  EXPECT_EQ(toasts(), std::vector<std::string>{"Account balence very low?"})
      << "exactly the largest bet is refused, as the buy-in refuses it";
  prefs().setString("coin", "1281");
  click("PlayNow");
  EXPECT_EQ(sceneName(), "AmountInHand");
}

TEST_F(StakeScreens, TheStakeScreenGoesBackToTheMainLobbyAndShowsItsInformation) {
  open("AmountSelectionTeenpatti");
  click("Info");
  EXPECT_TRUE(shown("InfoPanel"));
  click("InfoPanel/Box/CloseBtn");
  EXPECT_FALSE(shown("InfoPanel"));
  back();
  EXPECT_EQ(sceneName(), "MainLobby");
}

TEST_F(StakeScreens, TheBuyInRefusesABalanceEqualToTheLargestBetAndTakesOneMore) {
  // This first pass sets the limits and takes its own messages away; the scene is then opened
  // again so that the refusal can be checked.
  openBuyIn(10, "5000", "1280");
  open("AmountInHand");
  reply("GET_COIN", coin("1280"));
  EXPECT_EQ(toasts(),
            std::vector<std::string>{"You do not have sufficient coins to join this table."});
  // A refused balance is still shown as the maximum, but the amount to take stays at 0.
  EXPECT_EQ(text("Box/currentValue"), "0");
  EXPECT_EQ(text("Box/maxCoin"), "1280");
  click("Box/Join");
  EXPECT_EQ(toasts(),
            std::vector<std::string>{"You do not have sufficient coins to join this table."});
  EXPECT_EQ(sceneName(), "AmountInHand");
  open("AmountInHand");
  reply("GET_COIN", coin("1281"));
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(text("Box/minCoin"), "1280");
  EXPECT_EQ(text("Box/currentValue"), "1280");
  click("Box/Join");
  EXPECT_EQ(prefs().getString("InHand"), "1280") << "the largest bet without a move";
  EXPECT_EQ(sceneName(), "GameScene_Teenpatti");
}

TEST_F(StakeScreens, JoinIsIgnoredWhileTheBalanceIsAskedAndCloseGoesToTheMainLobby) {
  GameControllerTeenPatti::MaxBetAmt = 1280;
  open("AmountInHand");
  // No reply has been given yet, so the balance is still being asked for and Join must change
  // neither the scene nor the stored chips.
  EXPECT_TRUE(shown("Box/Loading"));
  click("Box/Join");
  EXPECT_EQ(sceneName(), "AmountInHand");
  EXPECT_EQ(prefs().getString("InHand"), "");
  click("Box/Close");
  EXPECT_EQ(sceneName(), "MainLobby") << "not the stake selection";
}

TEST_F(StakeScreens, AReplyWithAnotherOrAnEmptyTokenSignsThePlayerOut) {
  for (const char* token : {"other", ""}) {
    SCOPED_TRACE(token);
    // Signing out empties the preferences, so the second round has to store the token and the name
    // again.
    prefs().setString("Token", "t0k3n");
    prefs().setString("UserName", "asha42");
    GameControllerTeenPatti::MaxBetAmt = 1280;
    open("AmountInHand");
    // The balance of 9000 is well above the largest bet of 1280, so only the token can be the
    // reason for leaving the scene.
    reply("GET_COIN", coin("9000", token));
    EXPECT_EQ(sceneName(), "LogIn") << "through the start-up scene";
    EXPECT_TRUE(prefs().dump().empty());
  }
}

TEST_F(StakeScreens, LargeAmountsStayWholeNumbersFromTheSliderToTheChipsInHand) {
  // Past what a float holds exactly: every amount is still a whole number of coins.
  openBuyIn(100000, "2000000000", "2000000001");
  // The least buy-in equals the largest bet, 128 * 100000. It has to match what openBuyIn stores
  // for this boot.
  const std::int32_t low = 12800000;
  EXPECT_EQ(text("Box/maxCoin"), "2000000001");
  Node& slider = node("Box/Slider");
  ASSERT_FALSE(engine().slide(slider, slider.slider->maxValue));
  // A float would round 2000000001 to 2000000000. The stored balance is that rounded number, so
  // the exact result also shows that the reply's balance is the one used.
  EXPECT_EQ(buyIn().amount(), 2000000001);
  EXPECT_EQ(text("Box/currentValue"), "2000000001");
  ASSERT_FALSE(engine().slide(slider, 1));
  // One slider step is the range from the least to the greatest buy-in, 1987200001 coins, divided
  // by the slider's maximum with the fraction dropped.
  const std::int64_t step =
      (std::int64_t(2000000001) - low) / std::int64_t(slider.slider->maxValue);
  EXPECT_EQ(buyIn().amount(), low + step);
  click("Box/Join");
  EXPECT_EQ(prefs().getString("InHand"), std::to_string(low + step));
}

TEST_F(StakeScreens, ThePrivateScreenCreatesThroughTheStakesAndJoinsWithNoChipsInHand) {
  // Starts as false so that the later check proves that opening the private screen turns it on.
  GameControllerTeenPatti::variation = false;
  prefs().setString("InHand", "5000");
  open("TeenPattiPrivate");
  EXPECT_EQ(GameControllerTeenPatti::GameType, "PRIVATE");
  EXPECT_TRUE(GameControllerTeenPatti::isChallenge);
  EXPECT_TRUE(GameControllerTeenPatti::variation);
  click("CreateTable");
  EXPECT_EQ(GameControllerTeenPatti::PrivateGameType, "CREATE_PRIVATE_TABLE");
  EXPECT_EQ(sceneName(), "AmountSelectionTeenpatti");
  open("TeenPattiPrivate");
  click("JoinTable");
  EXPECT_EQ(GameControllerTeenPatti::PrivateGameType, "JOIN_PRIVATE_TABLE");
  EXPECT_EQ(prefs().getString("InHand"), "");
  EXPECT_EQ(sceneName(), "GameScene_Teenpatti");
  open("TeenPattiPrivate");
  back();
  EXPECT_EQ(sceneName(), "MainLobby");
}

}  // namespace
}  // namespace zv::test
