// The practice match against the computer: colour assignment, the turn loop
// with its pauses, the computer's move rule, extra rolls, the result, leaving,
// and whole matches played by autoplay.
#include "ludo_fixture.h"
#include "platform/headless/command_runner.h"
#include "tools/registration.h"

namespace zv::ludo::test {
namespace {

// Drives a two-seat match on the host's simulated clock, with the human on seat 0 and the computer
// on seat 1. A test usually queues its rolls with scriptDice, calls startMatch, sets up tokens
// with place, then steps frames with runUntil and checks positions, unplayed values and elapsed
// seconds. Both seats draw from the one dice queue, so a script lists rolls in turn order across
// seats. runUntil gives the seconds it took, or a negative number when its limit passes first. A
// test that plays a second match reopens GameScene and clears the queue before scripting again.
class PracticeTest : public LudoFixture {
 protected:
  // Chooses Red and runs the start pause; the loop is at the head of seat
  // `first`'s turn when this returns.
  void startMatch(int first = 0) {
    // click returns an error, so ASSERT_FALSE means the press was accepted.
    ASSERT_FALSE(engine().click(node("RED")));
    // Must be set before the start pause runs out, because the loop takes its first seat from
    // here.
    manager().currentPlayer = first;
    // Seat 1 turning active marks the end of the start pause. Two seconds are allowed for a pause
    // of about one.
    ASSERT_GE(runUntil([&] { return seat(1).isActive; }, 2), 0);
  }
  const std::string& winnerText() {
    return node("Canvas/GameManager/WinnerPanel/PlayerName/Text").textValue();
  }
  bool winnerShown() { return manager().winnerPanel->activeInHierarchy(); }
};

TEST_F(PracticeTest, EachColourPutsItselfOnPlayer1AndTheOthersInRingOrder) {
  // One row per chosen colour, one column per seat. Seats 0 and 1 face each other, so the ring
  // shows when a row is read in seat order 0, 2, 1, 3: the GREEN row then gives GREEN, YELLOW,
  // BLUE, RED, the same cycle that RED starts one step earlier.
  const int expected[4][4] = {{RED, YELLOW, GREEN, BLUE},
                              {GREEN, BLUE, YELLOW, RED},
                              {YELLOW, RED, BLUE, GREEN},
                              {BLUE, GREEN, RED, YELLOW}};
  for (int c = RED; c <= BLUE; ++c) {
    ColorSelection::colorAssign(c);
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(seat(s).color, expected[c - 1][s]) << "colour " << c << " seat " << s;
      EXPECT_EQ(seat(s).currentColor, colorOf(expected[c - 1][s]));
      EXPECT_EQ(goti(s, 1).myColor, colorOf(expected[c - 1][s]));
      EXPECT_EQ(seat(s).dice->node().img().color, colorOf(expected[c - 1][s]));
      EXPECT_EQ(node(seat(s).node().name() + "_Panel").img().color, colorOf(expected[c - 1][s]));
      // The seat's own image keeps a zero alpha: the colour shows on its panel, die and tokens
      // instead.
      EXPECT_EQ(seat(s).node().img().color.a, 0.f);
    }
    // The board's home columns turn with the seats.
    EXPECT_EQ(node("Canvas/Board").img().picture,
              std::string("LudoImage/board_") + std::string(buttonName(c)));
  }
  // A number past BLUE is ignored, so the seats keep the colours of the loop's last round.
  ColorSelection::colorAssign(5);
  EXPECT_EQ(seat(0).color, BLUE);
}

TEST_F(PracticeTest, ChoosingGreenColoursTheSeatsAndStartsTheMatchAfterOneSecond) {
  int starts = 0;
  RaiseCounter counter{&starts};
  LudoDelegate::onStartGame.add<&RaiseCounter::on>(&counter);
  ASSERT_FALSE(engine().click(node("GREEN")));
  // The delegate holds the address of a local counter, so it has to be taken off before the
  // counter goes out of scope.
  LudoDelegate::onStartGame.remove<&RaiseCounter::on>(&counter);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(node("ColorSelectionPanel").activeSelf());
  EXPECT_EQ(node("@LudoController").getComponent<LudoController>()->myColor, GREEN);
  const int want[4] = {GREEN, BLUE, YELLOW, RED};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(seat(s).color, want[s]);
  // The two advances straddle the one-second pause: nothing at 0.95 s, started by 1.05 s.
  host->advance(0.95);
  EXPECT_FALSE(seat(0).isActive);
  host->advance(0.1);
  EXPECT_TRUE(seat(0).isActive);
  EXPECT_EQ(seat(0).username, "Asha");
  EXPECT_EQ(seat(0).playerID, "1");
  EXPECT_EQ(seat(1).username, "Computer");
  EXPECT_TRUE(seat(1).isComputer);
  // Only two seats play; the loop still passes through the other two, but they stay inactive.
  EXPECT_FALSE(seat(2).isActive);
  EXPECT_TRUE(goti(1, 1).node().activeInHierarchy());
  // Position 0 of Player2's path is cell 2, the cell its tokens open onto.
  EXPECT_EQ(goti(1, 1).initialPosition, 2);
}

TEST_F(PracticeTest, StartingWithoutAColourAppliesRedOnce) {
  int starts = 0;
  RaiseCounter counter{&starts};
  LudoDelegate::onStartGame.add<&RaiseCounter::on>(&counter);
  auto& controller = *node("@LudoController").getComponent<LudoController>();
  // The second call must neither raise onStartGame again nor assign colours anew, hence the count
  // of 1 below.
  controller.StartGame();
  controller.StartGame();
  LudoDelegate::onStartGame.remove<&RaiseCounter::on>(&counter);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(controller.myColor, RED);
  EXPECT_EQ(seat(1).color, YELLOW);
}

TEST_F(PracticeTest, TheComputersRuleOpensFirstThenMovesTheFirstTokenThatFits) {
  fillSeats();
  BasePlayer& c = seat(1);
  // Positions run from -1, locked in the yard, through 0, just opened, to 56, home. A move has to
  // land on 56 or below: with a 3 the token at 54 would reach 57 and is passed over, so the one at
  // 10 goes to 13. With a 4, 53 and 54 would both overshoot, 56 is already home and -1 cannot
  // open, so the call returns false.
  struct Case {
    const char* name;
    int before[4];
    int value;
    bool moved;
    int after[4];
  } cases[] = {
      {"a six opens the first locked token", {10, -1, -1, 5}, 6, true, {10, 0, -1, 5}},
      {"a one opens too", {-1, 3, -1, -1}, 1, true, {0, 3, -1, -1}},
      {"otherwise the first token with room moves", {-1, 54, 10, 20}, 3, true, {-1, 54, 13, 20}},
      {"a six with nothing locked moves", {54, 50, 56, 40}, 6, true, {54, 56, 56, 40}},
      {"nothing fits: the value is discarded", {-1, 53, 54, 56}, 4, false, {-1, 53, 54, 56}},
  };
  for (const auto& k : cases) {
    // Each case sets all four tokens again, so no case depends on where the previous one left
    // them.
    for (int i = 0; i < 4; ++i) place(*c.goti[i], k.before[i]);
    EXPECT_EQ(c.MoveGotiByAI(k.value), k.moved) << k.name;
    // The call only sets the token going; this gives a walk of up to six cells time to finish
    // before positions are compared.
    host->advance(1.5);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(c.goti[i]->currentPosition, k.after[i]) << k.name << " token " << i + 1;
  }
}

TEST_F(PracticeTest, TheComputerPlaysSixSixThreeWithHalfSecondPauses) {
  // Each six earns another roll and the 3 ends the rolling. The values are then played in order:
  // the sixes open tokens 1 and 2, and the 3 takes token 1, the first with room, from 0 to 3.
  scriptDice({6, 6, 3});
  startMatch(1);
  BasePlayer& c = seat(1);
  const double third = runUntil([&] { return c.TurnValue.size() == 3; });
  ASSERT_GE(third, 0);
  // Three rolls of 0.2 s + 1 s each.
  EXPECT_NEAR(third, 3 * 1.2, 0.1);
  EXPECT_EQ(c.TurnValue, (TurnValues{"6", "6", "3"}));
  const double first = runUntil([&] { return c.goti[0]->currentPosition == 0; });
  // Timed from the third roll, so this is the bare pause before the first move. The later moves
  // add 0.2 s for the opening token to settle.
  EXPECT_NEAR(first, 0.5, 2 * kFrame);
  const double second = runUntil([&] { return c.goti[1]->currentPosition == 0; });
  EXPECT_NEAR(second, 0.2 + 0.5, 3 * kFrame);
  const double third_move = runUntil([&] { return c.goti[0]->currentPosition >= 1; });
  EXPECT_NEAR(third_move, 0.2 + 0.5, 3 * kFrame);
  // Position 1 is passed in the middle of the walk, so the final cell can be read only once the
  // token has stopped and its value is used up.
  ASSERT_GE(runUntil([&] { return c.TurnValue.empty() && !c.goti[0]->isMoving; }), 0);
  EXPECT_EQ(c.goti[0]->currentPosition, 3);
  EXPECT_EQ(c.goti[2]->currentPosition, -1);
  // End of turn: two empty seats pass at a second each, then the human's die loads.
  const double toHuman = runUntil([&] { return seat(0).dice->enable; });
  EXPECT_NEAR(toHuman, 3.0, 0.1);
}

TEST_F(PracticeTest, ThreeSixesOfTheComputerMoveNothing) {
  scriptDice({6, 6, 6, 2});
  startMatch(1);
  ASSERT_GE(runUntil([&] { return seat(0).dice->enable; }), 0);
  for (GotiScript* g : seat(1).goti) EXPECT_EQ(g->currentPosition, -1);
  // The sixes stay listed after the turn is lost, and the size of 3 shows that no fourth roll was
  // made although the queue still held a 2.
  EXPECT_EQ(seat(1).TurnValue.size(), 3u);
}

TEST_F(PracticeTest, TheHumanRollsAgainOnASixAndForfeitsThreeSixesWithoutThePause) {
  scriptDice({6, 6, 6, 4});
  startMatch(0);
  rollLocal();
  ASSERT_GE(runUntil([&] { return seat(0).dice->enable; }, 2), 0);
  EXPECT_EQ(seat(0).TurnValue, TurnValues{"6"});
  // Tokens light up only when the rolling is over, so the human picks with every value of the turn
  // known.
  for (GotiScript* g : seat(0).goti) EXPECT_FALSE(g->Enable) << "no choice before the next roll";
  rollLocal();
  rollLocal();
  const double spinEnd = runUntil([&] { return seat(0).TurnValue.size() == 3; });
  ASSERT_GE(spinEnd, 0);
  // Measured from the moment the third six is recorded. The bound of 0.1 s separates this from an
  // unusable roll, where play waits a full second before passing.
  const double toComputer = runUntil([&] { return seat(1).TurnIndicator->activeSelf(); });
  EXPECT_GE(toComputer, 0);
  EXPECT_LT(toComputer, 0.1);
  for (GotiScript* g : seat(0).goti) EXPECT_EQ(g->currentPosition, -1);
}

TEST_F(PracticeTest, AfterAnUnusableRollPlayPassesWithAOneSecondPause) {
  // With all tokens in the yard a 3 can open none of them. The 6 behind it is there for the
  // computer's roll.
  scriptDice({3, 6});
  startMatch(0);
  rollLocal();
  ASSERT_GE(runUntil([&] { return seat(0).TurnValue.size() == 1; }), 0);
  const double toComputer = runUntil([&] { return seat(1).TurnIndicator->activeSelf(); });
  EXPECT_NEAR(toComputer, 1.0, 3 * kFrame);
}

TEST_F(PracticeTest, TheHumanChoosesATokenAndAValue) {
  scriptDice({6, 2});
  startMatch(0);
  // Token 2 on the board can use either value, while the yard tokens can use only the 6. That
  // difference decides who gets a choice panel.
  place(goti(0, 2), 10);
  rollLocal();
  rollLocal();
  ASSERT_GE(runUntil([&] { return goti(0, 1).Enable && goti(0, 2).Enable; }), 0);
  EXPECT_TRUE(goti(0, 3).Enable) << "the other yard tokens can use the 6 too";
  // A tap on the board token with two values asks for a choice.
  goti(0, 2).TapGotiAction();
  ASSERT_EQ(choicePanel().firstShownButton(), 0);
  // The buttons follow the order of the rolls: Button[0] is the 6 and Button[1] the 2. Token 2
  // goes from 10 to 12 and the 6 is left over.
  ASSERT_FALSE(engine().click(*choicePanel().Button[1]));  // 2
  EXPECT_EQ(seat(0).TurnValue, TurnValues{"6"});
  // Tokens light up again for the value that remains, once the first walk is over.
  ASSERT_GE(runUntil([&] { return goti(0, 1).Enable; }), 0);
  goti(0, 1).TapGotiAction();  // a yard token with a lone 6 opens directly
  // Playing the 6 brings no further roll; its extra roll was the 2 already thrown.
  ASSERT_GE(runUntil([&] { return seat(1).TurnIndicator->activeSelf(); }, 5), 0);
  EXPECT_EQ(goti(0, 2).currentPosition, 12);
  EXPECT_EQ(goti(0, 1).currentPosition, 0);
  EXPECT_FALSE(goti(0, 1).isLock);
}

TEST_F(PracticeTest, ACutByTheComputerEarnsAnotherRoll) {
  scriptDice({3, 2});
  startMatch(1);
  place(goti(1, 1), 0);   // cell 2
  place(goti(0, 1), 29);  // Player1 position 29 is cell 5
  ASSERT_GE(runUntil([&] { return goti(0, 1).currentPosition == -1; }), 0);
  ASSERT_GE(runUntil([&] { return seat(0).dice->enable; }), 0);
  // The 3 takes the token from 0 to 3, cell 5, where it cuts. The roll earned by that is the 2,
  // which ends at 5 because a 2 cannot open a yard token.
  EXPECT_EQ(goti(1, 1).currentPosition, 5);
  EXPECT_TRUE(dice.empty());
}

TEST_F(PracticeTest, TheComputersFirstTokenHomeEarnsAnotherRoll) {
  scriptDice({3, 4});
  startMatch(1);
  // 53 + 3 is exactly 56. The 4 earned by it fits nothing, since the other three tokens are still
  // locked, so the turn then passes.
  place(goti(1, 1), 53);
  ASSERT_GE(runUntil([&] { return seat(0).dice->enable; }), 0);
  EXPECT_TRUE(goti(1, 1).isWin);
  EXPECT_TRUE(dice.empty()) << "a second roll was drawn";
  EXPECT_FALSE(winnerShown());
}

TEST_F(PracticeTest, ASeatWithAllTokensHomeWinsAndTheLoopStops) {
  scriptDice({1, 5});
  startMatch(0);
  for (int k = 2; k <= 4; ++k) {
    place(goti(0, k), 56);
    // Setting a position does not mark a token as home, so the flag is set by hand for the win
    // check.
    goti(0, k).isWin = true;
  }
  place(goti(0, 1), 55);
  rollLocal();
  ASSERT_GE(runUntil([&] { return goti(0, 1).Enable; }), 0);
  goti(0, 1).TapGotiAction();
  rollLocal();  // home earns another roll: a 5 that no token can use ends the turn
  ASSERT_GE(runUntil([&] { return winnerShown(); }), 0);
  EXPECT_EQ(winnerText(), "Asha");
  EXPECT_EQ(node("Trophy").img().picture, "LudoImage/Trophy");
  EXPECT_TRUE(node("GotiWin").activeSelf());
  // Far longer than the one-second pause between turns, so a loop still running would have reached
  // the computer by now.
  host->advance(10);
  EXPECT_FALSE(seat(1).TurnIndicator->activeSelf()) << "the computer never got another turn";
}

TEST_F(PracticeTest, LeavingMakesTheComputerTheWinnerAtOnce) {
  startMatch(0);
  Node& quit = node("QuitGamePanel");
  // The match screen leaves through its back button; the device back key is not watched.
  engine().pressBack();
  host->frames(2);
  EXPECT_FALSE(quit.activeSelf());
  ASSERT_FALSE(engine().click(node("BackButton")));
  ASSERT_TRUE(quit.activeSelf());
  // No only closes the question; the match goes on and the back button can ask again.
  ASSERT_FALSE(engine().click(node("Canvas/QuitGamePanel/No")));
  EXPECT_FALSE(quit.activeSelf());
  EXPECT_FALSE(winnerShown());
  ASSERT_FALSE(engine().click(node("BackButton")));
  EXPECT_EQ(node("Canvas/QuitGamePanel/Text").textValue(),
            "Are you sure you want to leave the game.");
  ASSERT_FALSE(engine().click(node("Canvas/QuitGamePanel/Yes")));
  EXPECT_FALSE(quit.activeSelf());
  EXPECT_TRUE(winnerShown());
  EXPECT_EQ(winnerText(), "Computer");
  EXPECT_FALSE(seat(0).isActive);
}

TEST_F(PracticeTest, AChoicePanelClosesWhenItsChoiceIsSettledAnotherWay) {
  {
    SCOPED_TRACE("another token opens at once");
    scriptDice({6, 2});
    startMatch(0);
    place(goti(0, 2), 10);
    rollLocal();
    rollLocal();
    ASSERT_GE(runUntil([&] { return goti(0, 1).Enable && goti(0, 2).Enable; }), 0);
    goti(0, 2).TapGotiAction();
    ASSERT_EQ(choicePanel().firstShownButton(), 0);
    goti(0, 1).TapGotiAction();  // a yard token with a 6 and a 2 takes the 6 directly
    EXPECT_EQ(goti(0, 1).currentPosition, 0);
    EXPECT_EQ(choicePanel().firstShownButton(), -1) << "the settled choice left its panel open";
    // Called directly, because a click would be refused on a button that is no longer shown. The 2
    // it stands for must stay unplayed and token 2 must stay at 10.
    choicePanel().numberSelection(1);  // a press on it all the same
    EXPECT_EQ(seat(0).TurnValue, TurnValues{"2"});
    EXPECT_EQ(goti(0, 2).currentPosition, 10);
  }
  {
    SCOPED_TRACE("a computer token shows its values, then the computer moves");
    // Reopening the scene gives a fresh match, but the dice queue belongs to the fixture and
    // survives it, so leftovers are cleared before new rolls are scripted.
    ASSERT_FALSE(engine().openScene("GameScene"));
    host->frames(1);
    dice.clear();
    scriptDice({6, 5});
    startMatch(1);
    place(goti(1, 1), 10);
    ASSERT_GE(runUntil([&] { return goti(1, 1).Enable; }), 0);
    goti(1, 1).TapGotiAction();
    ASSERT_EQ(choicePanel().firstShownButton(), 0);
    // Both rolls were in when the token lit up, so a size of 1 here means one was played. Token 1
    // is on the board, so the 6 opens token 2, the first locked one.
    ASSERT_GE(runUntil([&] { return seat(1).TurnValue.size() == 1; }), 0);  // the 6 was played
    EXPECT_EQ(goti(1, 2).currentPosition, 0);
    EXPECT_EQ(choicePanel().firstShownButton(), -1);
  }
  {
    SCOPED_TRACE("the turn moves on");
    // The panel is raised straight through the delegate, with no choice pending in the match, so
    // that changeTurn alone can be what closes it.
    LudoDelegate::showPanel("1", {"6", "2"}, colorOf(RED), cell(37).worldPosition(), 2);
    ASSERT_EQ(choicePanel().firstShownButton(), 0);
    LudoDelegate::changeTurn("2");
    EXPECT_EQ(choicePanel().firstShownButton(), -1);
  }
}

TEST_F(PracticeTest, APressThatIsNotTheCurrentChoiceDoesNothing) {
  {
    SCOPED_TRACE("while the die waits for its tap");
    scriptDice({3, 3});
    startMatch(0);
    ASSERT_GE(runUntil([&] { return seat(0).dice->enable; }), 0);
    // The arguments are the value, the player's ID and the token's number counted from 1. No roll
    // has been made, so there is no choice for this to settle.
    LudoDelegate::selectNumber(3, "1", 1);
    // Long enough for a turn to have ended and passed on, had the press been taken for a finished
    // choice.
    host->advance(3);
    EXPECT_EQ(manager().currentPlayer, 0) << "the turn passed without a roll";
    EXPECT_TRUE(seat(0).dice->enable);
    rollLocal();
    ASSERT_GE(runUntil([&] { return seat(0).TurnValue == TurnValues{"3"}; }, 1), 0);
  }
  {
    SCOPED_TRACE("while the chosen token walks");
    ASSERT_FALSE(engine().openScene("GameScene"));
    host->frames(1);
    dice.clear();
    scriptDice({6, 2});
    startMatch(0);
    place(goti(0, 2), 10);
    rollLocal();
    rollLocal();
    ASSERT_GE(runUntil([&] { return goti(0, 2).Enable; }), 0);
    goti(0, 2).TapGotiAction();
    ASSERT_FALSE(engine().click(*choicePanel().Button[1]));  // 2
    ASSERT_TRUE(goti(0, 2).isMoving);
    // The 6 is a value the player still holds and token 1 could use it, but only one token may
    // walk at a time, so the value must stay in the list.
    LudoDelegate::selectNumber(6, "1", 1);
    EXPECT_FALSE(goti(0, 1).isMoving) << "a second token set walking";
    EXPECT_EQ(seat(0).TurnValue, TurnValues{"6"});
    // The 6 is still the player's to choose once the walk is over.
    ASSERT_GE(runUntil([&] { return goti(0, 1).Enable; }), 0);
    goti(0, 1).TapGotiAction();
    EXPECT_TRUE(goti(0, 1).isMoving);
  }
}

TEST_F(PracticeTest, TheStalePanelScriptPlaysOnToTheWinner) {
  // The driver's host: a fresh one with seed 1, nothing opened yet.
  host.reset();
  HostOptions o;
  o.assetsDir = zv::test::repoAssets();
  o.seed = 1;
  host = std::make_unique<HeadlessHost>(o, registry);
  CommandRunner runner(*host);
  addSubsystemCommands(runner, *host);
  // The waits fit the dice of seed 1: after 65 s of autoplay the tap has to land in the computer's
  // turn, and 5.8 s later the human's die has to be waiting. A change to a pause, or to how often
  // random numbers are drawn, can shift this.
  const std::vector<std::string> lines = {"prefs seti GAME_TYPE 3",
                                          "prefs set DISPLAY_NAME Asha",
                                          "open GameScene",
                                          "advance 0.5",
                                          "click GREEN",
                                          "autoplay on",
                                          "advance 65",
                                          "autoplay off",
                                          "tap Canvas/Board/Player2_Goti1",
                                          "advance 5.8",
                                          "click Canvas/Players/Player1/Dice",
                                          "advance 0.6"};
  int n = 0;
  for (auto& l : lines) ASSERT_EQ(runner.run(l, ++n), "{\"ok\":true}") << l;
  // The computer token's panel closed when the computer moved, so its button
  // is gone by the time it is pressed.
  EXPECT_NE(runner.run("click Canvas/Board/NumberSelection/Panel/Button1", ++n), "{\"ok\":true}");
  ASSERT_EQ(runner.run("autoplay on", ++n), "{\"ok\":true}");
  ASSERT_EQ(runner.run("advance 300", ++n), "{\"ok\":true}");
  // Time for the rest of the match, in simulated seconds. A negative result means no winner
  // appeared, and the die's state in the message helps tell where play stopped.
  ASSERT_GE(runUntil([&] { return winnerShown(); }, 1800), 0)
      << "the match froze: die enabled " << seat(0).dice->enable;
}

TEST_F(PracticeTest, LeavingEndsTheMatch) {
  // Counts how often a winner is declared, since the clap is raised with each declaration. The
  // second section sets it back to 0.
  int claps = 0;
  RaiseCounter counter{&claps};
  LudoDelegate::onClapSound.add<&RaiseCounter::on>(&counter);
  // A failed ASSERT in here returns from the lambda only, not from the test.
  auto leave = [&] {
    ASSERT_FALSE(engine().click(node("BackButton")));
    ASSERT_FALSE(engine().click(node("Canvas/QuitGamePanel/Yes")));
    ASSERT_TRUE(winnerShown());
    EXPECT_EQ(winnerText(), "Computer");
  };
  {
    SCOPED_TRACE("leaving while the die waits for a tap");
    scriptDice({3, 3, 3, 3});
    startMatch(0);
    ASSERT_GE(runUntil([&] { return seat(0).dice->enable; }), 0);
    leave();
    EXPECT_FALSE(seat(0).dice->enable) << "the die under the winner panel still takes taps";
    // The click itself is accepted; what matters is that the die does not start to spin.
    ASSERT_FALSE(engine().click(seat(0).dice->node()));
    EXPECT_FALSE(seat(0).dice->isRotation);
    // Time for several turns, with 3s still queued, so a loop that went on would leave a value on
    // the computer's seat or declare a winner again.
    host->advance(30);
    EXPECT_TRUE(seat(1).TurnValue.empty()) << "the computer played on";
    EXPECT_EQ(claps, 1) << "the winner was declared more than once";
  }
  {
    SCOPED_TRACE("leaving while the human chooses a token");
    ASSERT_FALSE(engine().openScene("GameScene"));
    host->frames(1);
    dice.clear();
    claps = 0;
    scriptDice({6, 2, 3, 3});
    startMatch(0);
    rollLocal();
    rollLocal();
    ASSERT_GE(runUntil([&] { return goti(0, 1).Enable; }), 0);
    leave();
    for (GotiScript* g : seat(0).goti) EXPECT_FALSE(g->Enable);
    goti(0, 1).Enable = true;  // even a token tapped as if still highlighted
    goti(0, 1).TapGotiAction();
    host->advance(30);
    EXPECT_EQ(goti(0, 1).currentPosition, -1) << "a token opened after the result";
    EXPECT_EQ(claps, 1);
  }
  LudoDelegate::onClapSound.remove<&RaiseCounter::on>(&counter);
}

// The small dice of a seat's row, in order, once destroyed ones are gone.
std::vector<std::string> diceRow(BasePlayer& s) {
  std::vector<std::string> row;
  // A destroyed die can still be listed under its parent, so the plain child count could include
  // values already played.
  for (auto& d : s.dicePanel->children())
    if (!d->destroyed()) row.push_back(d->img().picture);
  return row;
}

TEST_F(PracticeTest, TheDiceRowShowsExactlyTheValuesLeft) {
  {
    SCOPED_TRACE("the human plays the 6 of 6 and 1");
    // A 1 opens a yard token as a 6 does, so token 1 can use both values and has to ask.
    scriptDice({6, 1});
    startMatch(0);
    rollLocal();
    rollLocal();
    ASSERT_GE(runUntil([&] { return goti(0, 1).Enable; }), 0);
    EXPECT_EQ(diceRow(seat(0)), (std::vector<std::string>{"Dices/dice_6", "Dices/dice_1"}));
    goti(0, 1).TapGotiAction();  // a yard token with a 6 and a 1 asks
    ASSERT_EQ(choicePanel().firstShownButton(), 0);
    ASSERT_FALSE(engine().click(*choicePanel().Button[0]));  // 6
    EXPECT_EQ(seat(0).TurnValue, TurnValues{"1"});
    EXPECT_EQ(diceRow(seat(0)), std::vector<std::string>{"Dices/dice_1"});
  }
  {
    SCOPED_TRACE("the computer plays the 6 of 6 and 3");
    ASSERT_FALSE(engine().openScene("GameScene"));
    host->frames(1);
    dice.clear();
    scriptDice({6, 3});
    startMatch(1);
    // The opening is awaited first because the list also has size 1 right after the first roll,
    // before the 6 has been played.
    ASSERT_GE(runUntil([&] { return seat(1).goti[0]->currentPosition == 0; }), 0);
    ASSERT_GE(runUntil([&] { return seat(1).TurnValue.size() == 1; }), 0);
    EXPECT_EQ(diceRow(seat(1)), std::vector<std::string>{"Dices/dice_3"});
  }
}

TEST_F(PracticeTest, OnlyTheTokenThatEndsItsWalkCanCut) {
  scriptDice({4, 3});
  startMatch(0);
  // Player1 position 9 and Player2 position 35 share cell 37, as after a block broke up.
  place(goti(0, 1), 9);
  place(goti(0, 2), 20);
  place(goti(1, 1), 35);
  rollLocal();
  ASSERT_GE(runUntil([&] { return goti(0, 2).Enable; }), 0);
  goti(0, 2).TapGotiAction();  // a lone 4 for the token at 20: it walks to cell 52
  // Stops as the computer's turn begins, before its own roll can move the token at 35.
  ASSERT_GE(runUntil([&] { return seat(1).TurnIndicator->activeSelf(); }, 5), 0);
  EXPECT_EQ(goti(0, 2).currentPosition, 24);
  EXPECT_EQ(goti(1, 1).currentPosition, 35) << "a token that stood still cut";
  EXPECT_FALSE(goti(1, 1).isLock);
}

// Every token's cell must follow its seat's mapping at every frame.
::testing::AssertionResult tokensOnTheirPaths(LudoManager& m) {
  for (BasePlayer* p : m.playerList)
    for (GotiScript* g : p->goti) {
      SeatPath path;
      seatPath(p->playerTag, path);
      // The cell is worked out afresh from the seat's path and compared with the one the token
      // stored. A locked token has no cell and must hold -1.
      const int want = g->currentPosition < 0 ? -1 : cellForPosition(path, g->currentPosition);
      if (g->currentPosition < -1 || g->currentPosition > 56 || g->CellNumber != want)
        return ::testing::AssertionFailure()
               << p->playerTag << " token " << g->index << " at position " << g->currentPosition
               << " stands on " << g->CellNumber;
    }
  return ::testing::AssertionSuccess();
}

TEST_F(PracticeTest, AutoplayPlaysWholeMatchesToTheWinnerPanel) {
  for (std::uint64_t s : {3u, 11u}) {
    // Seeded before the scene opens, so the whole match repeats for a given seed.
    engine().random().seed(s);
    ASSERT_FALSE(engine().openScene("GameScene"));
    host->frames(1);
    ASSERT_FALSE(engine().click(node("BLUE")));
    LudoAutoplay::on = true;
    // An hour on the host's clock, so that a match that stalls fails instead of looping for ever.
    const double limit = host->now() + 3600;
    bool ok = true;
    // Checked after every frame, so a wrong cell in the middle of a walk is caught too. The loop
    // stops on that frame, and the assertion below repeats the check on the same state to print
    // which token was off.
    while (!winnerShown() && host->now() < limit && ok) {
      host->frames(1);
      ok = tokensOnTheirPaths(manager());
    }
    ASSERT_TRUE(tokensOnTheirPaths(manager())) << "seed " << s;
    ASSERT_TRUE(winnerShown()) << "seed " << s;
    // Exactly one seat may have all its tokens home, and the panel has to name that seat.
    int winners = 0;
    for (BasePlayer* p : manager().playerList)
      if (p->checkWinner()) {
        ++winners;
        EXPECT_EQ(winnerText(), p->username) << "seed " << s;
      }
    EXPECT_EQ(winners, 1) << "seed " << s;
    // The switch is static and outlives the scene, so it is turned off before the next seed or
    // test.
    LudoAutoplay::on = false;
  }
}

TEST_F(PracticeTest, TheDriverPlaysAMatchWithAColourClickAndAutoplay) {
  CommandRunner runner(*host);
  addSubsystemCommands(runner, *host);
  // The match must be over within a single advance of 1800 s, with no taps from the test.
  std::vector<std::string> lines = {"prefs seti GAME_TYPE 3",
                                    "prefs set DISPLAY_NAME Asha",
                                    "open GameScene",
                                    "click GREEN",
                                    "autoplay on",
                                    "advance 1800",
                                    "autoplay off"};
  int n = 0;
  for (auto& l : lines) EXPECT_EQ(runner.run(l, ++n), "{\"ok\":true}") << l;
  // A bad argument must be answered with the usage text rather than ok.
  EXPECT_NE(runner.run("autoplay maybe", ++n).find("usage: autoplay on|off"), std::string::npos);
  ASSERT_TRUE(winnerShown());
  // Either side may win, as the dice are not scripted here; only the fact of a named winner is
  // fixed.
  EXPECT_TRUE(winnerText() == "Asha" || winnerText() == "Computer") << winnerText();
  EXPECT_EQ(seat(0).color, GREEN);
}

}  // namespace
}  // namespace zv::ludo::test
