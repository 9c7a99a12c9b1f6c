// The pot, the limits strip and the side-show popup with its one answer.
#include "table_fixture.h"

namespace zv::teenpatti::test {
namespace {

class PotSideShowTest : public TableFixture {};

TEST_F(PotSideShowTest, ThePotShowsTheServersFigureAndTheLimitsClearAfterTheWinner) {
  EXPECT_FALSE(shown("Canvas/Pot/PotDisplay"));
  recv(roomInfo(sixPlayers(), 1280, 10240));
  EXPECT_EQ(text("Canvas/BetDetails/ChaalValue"), "1280");
  EXPECT_EQ(text("Canvas/BetDetails/PotValue"), "10240");
  // The last argument is the pot as the server states it; the display appears with this first
  // figure.
  recv(boot("11", 4990, 10, 10));
  EXPECT_TRUE(shown("Canvas/Pot/PotDisplay"));
  EXPECT_EQ(text("Canvas/Pot/PotDisplay/PotText"), "10");
  // Adding up the chips would give 10 + 10 = 20, so 75 can only come from the message.
  recv(responded("11", 10, 20, 4980, 75));
  EXPECT_EQ(text("Canvas/Pot/PotDisplay/PotText"), "75") << "the server's pot, not the chips added";
  EXPECT_EQ(GameControllerTeenPatti::TeenPatti_message, "Bet");
  host->advance(0.05);  // the line is copied on the next fixed tick
  EXPECT_EQ(text("Canvas/MessageText"), "Bet");
  // Has no "ROOM_MESSAGE" on purpose; the missing text is what empties the message line on the
  // next tick.
  recv(R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"11","TOTAL_BET_AMOUNT":"75","TYPE":"DIRECT"})");
  EXPECT_EQ(text("Canvas/Pot/PotDisplay/PotText"), "");
  EXPECT_EQ(text("Canvas/BetDetails/ChaalValue"), "");
  EXPECT_EQ(text("Canvas/BetDetails/PotValue"), "");
  host->advance(0.05);
  EXPECT_EQ(text("Canvas/MessageText"), "") << "no message clears the line";
  // The pot keeps listening while its display is hidden.
  node("Canvas/Pot/PotDisplay").setActive(false);
  recv(boot("11", 4970, 10, 10));
  EXPECT_TRUE(shown("Canvas/Pot/PotDisplay"));
}

// The popup keeps the two ids from the request until it is answered. A turn that begins first
// counts as a refusal, and that refusal uses up the request.
TEST_F(PotSideShowTest, AnUnansweredSideShowIsDeclinedOnceAtTheNextTurn) {
  recv(roomInfo(sixPlayers()));
  sent();
  // Addressed to 14, so the local player 7 must see no popup and have nothing to answer later.
  recv(
      R"({"TAG":"SIDE_SHOW_TRANSFER","SIDE_SHOW_FROM_ID":"13","SIDE_SHOW_TO_ID":"14","ROOM_MESSAGE":"?"})");
  EXPECT_FALSE(shown("Canvas/SideShowPopUp")) << "asked of someone else";
  recv(
      R"({"TAG":"SIDE_SHOW_TRANSFER","SIDE_SHOW_FROM_ID":"13","SIDE_SHOW_TO_ID":"7","ROOM_MESSAGE":"kabir asks for a side show"})");
  EXPECT_TRUE(shown("Canvas/SideShowPopUp"));
  EXPECT_EQ(text("Canvas/SideShowPopUp/Box/messageText"), "kabir asks for a side show");
  EXPECT_TRUE(local().isTimerOn) << "the asked player's turn timer restarts";
  // Another player's turn is enough to trigger the refusal; it goes out with the ids of the second
  // request, from 13 to 7.
  recv(betting("14", 10, 2500));
  EXPECT_EQ(
      sentOne(),
      R"({"TAG":"SIDE_SHOW_ACCEPTANCE","ACCEPTANCE":"False","SIDE_SHOW_TO_ID":"7","SIDE_SHOW_FROM_ID":"13"})");
  EXPECT_FALSE(shown("Canvas/SideShowPopUp"));
  // A second turn finds no open request. If the first had not cleared it, another refusal would go
  // out here.
  recv(betting("15", 10, 8000));
  EXPECT_TRUE(sent().empty());
}

TEST_F(PotSideShowTest, AnAnsweredSideShowSendsNothingMore) {
  recv(roomInfo(sixPlayers()));
  sent();
  recv(
      R"({"TAG":"SIDE_SHOW_TRANSFER","SIDE_SHOW_FROM_ID":"13","SIDE_SHOW_TO_ID":"7","ROOM_MESSAGE":"?"})");
  // The click sends the same message as the refusal, with "True" for the answer.
  ASSERT_FALSE(engine().click(node("Canvas/SideShowPopUp/Box/AcceptBtn")));
  EXPECT_EQ(
      sentOne(),
      R"({"TAG":"SIDE_SHOW_ACCEPTANCE","ACCEPTANCE":"True","SIDE_SHOW_TO_ID":"7","SIDE_SHOW_FROM_ID":"13"})");
  // The turn that would have declined an open request must stay silent now, or the server would
  // get a "False" after the "True".
  recv(betting("14", 10, 2500));
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace zv::teenpatti::test
