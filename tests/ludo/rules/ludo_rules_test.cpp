// The rules of an online match: the track seen from each colour, which values
// a token may use, cuts and blocks, homecomings and the dice of one turn.
#include "ludo/rules/ludo_rules.h"

#include <gtest/gtest.h>

namespace zv::ludo::rules {
namespace {

TEST(LudoTrack, EachColourStartsThirteenCellsAfterTheOneBeforeAndOppositesFaceEachOther) {
  // The cell is the colour's start plus the position, wrapped at 52: Blue 12 is 39 + 12 = 51, Blue
  // 13 wraps to 0, and Green 50 is 63 - 52 = 11. Positions outside 0 to 50 are off the shared
  // track and give -1, as does the unknown colour 0.
  struct Case {
    int color, position, cell;
  } cases[] = {
      {kRed, 0, 0},    {kGreen, 0, 13}, {kYellow, 0, 26},  {kBlue, 0, 39},
      {kBlue, 12, 51}, {kBlue, 13, 0},  {kRed, 50, 50},    {kGreen, 50, 11},
      {kRed, -1, -1},  {kRed, 51, -1},  {kYellow, 56, -1}, {0, 3, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trackCell(c.color, c.position), c.cell) << c.color << " at " << c.position;
  EXPECT_EQ(oppositeColor(kRed), kYellow);
  EXPECT_EQ(oppositeColor(kYellow), kRed);
  EXPECT_EQ(oppositeColor(kGreen), kBlue);
  EXPECT_EQ(oppositeColor(kBlue), kGreen);
  // Relies on the four colours being consecutive integers. Each colour adds two safe cells, at its
  // start and eight further on, so Blue's are 39 and 47. The check at nine catches a table shifted
  // by one.
  for (int color = kRed; color <= kBlue; ++color) {
    EXPECT_TRUE(isSafeCell(trackCell(color, 0))) << "start cell of " << color;
    EXPECT_TRUE(isSafeCell(trackCell(color, 8))) << "eight after the start of " << color;
    EXPECT_FALSE(isSafeCell(trackCell(color, 9)));
  }
}

TEST(LudoTrack, ATokenOpensOnASixOnlyAndReachesHomeByTheExactCount) {
  // -1 is the yard and 56 is home. In refused rows the target of 0 is only a filler and is not
  // compared.
  struct Case {
    int position, value;
    bool allowed;
    int target;
  } cases[] = {
      {-1, 6, true, 0},  {-1, 1, false, 0}, {-1, 5, false, 0}, {0, 6, true, 6},
      {50, 1, true, 51}, {50, 6, true, 56}, {52, 4, true, 56}, {52, 5, false, 0},
      {55, 1, true, 56}, {56, 1, false, 0}, {10, 0, false, 0}, {10, 7, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " by " + std::to_string(c.value));
    EXPECT_EQ(canMove(c.position, c.value), c.allowed);
    // targetOf is asked only about moves that canMove accepts. An opening six leads to 0 and not
    // to 5, while 52 by 4 lands exactly on 56 and 52 by 5 would overshoot. Values of 0 and 7 are
    // refused as no die shows them.
    if (c.allowed) {
      EXPECT_EQ(targetOf(c.position, c.value), c.target);
    }
  }
}

class LudoBoardTest : public ::testing::Test {
 protected:
  // The argument is the number of tokens per seat. Tokens are numbered from 1 and start in the
  // yard.
  Board board{4};
  // These initialisers call addSeat on board, so board must stay declared above them: members are
  // initialised in declaration order.
  int red = board.addSeat(kRed), green = board.addSeat(kGreen);
};

TEST_F(LudoBoardTest, OptionsListEachMovableTokenWithTheDistinctValuesItCanUse) {
  // Token 1 is left in the yard and token 4 is home, so the four tokens cover opening, free
  // movement, a limited move near home and no move at all.
  board.place(red, 2, 10);
  board.place(red, 3, 53);
  board.place(red, 4, kHome);
  // The two sixes are offered once per token. Token 4 has no usable value and gets no entry rather
  // than an empty one, hence three options.
  auto o = board.options(red, {6, 6, 3});
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].token, 1);
  EXPECT_EQ(o[0].values, (std::vector<int>{6})) << "a yard token takes only the six";
  EXPECT_EQ(o[1].token, 2);
  EXPECT_EQ(o[1].values, (std::vector<int>{6, 3}));
  EXPECT_EQ(o[2].token, 3);
  EXPECT_EQ(o[2].values, (std::vector<int>{3})) << "53 + 6 passes home";
  // Only token 2 at position 10 can use the 5; one movable token is enough to make the result
  // non-empty.
  EXPECT_FALSE(board.options(red, {5}).empty());
  EXPECT_TRUE(board.options(green, {5}).empty()) << "all in the yard, no six";
}

TEST_F(LudoBoardTest, OnlyTheMovedTokenCutsAndOnlyALoneTokenOffASafeCell) {
  // Green's position 10 is track cell 23, Red's position 23.
  struct Case {
    const char* what;
    int greenTokensThere;
    int redFrom, value;
    std::size_t cuts;
  } cases[] = {
      {"a lone token off the safe cells is cut", 1, 20, 3, 1},
      {"two of one seat are a block", 2, 20, 3, 0},
      {"passing over a token cuts nothing", 1, 20, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh board per case keeps tokens of an earlier row from forming a block or being cut in
    // the next.
    Board b(4);
    int r = b.addSeat(kRed), g = b.addSeat(kGreen);
    for (int t = 1; t <= c.greenTokensThere; ++t) b.place(g, t, 10);
    b.place(r, 1, c.redFrom);
    Move m = b.move(r, 1, c.value);
    EXPECT_EQ(m.from, c.redFrom);
    EXPECT_EQ(m.to, c.redFrom + c.value);
    // Has to stop the test on a mismatch, because cuts[0] is read below. A cut reports where the
    // token stood before (10), while the board already has it back in the yard.
    ASSERT_EQ(m.cuts.size(), c.cuts);
    if (c.cuts) {
      EXPECT_EQ(m.cuts[0].seat, g);
      EXPECT_EQ(m.cuts[0].token, 1);
      EXPECT_EQ(m.cuts[0].from, 10);
      EXPECT_EQ(b.position(g, 1), kYard);
    } else {
      EXPECT_EQ(b.position(g, 1), 10);
    }
  }
  // Green's start cell is safe: Red landing there (position 13) cuts nobody.
  board.place(green, 1, 0);
  board.place(red, 1, 7);
  // 7 + 6 = 13, the same cell as Green's position 0, so this differs from the cut case above only
  // in the kind of cell.
  EXPECT_TRUE(board.move(red, 1, 6).cuts.empty());
  EXPECT_EQ(board.position(green, 1), 0);
  // A token standing still on a cell a move lands beside is never cut by it.
  board.place(red, 2, 30);
  // 13 + 17 = 30, so this token shares its cell with red 2. Placing tokens cuts nobody; that
  // happens only through move.
  board.place(green, 2, 17);  // cell 30
  board.place(red, 3, 25);
  EXPECT_TRUE(board.move(red, 3, 4).cuts.empty()) << "red 3 stops on 29";
  EXPECT_EQ(board.position(green, 2), 17);
}

TEST_F(LudoBoardTest, ASeatWinsWhenEveryTokenItPlaysIsHomeAndARetiredSeatIsOffTheBoard) {
  // With two tokens per seat, winning must depend on the board's own token count and not on a
  // fixed four.
  Board two(2);
  int r = two.addSeat(kRed), g = two.addSeat(kGreen);
  two.place(r, 1, kHome);
  two.place(r, 2, 52);
  EXPECT_FALSE(two.hasWon(r));
  // 52 + 4 = 56 is the exact count home. Once both tokens are there, no value from 1 to 6 gives
  // the seat an option.
  Move m = two.move(r, 2, 4);
  EXPECT_TRUE(m.home);
  EXPECT_TRUE(two.hasWon(r)) << "two tokens a seat: both home wins";
  EXPECT_EQ(two.options(r, {1, 2, 3, 4, 5, 6}).size(), 0u);

  two.place(g, 1, 10);
  // Only the token that was out on the track is reported, with the position it left; token 2 was
  // in the yard already and is not listed.
  auto out = two.retire(g);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].from, 10);
  EXPECT_EQ(two.position(g, 1), kYard);
  // A six would normally open a yard token, so the empty result shows that the seat itself is out
  // of play.
  EXPECT_TRUE(two.options(g, {6}).empty());
  EXPECT_FALSE(two.hasWon(g));
}

