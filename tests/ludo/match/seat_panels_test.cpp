// Seats and dice, the hub subscriptions of the match screen, the turn timer,
// sounds, messages and the practice-only panels.
#include "ludo_fixture.h"
#include "platform/json_wire.h"
#include "platform/state_json.h"

namespace zv::ludo::test {
namespace {

// Tests here read failures from return values: click and openScene give back something that tests
// true on an error and false on success. EXPECT_FALSE around such a call therefore means it
// worked.
class SeatTest : public LudoFixture {
 protected:
  // Records the seat id and value of each finished roll. The hub event is static and holds a
  // pointer to this object, so a test that adds a local Rolls must remove it again before leaving.
  struct Rolls {
    std::vector<std::pair<std::string, int>> seen;
    void on(const std::string& id, int v) { seen.push_back({id, v}); }
  };
};

// The spin is checked from both sides of its end: nothing is reported at 0.45 s and exactly one
// report is there at 0.55 s. The value comes from playerTurn(4, true), so the tap only starts the
// spin and cannot change the result.
TEST_F(SeatTest, TheLocalDieSpinsHalfASecondAndReportsOnce) {
  fillSeats();
  Rolls rolls;
  LudoDelegate::onDiceRollDone.add<&Rolls::on>(&rolls);
  BasePlayer& human = seat(0);
  DiceScript& die = *human.dice;
  EXPECT_TRUE(engine().click(die.node())) << "a hidden die cannot be clicked";
  die.clickOnDice();  // not loaded: nothing
  human.playerTurn(4, true);
  EXPECT_TRUE(human.TurnIndicator->activeSelf());
  ASSERT_TRUE(die.enable);
  ASSERT_FALSE(engine().click(die.node()));
  EXPECT_FALSE(human.TurnIndicator->activeSelf());  // DiceTap hides the own indicator
  EXPECT_TRUE(die.isRotation);
  ASSERT_FALSE(engine().click(die.node()));  // a second tap during the spin does nothing
  // While spinning the die shows pictures named "Dices/d-...". The final "Dices/dice_4" appears
  // only together with the report, so the two prefixes tell a running spin from a finished one.
  host->advance(0.1);
  EXPECT_EQ(die.node().img().picture.rfind("Dices/d-", 0), 0u);
  host->advance(0.35);
  EXPECT_TRUE(rolls.seen.empty());
  host->advance(0.1);
  ASSERT_EQ(rolls.seen.size(), 1u);
  EXPECT_EQ(rolls.seen[0], (std::pair<std::string, int>{"1", 4}));
  EXPECT_EQ(die.node().img().picture, "Dices/dice_4");
  EXPECT_FALSE(die.isRotation);

  // The computer's die is never tappable; its spin reports nothing.
  BasePlayer& computer = seat(1);
  // Even with playerTurn called the same way as for the human, this die stays disabled, so the
  // spin has to be started by a direct call. The list of reports must still hold only the human's
  // one roll afterwards.
  computer.playerTurn(6, true);
  EXPECT_FALSE(computer.dice->enable);
  computer.startDiceAnimation(6);
  host->advance(0.6);
  EXPECT_EQ(computer.dice->node().img().picture, "Dices/dice_6");
  EXPECT_EQ(rolls.seen.size(), 1u);
  // The event outlives this test. Without the removal it would keep a pointer to the dead local
  // and call it on the next roll of a later test.
  LudoDelegate::onDiceRollDone.remove<&Rolls::on>(&rolls);
}

TEST_F(SeatTest, TheValueListAndTheDicePanelAgree) {
  fillSeats();
  BasePlayer& s = seat(0);
  // Values are kept as strings and may repeat. removeNumber takes out one occurrence per call: {6,
  // 6, 2} becomes {6, 2}, whose total is 8. A value that is not listed returns false and leaves
  // the list alone.
  s.setNewTurnValue({"6", "6", "2"});
  EXPECT_TRUE(s.removeNumber(6));
  EXPECT_FALSE(s.removeNumber(5));
  EXPECT_EQ(s.TurnValue, (TurnValues{"6", "2"}));
  EXPECT_EQ(s.totalTurnNumber(), 8);
  // The list and the panel are separate state: changing TurnValue does not by itself stand for a
  // redraw, so the panel is updated explicitly and its children are counted after a frame has run.
  s.UpdateDicePanel();
  host->frames(1);
  ASSERT_EQ(s.dicePanel->childCount(), 2u);
  EXPECT_EQ(s.dicePanel->child(0)->img().picture, "Dices/dice_6");
  EXPECT_EQ(s.dicePanel->child(1)->img().picture, "Dices/dice_2");
  // Ending a turn takes both calls here. Afterwards the panel has no dice left and the seat's die
  // is hidden.
  s.resetTurnNumber();
  s.stopTurnAnimation();
  host->frames(1);
  EXPECT_EQ(s.dicePanel->childCount(), 0u);
  EXPECT_FALSE(s.dice->node().activeSelf());
}

TEST_F(SeatTest, ChoicesThatATokenCannotUseAreRefusedAndKept) {
  fillSeats();
  BasePlayer& s = seat(0);
  // The two tokens cover the two ways a listed value can be unusable: too far along for a 6 (53 +
  // 6 = 59) and still locked at -1 for a 3.
  place(goti(0, 1), 53);
  place(goti(0, 2), -1);
  s.setNewTurnValue({"6", "3"});
  EXPECT_FALSE(s.moveGotibySelection(6, 1));  // 53 + 6 is past home
  EXPECT_FALSE(s.moveGotibySelection(3, 2));  // a locked token needs a 1 or a 6
  EXPECT_FALSE(s.moveGotibySelection(5, 1));  // not in the list
  // A refused choice must not use up its value, otherwise the player would lose a roll by tapping
  // the wrong token.
  EXPECT_EQ(s.TurnValue, (TurnValues{"6", "3"}));
  // Opening costs the whole 6: the token goes from -1 to position 0, not to 6, and only the 3
  // remains to be played.
  EXPECT_TRUE(s.moveGotibySelection(6, 2));
  EXPECT_FALSE(goti(0, 2).isLock);
  EXPECT_EQ(goti(0, 2).currentPosition, 0);
  EXPECT_EQ(s.TurnValue, TurnValues{"3"});
}

TEST_F(SeatTest, MessagesAndEmojiShowForTwoSeconds) {
  BasePlayer& s = seat(2);
  s.showMessage("Well Played");
  s.showSmiley("Emoji/E_12");
  EXPECT_EQ(s.messagePanel->find("Text")->textValue(), "Well Played");
  EXPECT_EQ(s.smileyPanel->img().picture, "Emoji/E_12");
  // The panels are checked at 1.9 s and at 2.1 s, so a delay that is clearly shorter or longer
  // than two seconds fails on one side.
  host->advance(1.9);
  EXPECT_TRUE(s.messagePanel->activeSelf());
  host->advance(0.2);
  EXPECT_FALSE(s.messagePanel->activeSelf());
  EXPECT_FALSE(s.smileyPanel->activeSelf());
}

TEST_F(SeatTest, AHiddenAndShownTokenStaysSubscribedOnce) {
  fillSeats();
  // Counts are compared with this starting value because other tokens listen to the same event. An
  // event accepts the same handler twice, so a token that subscribed on show without unsubscribing
  // on hide would end at before + 1 and react twice.
  const std::size_t before = LudoDelegate::onStopSelection.handlerCount();
  Node& t = goti(0, 1).node();
  t.setActive(false);
  EXPECT_EQ(LudoDelegate::onStopSelection.handlerCount(), before - 1);
  t.setActive(true);
  EXPECT_EQ(LudoDelegate::onStopSelection.handlerCount(), before);
  goti(0, 1).showAnimation();
  EXPECT_TRUE(goti(0, 1).animator->activeSelf());
  // Raised through the hub with no direct call on the token, so this also proves that the renewed
  // subscription after hide and show really delivers. It both clears Enable and hides the
  // animator.
  LudoDelegate::stopAnimation();
  EXPECT_FALSE(goti(0, 1).Enable);
  EXPECT_FALSE(goti(0, 1).animator->activeSelf());
  // Leaving the screen leaves no handler behind.
  ASSERT_FALSE(host->engine().openScene("GameScene"));
  // The scene is opened anew and fillSeats is not called, so handlers left by the earlier screen
  // would show up as a count above one.
  const std::size_t again = LudoDelegate::onStopSelection.handlerCount();
  EXPECT_EQ(again, 1u) << "only the choice panel's: tokens are hidden until their seat is filled";
}

TEST_F(SeatTest, TheTurnTimerCountsDownOnceASecondAndHides) {
  auto& timer = *node("Time").getComponent<TimerScript>();
  // The label is written during a frame, not by startTimer itself, so one frame is run before the
  // first reading.
  timer.startTimer(3);
  host->frames(1);
  EXPECT_EQ(node("Canvas/GameManager/Time/Text").textValue(), "3");
  // The extra kFrame is spent once and keeps the later readings one frame past their tick too,
  // which is why the following steps can advance by exactly 1.0.
  host->advance(1.0 + kFrame);  // the text follows on the frame after the tick
  EXPECT_EQ(node("Canvas/GameManager/Time/Text").textValue(), "2");
  host->advance(1.0);
  EXPECT_EQ(node("Canvas/GameManager/Time/Text").textValue(), "1");
  EXPECT_TRUE(node("Time").activeSelf());
  // The third tick ends the count of 3: the whole node is hidden, so no "0" needs to be looked
  // for.
  host->advance(1.0);
  EXPECT_FALSE(node("Time").activeSelf());
}

TEST_F(SeatTest, SoundsFollowTheSoundSettingButVibrationDoesNot) {
  auto& sound = *node("Sound").getComponent<SoundScript>();
  // take empties the journal of its sound entries, so each call returns only what was played since
  // the last one. An entry without a clip is listed as "stop".
  auto sounds = [&] {
    std::vector<std::string> clips;
    for (auto& s : host->journal().take("sound")) {
      auto j = nlohmann::json::parse(s);
      clips.push_back(j.contains("clip") ? j["clip"].get<std::string>() : "stop");
    }
    return clips;
  };
  // Reads the background sound started with the screen, which also clears it out of the way of the
  // next comparison.
  EXPECT_EQ(sounds(), std::vector<std::string>{sound.backGroundSound});
  LudoDelegate::playDiceSound();
  LudoDelegate::gotiWin(1, "2");
  // The order matters: the win first stops what is playing and then starts the clapping.
  EXPECT_EQ(sounds(), (std::vector<std::string>{sound.DiceSound, "stop", sound.ClappingSound}));
  // Both settings are changed after the screen is up, so they must be looked up at the time of the
  // sound or vibration, not once at the start.
  prefs().setInt("Sound", 0);
  prefs().setInt("VIBRATION_ON", 1);
  prefs().setString("ConnectionId", "u7");
  LudoDelegate::playGotiSound();
  // Two turn changes but one vibration: only the id equal to the stored ConnectionId counts as the
  // local player's turn. Sound stays silent for both.
  LudoDelegate::changeTurn("u7");
  LudoDelegate::changeTurn("u8");
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(host->journal().take("vibrate").size(), 1u);
}

TEST_F(SeatTest, ThePracticeScreenHidesTheOnlineControls) {
  // Two frames pass before the checks, so panels that are hidden by their components during
  // start-up have had the chance to do so.
  host->frames(2);
  EXPECT_FALSE(node("SmileyPanel").activeSelf());
  EXPECT_FALSE(node("ChatButton").activeSelf());
  EXPECT_FALSE(node("SmileyButton").activeSelf());
  EXPECT_FALSE(node("LoadingText").activeSelf());
  EXPECT_FALSE(node("QuitGamePanel").activeSelf());
  for (const char* panel : {"GotiWin", "CoinNotEnough", "WinnerPanel", "Time", "LossPanel"})
    EXPECT_FALSE(node(panel).activeSelf()) << panel;
  EXPECT_TRUE(node("ColorSelectionPanel").activeSelf());
  EXPECT_EQ(node("Content").childCount(), 0u) << "chat rows are made when the panel first shows";
  // Showing the panel through the controller is what fills it. The row count is asserted before
  // child(5) is read, since a shorter list would have no such row.
  node("@LudoController").getComponent<LudoController>()->showMessage();
  host->frames(1);
  ASSERT_EQ(node("Content").childCount(), 12u);
  EXPECT_EQ(node("Content").child(5)->find("Text")->textValue(), "#$%@#$@#%$");
  auto journal = host->journal().take("device");
  EXPECT_NE(std::find(journal.begin(), journal.end(), "sleep -1"), journal.end());
}

TEST_F(SeatTest, InspectShowsEveryNamedFieldOfTheMatchComponents) {
  // Each row names a node, a component type expected on it and the field names that must appear in
  // its inspect output. A field renamed or dropped from that output fails with its type and name.
  struct Case {
    const char* node;
    const char* type;
    std::vector<const char*> names;
  } cases[] = {
      {"17", "CellScript", {"cellIndex"}},
      {"Player1_Goti1",
       "GotiScript",
       {"index", "playerID", "myColor", "initialPosition", "homeEntryPoint", "winingPoint",
        "currentPosition", "CellNumber", "isLock", "isMoving", "isWin", "Enable", "TurnValue",
        "InitialPositionVector", "animator"}},
      {"NumberSelection", "NumberSelectionPanel", {"Panel", "Button", "playerID", "goti"}},
      {"Player2",
       "BasePlayer",
       {"playerTag",     "playerID",     "username",   "playerName", "isActive", "isComputer",
        "color",         "currentColor", "TurnValue",  "goti",       "boxs",     "dice",
        "dicePanel",     "diceSample",   "userPic",    "Mask",       "Ring",     "NameBar",
        "TurnIndicator", "messagePanel", "smileyPanel"}},
      {"Canvas/Players/Player2/Dice",
       "DiceScript",
       {"isRotation", "number", "currentPlayer", "enable"}},
      {"GameManager",
       "LudoManager",
       {"playerList", "currentPlayer", "responded", "gotiAnimationComplete", "reChance",
        "winAnimation", "winnerPanel", "lossPanel", "timerPanel", "CoinValidationPanel",
        "safePlace"}},
      {"Controller",
       "LudoController",
       {"colorSelectionPanel", "winnerPanel", "lossPanel", "loading", "privateInfo", "messagePanel",
        "smileyPanel", "quitGamePanel", "chatButton", "smileyButton", "Loader", "LoadingText",
        "myColor", "isGameStart"}},
      {"Box", "ColorSelection", {"Red", "Green", "Yellow", "Blue", "colorButton"}},
      {"Time", "TimerScript", {"counter", "tim"}},
      {"MessagePanel", "MessagePanel", {"message", "cellSample"}},
      {"SmileyPanel", "smileyScript", {"buttonSample"}},
      {"Sound",
       "SoundScript",
       {"GotiSound", "DiceSound", "closeSound", "TurnSound", "ClappingSound", "safePlaceSound",
        "backGroundSound"}},
      {"WinnerPanel", "WinnerClass", {"winnerPlayer", "winnerLogo"}},
      {"QuitGamePanel", "QuitGameScript", {"msgText"}},
  };
  for (const auto& c : cases) {
    const auto j = inspectJson(node(c.node));
    // This has to be an ASSERT: j is const, and indexing a const JSON object with a key it lacks
    // is undefined behaviour, so the loop below may only run once the component is known to be
    // there.
    ASSERT_TRUE(j["components"].contains(c.type)) << c.node;
    for (const char* name : c.names)
      EXPECT_TRUE(j["components"][c.type].contains(name)) << c.type << "." << name;
  }
  // The list of cells is written as one comma-separated string, not as a JSON array, and in its
  // stored order.
  EXPECT_EQ(inspectJson(node("GameManager"))["components"]["LudoManager"]["safePlace"],
            "2,10,15,49,23,28,36,41");
  // The static call has to reach the component on the Box node. Its Green field is then written as
  // an array of the four channels r, g, b, a and compared with the colour of GREEN.
  ColorSelection::colorAssign(GREEN);
  const auto box = inspectJson(node("Box"))["components"]["ColorSelection"];
  const Color g = colorOf(GREEN);
  EXPECT_EQ(box["Green"], (nlohmann::json{g.r, g.g, g.b, g.a}));
}

TEST(LudoNames, UppercaseFirstRaisesOnlyTheFirstCharacter) {
  // The rest of the name is left as typed, so "aSHA rao" gives "ASHA rao" and not "Asha Rao". The
  // empty string covers the case with no first character, and "7up" one without an upper case.
  const std::pair<const char*, const char*> cases[] = {
      {"asha", "Asha"}, {"Asha", "Asha"}, {"aSHA rao", "ASHA rao"}, {"", ""}, {"7up", "7up"}};
  for (auto [in, out] : cases) EXPECT_EQ(LudoManager::UppercaseFirst(in), out) << in;
}

}  // namespace
}  // namespace zv::ludo::test
