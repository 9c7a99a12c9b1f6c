// The local player's turn: the offered amounts, the show button, the bets as
// they go out, coin checks, pack, tip and the close on the server's answer.
#include "table_fixture.h"

namespace zv::teenpatti::test {
namespace {

// Drives the local player's betting panel with room messages and checks its labels, its state and
// the messages it sends back. A round starts with room info, which brings the limits, then a boot,
// then a betting message that opens the turn with the stake, the previous player's status and the
// number of active players. Status 1 means blind and 2 means seen. Reading the sent messages also
// empties them, so each check covers just what happened since the last read.
class BettingTest : public TableFixture {
 protected:
  // Seats the table with a chaal limit and boots the local player.
  void setUpRound(int limit, int bootAmount, int coins = 5000) {
    // Player 7 is the local one; 15 is the previous player that the betting messages name.
    recv(roomInfo({{"7", "asha", 2, coins}, {"15", "zoya", 1}}, limit, 10240, bootAmount));
    // After these two messages the player must be blind again, since the rows of a table test
    // reuse one scene and an earlier row may have seen its cards.
    recv(boot("7", coins, bootAmount));
    sent();
  }
  void seeCards() { recv(R"({"TAG":"CARD_SEEN","PLAYER_ID":"7","ROOM_MESSAGE":"seen"})"); }
  std::string amount(const char* which) {
    return text(std::string("Canvas/Bottom/Panel/") + which + "/Amount");
  }
};

// The stake doubles for a seen player after a blind one and halves for a blind player after a seen
// one. The boot is the floor, and the cap is the full limit when seen but half of it when blind.
// The larger amount doubles the smaller after truncation: 25 halves to 12, so the pair is 12 and
// 24, not 12 and 25.
TEST_F(BettingTest, TheOfferedAmountsFollowStakeStatusesBootAndLimits) {
  struct Case {
    const char* what;
    int limit, bootAmount, stake, prevStatus;
    bool seen;
    int small, large, chaal;
  } cases[] = {
      {"previous blind, seen: twice the stake", 1000, 10, 20, 1, true, 40, 80, 40},
      {"previous seen, blind: half the stake, truncated", 1000, 10, 25, 2, false, 12, 24, 12},
      {"the boot is the floor", 1000, 50, 20, 1, false, 50, 100, 50},
      {"blind: both amounts stop at half the limit", 400, 10, 300, 1, false, 200, 200, 200},
      {"seen at the limit", 400, 10, 400, 2, true, 400, 400, 400},
      {"blind at the limit", 400, 10, 500, 1, false, 200, 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUpRound(c.limit, c.bootAmount);
    if (c.seen) seeCards();
    recv(betting("7", c.stake, 5000, "15", c.prevStatus, 2));
    EXPECT_TRUE(shown("Canvas/Bottom/Panel"));
    EXPECT_EQ(amount("MinBtn"), std::to_string(c.small));
    EXPECT_EQ(amount("MaxBtn"), std::to_string(c.large));
    EXPECT_EQ(bottom().currentAmount, c.chaal);
    bottom().ChalAction();
    EXPECT_EQ(sentOne(), TeenPattiOutbox::SendChaalAmount("7", c.chaal));
  }
}

TEST_F(BettingTest, EachControlSendsItsAmountAndPackSendsTheLastBet) {
  setUpRound(1000, 10);
  recv(betting("7", 20, 5000, "15", 1, 2));  // blind after blind: 20 and 40
  // Drops sounds from the setup, so the count below belongs to the click alone.
  host->journal().take("sound");
  // A click yields a false value when it succeeds, hence ASSERT_FALSE.
  ASSERT_FALSE(engine().click(node("Canvas/Bottom/Panel/MinBtn")));
  // Spelled out in full to pin the wire format: amounts are strings and flags are capitalised
  // words. The later checks can then rely on the outbox builders.
  EXPECT_EQ(
      sentOne(),
      R"({"TAG":"BET_ACCEPTANCE","ACCEPTANCE":"True","PLAYER_ID":"7","BET_AMOUNT":"20","SIDE_SHOW_REQUEST":"False"})");
  EXPECT_EQ(host->journal().take("sound").size(), 1u) << "the chaal sound";
  // No server answer has come since the first bet, so the panel is still open and takes another
  // click.
  ASSERT_FALSE(engine().click(node("Canvas/Bottom/Panel/MaxBtn")));
  EXPECT_EQ(sentOne(), TeenPattiOutbox::SendChaalAmount("7", 40));
  ASSERT_FALSE(engine().click(node("Canvas/Bottom/Panel/ShowBtn")));
  EXPECT_EQ(sentOne(), TeenPattiOutbox::SendShowRequest("7", 20));
  // The pack carries what the last bet held, never 0 by itself.
  ASSERT_FALSE(engine().click(node("Canvas/Bottom/Panel/PackBtn")));
  // The show at 20 was the last bet, so the pack carries 20 and not the 40 sent before it.
  EXPECT_EQ(sentOne(), TeenPattiOutbox::SendPackAmount("7", 20));
  EXPECT_FALSE(shown("Canvas/Bottom/Panel"));
  EXPECT_FALSE(local().isTimerOn);
}

TEST_F(BettingTest, ABetTheCoinsDoNotCoverIsNotSentAndTheAddCoinsButtonPulses) {
  setUpRound(1000, 10, 30);
  recv(betting("7", 20, 30, "15", 1, 2));  // 20 and 40 against 30 coins
  // The pulse starts as soon as the larger amount is out of reach, even though the smaller one can
  // still be paid.
  EXPECT_TRUE(bottom().animationPlay);
  bottom().maximumChal();
  EXPECT_TRUE(sent().empty());
  bottom().minimumChal();
  EXPECT_EQ(sentOne(), TeenPattiOutbox::SendChaalAmount("7", 20));
  float largest = 1;
  // The scale swings during the pulse, so the peak over 120 frames is kept; a single frame could
  // catch it near its resting size.
  for (int f = 0; f < 120; ++f) {
    host->frames(1);
    largest = std::max(largest, node("Canvas/Bottom/AddCoinBtn").scale().x);
  }
  EXPECT_GT(largest, 1.4f);
  recv(betting("7", 10, 5000, "15", 1, 2));  // enough coins: the pulse stops
  EXPECT_FALSE(bottom().animationPlay);
}

TEST_F(BettingTest, TheShowButtonDependsOnActivePlayersAndThePreviousPlayer) {
  setUpRound(1000, 10);
  recv(betting("7", 10, 5000, "15", 1, 2));
  EXPECT_TRUE(shown("Canvas/Bottom/Panel/ShowBtn"));
  EXPECT_EQ(text("Canvas/Bottom/Panel/ShowBtn/Text"), "Show");
  // With more than two active players the button needs both the local and the previous player to
  // have seen their cards.
  recv(betting("7", 10, 5000, "15", 1, 3));
  EXPECT_FALSE(shown("Canvas/Bottom/Panel/ShowBtn")) << "three players, previous blind";
  seeCards();
  recv(betting("7", 10, 5000, "15", 2, 3));
  EXPECT_TRUE(shown("Canvas/Bottom/Panel/ShowBtn"));
  EXPECT_EQ(text("Canvas/Bottom/Panel/ShowBtn/Text"), "Side Show");
  EXPECT_EQ(text("Canvas/Bottom/Panel/MinBtn/Title"), "Chal");
  // A status change of the previous player applies the rule again.
  recv(R"({"TAG":"PLAYER_STATUS_CHANGE","PLAYER_ID":"15","PLAYER_STATUS":"1","ROOM_MESSAGE":"x"})");
  // Three players are still active, so the previous player turning blind is enough to hide the
  // button.
  EXPECT_FALSE(shown("Canvas/Bottom/Panel/ShowBtn"));
}

TEST_F(BettingTest, TheServersAnswerClosesThePanelAndTheWinnerResetsIt) {
  setUpRound(1000, 10);
  recv(betting("7", 10, 5000, "15", 1, 2));
  EXPECT_TRUE(local().isTimerOn);
  recv(responded("7", 10, 20, 4980, 80));
  EXPECT_FALSE(shown("Canvas/Bottom/Panel"));
  EXPECT_FALSE(local().isTimerOn);
  EXPECT_EQ(local().node().find("Coins")->textValue(), "4980");
  // Turns the title away from "Blind" first; otherwise the check after the winner message would
  // pass without any reset.
  seeCards();
  recv(
      R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"15","TOTAL_BET_AMOUNT":"80","TYPE":"DIRECT","ROOM_MESSAGE":"w"})");
  EXPECT_EQ(text("Canvas/Bottom/Panel/MinBtn/Title"), "Blind");
  EXPECT_EQ(bottom().minimumBet, 0);
  recv(boot("7", 4980));
  EXPECT_EQ(bottom().MyStatus, 1);
  EXPECT_EQ(bottom().PreviousPlayerStatus, 1);
}

TEST_F(BettingTest, ATipIsPaidAtOnceAndRefusedWithoutTenCoins) {
  setUpRound(1000, 10, 5000);
  ASSERT_FALSE(engine().click(*local().node().find("TipBtn")));
  EXPECT_EQ(sentOne(), R"({"TAG":"TIP","PLAYER_ID":"7","COIN":"10"})");
  EXPECT_EQ(local().coin, 4980);  // 5000, less the boot, less the tip
  EXPECT_EQ(local().node().find("Coins")->textValue(), "4980");
  // One coin short of the tip's price of ten.
  local().coin = 9;
  local().TipAction();
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(host->journal().take("toast"),
            std::vector<std::string>{"Your Account balence is very low."});
}

TEST_F(BettingTest, SeeAndTheCardHandGoOutForTheLocalPlayer) {
  dealSixPlayers();
  sent();
  ASSERT_TRUE(local().SeeBtn->activeInHierarchy());
  ASSERT_FALSE(engine().click(*local().SeeBtn));
  EXPECT_EQ(sentOne(), R"({"TAG":"CARD_SHOW_REQUEST","PLAYER_ID":"7"})");
  // Runs the hand operation by its registered name; the cards go out although no "CARD_SEEN" has
  // arrived.
  ASSERT_FALSE(engine().callOperation("CurrentPlayerTeenpatti.sendIn_Hand", {}));
  EXPECT_EQ(sentOne(), R"({"TAG":"MY_CARD","CARD_PLAYER_ARRAY":["12","25","38"],"PLAYER_ID":"7"})");
}

TEST_F(BettingTest, TheSideShowControlLastsOnlyForTheLocalTurn) {
  // Seats a third player instead of using setUpRound, because the turn has to pass to someone
  // other than the previous player.
  recv(roomInfo({{"7", "asha", 2}, {"15", "zoya", 1}, {"16", "ira", 3}}));
  recv(boot("7", 5000));
  seeCards();
  recv(betting("7", 20, 4990, "15", 2, 3));  // both seen, three in the round
  EXPECT_TRUE(shown("Canvas/Bottom/SideShowBtn"));
  recv(betting("16", 20, 4990, "7", 2, 3));  // the turn moves on
  EXPECT_FALSE(shown("Canvas/Bottom/SideShowBtn"));
  // Brings the control back, so that its disappearance after the winner message proves something.
  recv(betting("7", 20, 4990, "15", 2, 3));
  ASSERT_TRUE(shown("Canvas/Bottom/SideShowBtn"));
  recv(R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"15","TOTAL_BET_AMOUNT":"60","TYPE":"DIRECT"})");
  EXPECT_FALSE(shown("Canvas/Bottom/SideShowBtn"));
  // A previous player still blind offers no side show.
  recv(boot("7", 5000));
  seeCards();
  recv(betting("7", 20, 4990, "15", 1, 3));
  EXPECT_FALSE(shown("Canvas/Bottom/SideShowBtn"));
}

TEST_F(BettingTest, NoBetOfZeroGoesOutBeforeTheTableLimitsArrive) {
  // A turn before any "ROOM_INFO": no limits, so no amount to offer.
  recv(boot("7", 5000));
  recv(betting("7", 10, 4990, "15", 1, 2));
  ASSERT_TRUE(shown("Canvas/Bottom/Panel"));
  // The label stays empty rather than showing "0".
  EXPECT_EQ(amount("MinBtn"), "");
  for (const char* b : {"MinBtn", "MaxBtn", "ShowBtn"}) {
    SCOPED_TRACE(b);
    // Called directly, since a disabled button would block a click and leave the handlers' own
    // guard untested.
    bottom().minimumChal();
    bottom().maximumChal();
    bottom().ChalAction();
    bottom().ShowAction();
    EXPECT_FALSE(node(std::string("Canvas/Bottom/Panel/") + b).btn().interactable);
  }
  EXPECT_TRUE(sent().empty());
  // Pack still goes: it is never a bet.
  bottom().PackAction();
  EXPECT_EQ(sent().size(), 1u);
}

}  // namespace
}  // namespace zv::teenpatti::test