TEST(LudoTurnDice, SixesRollAgainTheThirdForfeitsAndCutsOrHomecomingsEarnOneMoreRoll) {
  using Next = TurnDice::Next;
  // Only the answer to the last roll is compared. The third six also discards the two before it,
  // so a forfeited turn has nothing to play.
  struct Case {
    std::vector<int> rolls;
    Next last;
    std::vector<int> values;
  } cases[] = {
      {{3}, Next::Play, {3}},
      {{6}, Next::RollAgain, {6}},
      {{6, 6, 2}, Next::Play, {6, 6, 2}},
      {{6, 6, 6}, Next::Forfeit, {}},
  };
  for (const auto& c : cases) {
    TurnDice d;
    Next n = Next::Play;
    for (int v : c.rolls) n = d.rolled(v);
    EXPECT_EQ(n, c.last);
    EXPECT_EQ(d.values(), c.values);
  }
  // Continues as one long turn on the same object: each step below depends on the values and
  // earned rolls left by the one before.
  TurnDice d;
  d.rolled(6);
  d.rolled(4);
  EXPECT_TRUE(d.use(6));
  EXPECT_FALSE(d.use(6));
  EXPECT_FALSE(d.takeExtraRoll());
  d.earnExtraRoll();
  // Taking the extra roll throws away the unused 4. Each earning is spent by one successful take,
  // so the second call is refused.
  EXPECT_TRUE(d.takeExtraRoll());
  EXPECT_TRUE(d.values().empty()) << "what could not be played goes with the extra roll";
  EXPECT_FALSE(d.takeExtraRoll()) << "one roll per earning";
  // Sixes before the extra roll do not count toward three.
  d.rolled(6);
  d.rolled(6);
  d.rolled(1);
  d.earnExtraRoll();
  d.takeExtraRoll();
  // This is the third six since the earlier extra roll, after 6, 6 and 1, yet it gives RollAgain
  // and not Forfeit because taking the extra roll began a new count.
  EXPECT_EQ(d.rolled(6), Next::RollAgain);
}

}  // namespace
}  // namespace zv::ludo::rules
