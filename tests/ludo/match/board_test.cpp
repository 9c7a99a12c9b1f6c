// Board numbering, the position-to-cell mapping, walking, the stack layout,
// safe cells, cuts, move validation, taps and the number-selection panel.
#include <algorithm>
#include <cmath>
#include <set>

#include "ludo_fixture.h"

namespace zv::ludo::test {
namespace {

// One row: a seat's tag, a position along that seat's path and the cell number expected for it. A
// position outside 0 to 56 is expected to give -1.
struct MappingCase {
  const char* tag;
  int position;
  int cell;
};

// The cases sit on the edges of each stretch. Player1 starts on cell 28, so position 24 is cell 52
// and position 25 wraps round to cell 1; position 50 is its last track cell, 26, and 51 jumps to
// cell 65, the first of its home column.
TEST(SeatPathMapping, PositionsMapToTheCellsOfEachSeat) {
  const MappingCase cases[] = {
      {"Player1", 0, 28},  {"Player1", 24, 52}, {"Player1", 25, 1},  {"Player1", 50, 26},
      {"Player1", 51, 65}, {"Player1", 56, 70}, {"Player2", 0, 2},   {"Player2", 50, 52},
      {"Player2", 51, 53}, {"Player2", 56, 58}, {"Player3", 0, 41},  {"Player3", 11, 52},
      {"Player3", 12, 1},  {"Player3", 50, 39}, {"Player3", 51, 71}, {"Player4", 0, 15},
      {"Player4", 50, 13}, {"Player4", 56, 64}, {"Player1", -1, -1}, {"Player1", 57, -1},
  };
  for (const auto& c : cases) {
    SeatPath p;
    ASSERT_TRUE(seatPath(c.tag, p));
    EXPECT_EQ(cellForPosition(p, c.position), c.cell) << c.tag << " position " << c.position;
  }
  // The marker values show that a lookup with an unknown tag returns false and leaves
  // initialPosition as the caller had it.
  SeatPath p{1, 2, 3};
  EXPECT_FALSE(seatPath("Player5", p));
  EXPECT_EQ(p.initialPosition, 1);
}

TEST(SeatPathMapping, EverySeatWalksFiftyOneTrackCellsThenItsOwnHomeColumn) {
  // Collected across the four seats, outside the loop, so that two seats sharing a home cell would
  // make the final count fall short.
  std::set<int> homes;
  for (const char* tag : kSeatTags) {
    SeatPath p;
    ASSERT_TRUE(seatPath(tag, p));
    EXPECT_EQ(p.homeEntryPoint, p.winingPoint - 5);
    std::set<int> seen;
    // A set drops repeats, so a size of 57 proves that no cell is visited twice: 51 track cells,
    // positions 0 to 50, plus 6 home cells, positions 51 to 56. The ring check after it works out
    // for Player1 as (26 + 1) % 52 + 1 = 28, its start cell.
    for (int pos = 0; pos <= 56; ++pos) seen.insert(cellForPosition(p, pos));
    EXPECT_EQ(seen.size(), 57u) << tag;
    for (int pos = 51; pos <= 56; ++pos) homes.insert(cellForPosition(p, pos));
    // The last track cell is two cells short of the start cell, around the ring.
    EXPECT_EQ((cellForPosition(p, 50) + 1) % 52 + 1, p.initialPosition) << tag;
  }
  // Four seats times six cells is 24, and the numbers from 53 to 76 are also 24. With the lowest
  // and highest checked below, the home columns must fill that range with no gap and no overlap.
  EXPECT_EQ(homes.size(), 24u);
  EXPECT_EQ(*homes.begin(), 53);
  EXPECT_EQ(*homes.rbegin(), 76);
}

TEST(MoveRules, ValuesATokenMayUse) {
  // The arguments are whether the token is in the yard, its position and the value. A yard token
  // leaves on a 6 or a 1 and on no other value tried here.
  EXPECT_TRUE(canUseValue(true, -1, 6));
  EXPECT_TRUE(canUseValue(true, -1, 1));
  EXPECT_FALSE(canUseValue(true, -1, 3));
  // On the board a value fits when it does not carry the token past position 56: 52 + 4 = 56 is
  // allowed, 52 + 5 = 57 is not.
  EXPECT_TRUE(canUseValue(false, 52, 4));
  EXPECT_FALSE(canUseValue(false, 52, 5));
  EXPECT_FALSE(canUseValue(false, 56, 1));
  // The safe cells are the four start cells 2, 15, 28 and 41, and the cells eight further on: 10,
  // 23, 36 and 49. Each seat therefore finds them at its own positions 0 and 8, among others.
  for (int c : {2, 10, 15, 49, 23, 28, 36, 41}) EXPECT_TRUE(isSafeCell(c)) << c;
  for (int c : {1, 37, 52, 65}) EXPECT_FALSE(isSafeCell(c)) << c;
}

class BoardTest : public LudoFixture {};

TEST_F(BoardTest, TheLayoutIsARealBoardInTheFixedOrientation) {
  // The height difference between two neighbouring cells serves as the unit of length for the
  // whole test. It has to be positive, which also fixes that y grows upwards and that cell 2 lies
  // above cell 3.
  const float step = cell(2).worldPosition().y - cell(3).worldPosition().y;
  ASSERT_GT(step, 0);
  auto dist = [&](int a, int b) {
    Vec3 p = cell(a).worldPosition(), q = cell(b).worldPosition();
    return std::hypot(p.x - q.x, p.y - q.y);
  };
  // Neighbouring track cells touch (corner turns are one diagonal step).
  for (int c = 1; c <= 52; ++c) {
    // c % 52 + 1 is the next cell on the ring; for 52 it gives 1, so the join between the end and
    // the start is measured as well.
    const float d = dist(c, c % 52 + 1);
    EXPECT_TRUE(std::abs(d - step) < 0.01f || std::abs(d - step * std::sqrt(2.f)) < 0.01f)
        << "cells " << c << " and " << c % 52 + 1;
  }
  // Each home column starts beside the seat's last track cell and runs straight.
  for (const char* tag : kSeatTags) {
    SeatPath p;
    seatPath(tag, p);
    // For Player1 this measures from cell 26 to cell 65; the loop below then covers the five pairs
    // from 65-66 to 69-70.
    EXPECT_NEAR(dist(cellForPosition(p, 50), p.homeEntryPoint), step, 0.01f) << tag;
    for (int c = p.homeEntryPoint; c < p.winingPoint; ++c) EXPECT_NEAR(dist(c, c + 1), step, 0.01f);
  }
  EXPECT_LT(cell(65).worldPosition().y, cell(70).worldPosition().y);  // Player1 at the bottom
  EXPECT_GT(cell(53).worldPosition().y, cell(58).worldPosition().y);  // Player2 at the top
  EXPECT_LT(cell(71).worldPosition().x, cell(76).worldPosition().x);  // Player3 on the left
  EXPECT_GT(cell(59).worldPosition().x, cell(64).worldPosition().x);  // Player4 on the right
  EXPECT_EQ(boardRegion(scene(), cell(71).worldPosition()), GotiScript::LEFT);
  EXPECT_EQ(boardRegion(scene(), cell(59).worldPosition()), GotiScript::RIGHT);
  EXPECT_EQ(boardRegion(scene(), cell(52).worldPosition()), GotiScript::TOP);
  EXPECT_EQ(boardRegion(scene(), cell(26).worldPosition()), GotiScript::BOTTOM);
  // Cell 70 is Player1's last home cell and already counts as the centre, although that column
  // comes up from the bottom.
  EXPECT_EQ(boardRegion(scene(), cell(70).worldPosition()), GotiScript::CENTER);
  EXPECT_EQ(node("17").getComponent<CellScript>()->cellIndex, 17);
}

// No seat has been filled yet, so this is the state right after the screen opens: tokens exist and
// are placed, but tokens and dice are hidden and the names are blank.
TEST_F(BoardTest, SeatsCloneFourTokensOntoTheirYardSpots) {
  for (int s = 0; s < 4; ++s) {
    BasePlayer& p = seat(s);
    ASSERT_EQ(p.goti.size(), 4u);
    const Vec3 yard = node(p.node().name() + "_Panel").worldPosition();
    // Offsets from the yard's centre, counter-clockwise from the top right. The order matters,
    // because spot k belongs to the token numbered k + 1.
    const Vec3 spots[4] = {{30, 30, 0}, {-30, 30, 0}, {-30, -30, 0}, {30, -30, 0}};
    for (int k = 0; k < 4; ++k) {
      GotiScript& g = *p.goti[k];
      EXPECT_EQ(g.index, k + 1);
      EXPECT_EQ(g.node().tag(), "Goti");
      EXPECT_FALSE(g.node().activeSelf());
      // A token is a sibling of its yard panel, not a child of it, so the spots are compared in
      // world coordinates.
      EXPECT_EQ(g.node().parent(), node(p.node().name() + "_Panel").parent());
      EXPECT_EQ(g.node().worldPosition(), yard + spots[k]);
    }
    EXPECT_FALSE(p.dice->node().activeSelf());
    EXPECT_EQ(p.playerName->textValue(), "");
  }
}

TEST_F(BoardTest, AWalkShowsTheFirstCellAtOnceAndTakesPointTwoSecondsACell) {
  fillSeats();
  GotiScript& g = goti(0, 1);
  int complete = 0;
  RaiseCounter counter{&complete};
  LudoDelegate::onGotiMovementComplete.add<&RaiseCounter::on>(&counter);
  place(g, 3);
  // The argument is the target position, not a number of steps. From 3 to 6 there are three cells:
  // 4 at once, 5 after 0.2 s, 6 after 0.4 s, and the walk ends at 0.6 s, once the last cell has
  // had its own 0.2 s.
  g.moveGoti(6);
  EXPECT_TRUE(g.isMoving);
  EXPECT_EQ(g.currentPosition, 4);
  EXPECT_EQ(g.CellNumber, 32);
  EXPECT_EQ(g.node().worldPosition(), cell(32).worldPosition());
  g.moveGoti(10);  // dropped: a walk is running
  // Half a frame extra keeps each check clear of the frame in which the step falls due, so
  // rounding cannot decide the result.
  host->advance(0.2 + kFrame / 2);
  EXPECT_EQ(g.currentPosition, 5);
  host->advance(0.2);
  EXPECT_EQ(g.currentPosition, 6);
  EXPECT_TRUE(g.isMoving);
  EXPECT_EQ(complete, 0);
  host->advance(0.2);
  EXPECT_FALSE(g.isMoving);
  // Position 6 is cell 28 + 6 = 34. Ending here also shows that the second request, to position
  // 10, was dropped and not queued.
  EXPECT_EQ(g.CellNumber, 34);
  EXPECT_EQ(complete, 1);
  // The counter is a local object, so it has to be unsubscribed before the test returns; otherwise
  // the delegate would keep a pointer to it.
  LudoDelegate::onGotiMovementComplete.remove<&RaiseCounter::on>(&counter);
}

// Records the board's sound events in the order they are raised.
struct BoardEvents {
  std::vector<std::string> seen;
  void refresh() { seen.push_back("refresh"); }
  void step() { seen.push_back("goti"); }
  void safe() { seen.push_back("safe"); }
  void cut() { seen.push_back("cut"); }
  void done() { seen.push_back("complete"); }
  // Subscribes by address, so the object must stay where it was built while it lives. The
  // destructor mirrors this list; a handler added to one must be added to the other.
  BoardEvents() {
    LudoDelegate::onRefreshCell.add<&BoardEvents::refresh>(this);
    LudoDelegate::onGotiSound.add<&BoardEvents::step>(this);
    LudoDelegate::onSafePlaceSound.add<&BoardEvents::safe>(this);
    LudoDelegate::onCutGoti.add<&BoardEvents::cut>(this);
    LudoDelegate::onGotiMovementComplete.add<&BoardEvents::done>(this);
  }
  ~BoardEvents() {
    LudoDelegate::onRefreshCell.remove<&BoardEvents::refresh>(this);
    LudoDelegate::onGotiSound.remove<&BoardEvents::step>(this);
    LudoDelegate::onSafePlaceSound.remove<&BoardEvents::safe>(this);
    LudoDelegate::onCutGoti.remove<&BoardEvents::cut>(this);
    LudoDelegate::onGotiMovementComplete.remove<&BoardEvents::done>(this);
  }
  std::size_t count(const std::string& what) const {
    return std::size_t(std::count(seen.begin(), seen.end(), what));
  }
};

TEST_F(BoardTest, AWalkSoundsEachCellAndTheSafeCellOnlyWhereItEnds) {
  fillSeats();
  GotiScript& g = goti(0, 1);
  place(g, 5);  // Player1: position 5 is cell 33, 8 is the safe cell 36
  {
    // The inner block ends the subscription, so the second walk below is recorded on its own, from
    // an empty list.
    BoardEvents e;
    g.moveGoti(8);
    host->advance(0.7);
    // Three cells, 34 to 36, give three pairs of refresh and goti, with one more refresh between
    // the first pair and the second. The safe sound and the completion come once each, after the
    // last step. The walk takes 0.6 s, within the 0.7 s advanced.
    EXPECT_EQ(e.seen, (std::vector<std::string>{"refresh", "goti", "refresh", "refresh", "goti",
                                                "refresh", "goti", "safe", "complete"}));
  }
  {
    BoardEvents e;
    g.moveGoti(9);  // off the safe cell: no safe-place sound
    host->advance(0.3);
    EXPECT_EQ(e.count("goti"), 1u);
    EXPECT_EQ(e.count("safe"), 0u);
    EXPECT_EQ(e.count("complete"), 1u);
  }
}

TEST_F(BoardTest, ReachingHomeWinsAndAPastHomeValueIsNotValid) {
  fillSeats();
  GotiScript& g = goti(0, 2);
  place(g, 52);
  EXPECT_FALSE(g.moveValidation({"5"}));
  EXPECT_FALSE(g.Enable);
  // One fitting value is enough: 52 + 5 overshoots, but 52 + 4 is exactly home. The call also sets
  // Enable, which the failed check before it left false.
  EXPECT_TRUE(g.moveValidation({"5", "4"}));
  EXPECT_TRUE(g.Enable);
  g.moveGoti(56);
  // Four cells at 0.2 s make 0.8 s, plus a small margin.
  host->advance(0.85);
  EXPECT_TRUE(g.isWin);
  EXPECT_EQ(g.CellNumber, 70);
  EXPECT_TRUE(g.node().activeInHierarchy());
  EXPECT_TRUE(manager().reChance);  // a token home earns another roll
  // At position 56 even a 1 would go too far, so a token that is home can't be moved again.
  EXPECT_FALSE(g.moveValidation({"1", "6"}));
}

TEST_F(BoardTest, SharedCellsStackAtHalfScaleAndALoneTokenReturnsToFullSize) {
  fillSeats();
  GotiScript& a = goti(0, 1);
  GotiScript& b = goti(0, 2);
  place(a, 9);
  place(b, 9);
  // No walk has run yet, so the layout pass is called directly. Both tokens stand on cell 28 + 9 =
  // 37 and are moved apart along the diagonal, the first towards the lower left.
  manager().onRefreshCell();
  const Vec3 c = cell(37).worldPosition();
  EXPECT_EQ(a.node().scale(), (Vec3{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(a.node().worldPosition(), (c + Vec3{-10, -10, 0}));
  EXPECT_EQ(b.node().worldPosition(), (c + Vec3{10, 10, 0}));
  // Tokens in the yard all carry the cell number -1, so a layout that took -1 for a shared cell
  // would stack them. The spot is kept here to compare after the refreshes of the walk.
  const Vec3 yard = goti(0, 3).node().worldPosition();
  b.moveGoti(12);
  host->advance(0.7);
  EXPECT_EQ(a.node().scale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(a.node().worldPosition(), c);
  EXPECT_EQ(goti(0, 3).node().worldPosition(), yard);  // yard tokens are left alone
}

// One board set up around a single question: does the Player1 token that has just moved cut the
// Player2 token listed first?
struct CutCase {
  const char* name;
  std::vector<int> victims;  // positions of Player2 tokens
  int moverPosition;         // position of the Player1 token that has just moved
  int standerPosition;       // another Player1 token standing still, -1 in the yard
  bool cut;
};

TEST_F(BoardTest, OnlyALoneOpposingTokenOffTheSafeCellsIsCutByTheTokenThatMoved) {
  // Player1 position 9 is cell 37, position 8 is cell 36 (safe); Player2 35 is 37, 34 is 36.
  const CutCase cases[] = {
      {"lone token on 37", {35}, 9, -1, true},
      {"lone token on the safe cell 36", {34}, 8, -1, false},
      {"a block of two on 37", {35, 35}, 9, -1, false},
      {"no token there", {20}, 9, -1, false},
      {"another token of the seat shares 37 but the mover is elsewhere", {35}, 12, 9, false},
  };
  for (const auto& c : cases) {
    // The cases share one board, so the tokens of both seats go back to the yard first; a leftover
    // from the previous case could otherwise form a block or be cut.
    fillSeats();
    for (int s = 0; s < 2; ++s)
      for (GotiScript* g : seat(s).goti) place(*g, -1);
    // The mover belongs to seat 0, so the turn must be its own before the check is made.
    manager().currentPlayer = 0;
    // Token 2 is the one standing still and token 1 the one that moved. In the last case token 2
    // is on cell 37 with the victim, while token 1 is on cell 40, so sharing a cell with the seat
    // is not enough.
    place(goti(0, 2), c.standerPosition);
    place(goti(0, 1), c.moverPosition);
    for (std::size_t i = 0; i < c.victims.size(); ++i) place(goti(1, int(i) + 1), c.victims[i]);
    // Created after the tokens are placed, so that it records just what the check itself raises.
    BoardEvents events;
    EXPECT_EQ(manager().checkForGotiCut(goti(0, 1)), c.cut) << c.name;
    // A cut raises CutGoti twice: once on detection, once by the return to the yard.
    EXPECT_EQ(events.count("cut"), c.cut ? 2u : 0u) << c.name;
    // A cut token is back in its starting state: no position, no cell, locked, and on its yard
    // spot.
    if (c.cut) {
      GotiScript& v = goti(1, 1);
      EXPECT_EQ(v.currentPosition, -1);
      EXPECT_EQ(v.CellNumber, -1);
      EXPECT_TRUE(v.isLock);
      EXPECT_EQ(v.node().worldPosition(), v.InitialPositionVector);
    } else {
      EXPECT_EQ(goti(1, 1).currentPosition, c.victims[0]) << c.name;
    }
  }
}

// A row expects either a value chosen directly, or a number of panel buttons, or neither when no
// value can be used.
struct TapCase {
  const char* name;
  int position;  // -1: in the yard
  TurnValues values;
  int selected;  // value chosen directly, 0 when none
  int panelButtons;
};

// What decides is how many different usable values remain. For a yard token, 6 and 1 are two, so
// the panel opens; 6, 6 and 3 leave just 6, which is chosen at once. At position 53 a 6 would
// reach 59, so 2 is taken without asking.
TEST_F(BoardTest, ATappedTokenChoosesItsValueOrAsksForAChoice) {
  const TapCase cases[] = {
      {"yard, 6 and 1", -1, {"6", "1"}, 0, 2},
      {"yard, 6 6 3", -1, {"6", "6", "3"}, 6, 0},
      {"yard, 3", -1, {"3"}, 0, 0},
      {"yard, 1 and 3", -1, {"1", "3"}, 1, 0},
      {"board, single value", 10, {"4"}, 4, 0},
      {"board, two values", 10, {"6", "2"}, 0, 2},
      {"near home, only 2 still fits", 53, {"6", "2"}, 2, 0},
  };
  // Zero is not a die value, so it stands for "nothing was raised".
  struct Sink {
    int value = 0, index = 0;
    void on(int v, const std::string&, int i) { value = v, index = i; }
  };
  for (const auto& c : cases) {
    fillSeats();
    GotiScript& g = goti(0, 3);
    place(g, c.position);
    Sink sink;
    LudoDelegate::onNumberSelection.add<&Sink::on>(&sink);
    g.readyGoti(c.values);
    g.TapGotiAction();
    LudoDelegate::onNumberSelection.remove<&Sink::on>(&sink);
    EXPECT_EQ(sink.value, c.selected) << c.name;
    if (c.selected) {
      EXPECT_EQ(sink.index, 3) << c.name;
    }
    int shown = 0;
    for (Node* b : choicePanel().Button) shown += b->activeSelf();
    EXPECT_EQ(shown, c.panelButtons) << c.name;
    // The panel outlives the case, so its buttons are hidden by hand; otherwise they would be
    // counted in the next case and in the check at the end.
    for (Node* b : choicePanel().Button) b->setActive(false);
  }
  // A token that is not highlighted ignores taps.
  GotiScript& g = goti(0, 4);
  place(g, 10);
  // The value would fit from position 10, so the cleared Enable flag is the one thing that stops
  // the tap.
  g.TurnValue = {"4"};
  g.Enable = false;
  g.TapGotiAction();
  EXPECT_EQ(choicePanel().firstShownButton(), -1);
}

TEST_F(BoardTest, TheChoicePanelShiftsAwayFromTheBoardEdgesAndReportsThePressedValue) {
  struct Case {
    int cell;
    std::size_t values;
    // The expected shift is to the right at the left edge, to the left at the right edge, and none
    // at the top and in the centre. It is larger for three values, 78, than for two, 34.
    float x;
  } cases[] = {{71, 2, 34}, {38, 3, 78}, {12, 2, -34}, {59, 3, -78}, {52, 2, 0}, {70, 3, 0}};
  NumberSelectionPanel& p = choicePanel();
  for (const auto& c : cases) {
    // The first value differs from the rest, so the test can tell button 0, showing 6, from button
    // 1, showing 5.
    TurnValues v(c.values, "5");
    v[0] = "6";
    LudoDelegate::showPanel("1", v, colorOf(GREEN), cell(c.cell).worldPosition(), 2);
    EXPECT_FLOAT_EQ(p.Panel->position().x, c.x) << "cell " << c.cell;
    // The panel's root stays on the token's cell; the shift applies to the inner Panel alone.
    EXPECT_EQ(p.node().worldPosition(), cell(c.cell).worldPosition());
    EXPECT_EQ(p.Button[0]->find("Text")->textValue(), "6");
    EXPECT_EQ(p.Button[0]->img().color, colorOf(GREEN));
  }
  struct Sink {
    int value = 0, index = 0;
    std::string id;
    void on(int v, const std::string& who, int i) { value = v, id = who, index = i; }
  } sink;
  LudoDelegate::onNumberSelection.add<&Sink::on>(&sink);
  // The panel is still open from the last case, so the press must report that call's data: the
  // second value 5, player "1" and token 2. The press also hides the buttons.
  EXPECT_FALSE(engine().click(*p.Button[1]));
  LudoDelegate::onNumberSelection.remove<&Sink::on>(&sink);
  EXPECT_EQ(sink.value, 5);
  EXPECT_EQ(sink.id, "1");
  EXPECT_EQ(sink.index, 2);
  EXPECT_EQ(p.firstShownButton(), -1);
  EXPECT_EQ(p.node().siblingIndex(), 0);
}

}  // namespace
}  // namespace zv::ludo::test
