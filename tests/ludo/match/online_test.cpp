// The match screen online: what the client sends, byte for byte, and what the
// room server's messages do to the seats, tokens and panels, bad ones included.
#include <set>

#include "ludo/match/board.h"
#include "ludo/match/ludo_color.h"
#include "ludo/match/match_panels.h"
#include "online_fixture.h"

namespace zv::ludo::test {
namespace {

// asha (the local player, "17") on Yellow, ravi ("23") on Red.
constexpr const char* kRoomInfo =
    R"({"TAG":"ROOM_INFO","ROOM_DATA":[)"
    R"({"COLOR":"3","DISPLAY_NAME":"asha","PIC":"AVTAR-3","PLAYER_ID":"17"},)"
    R"({"COLOR":1,"DISPLAY_NAME":"ravi","PLAYER_ID":"23"}]})";

// Works straight on the fixture's room and scene. sent(), calls() and errors() empty their lists
// when read, so a check sees just what came after the previous read; many bare calls in the tests
// are there for that.
class OnlineMatchTest : public OnlineFixture {
 protected:
  // Seated at room 58 with the colours and seats of kRoomInfo.
  void seated() {
    // The order matters: the room must be subscribed before its messages are delivered, and
    // kRoomInfo makes the client send its colour. The last two calls drop that message and any
    // logged errors, so tests start with empty lists.
    seatAtNewTable();
    recv(kRoomInfo);
    sent();
    errors();
  }
  // Takes the sent list and expects a single message in it. Any other count is reported without
  // stopping the test, and the empty string returned avoids indexing an empty list while making
  // the caller's comparison fail too.
  std::string one() {
    auto s = sent();
    if (s.size() != 1) {
      ADD_FAILURE() << s.size() << " messages sent";
      return "";
    }
    return s[0];
  }
  // Looks at direct children by their exact name. Emoji nodes have names such as "Emoji/E_12",
  // whose slash find() would read as a path. Returns null when there is no match; the parent keeps
  // ownership.
  Node* childNamed(Node& parent, const std::string& name) {
    for (auto& c : parent.children())
      if (c->name() == name) return c.get();
    return nullptr;
  }
  // A hub subscriber that records the ids of turn changes in order. The hub refers to it by
  // address, so it must be removed before it goes out of scope.
  struct Turns {
    std::vector<std::string> ids;
    void on(const std::string& id) { ids.push_back(id); }
  };
};

// The cases form one match and depend on their order: the seat comes before the colour, the colour
// before the die, and leaving comes last. A case moved or removed changes the state that the later
// ones start from.
TEST_F(OnlineMatchTest, EveryMessageTheClientSendsIsTheDocumentedObjectByteForByte) {
  const struct {
    const char* what;
    // An ASSERT inside one of these functions leaves that function alone; the loop still goes on
    // to compare the text.
    std::function<void()> act;
    const char* text;
  } cases[] = {
      {"join hello", [&] { seatAtNewTable(true); },
       R"({"TAG":"GAME_REQUEST","COIN":"500","DISPLAY_NAME":"asha","PIC":"AVTAR-3","PLAYER_ID":"17","TOTAL_MATCH":"12","WON_MATCH":"3"})"},
      {"colour choice", [&] { ASSERT_FALSE(engine().click(node("YELLOW"))); },
       R"({"TAG":"COLOR_SELECTION","COLOR":"3"})"},
      {"die result",
       [&] {
         recv(kRoomInfo);  // the server confirms Yellow: nothing is sent again
         // Arms the local die with the value 4. The click starts the spin, and the result is sent
         // within the 0.6 seconds allowed for it.
         recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"4"})");
         ASSERT_FALSE(engine().click(node("Canvas/Players/Player1/Dice")));
         host->advance(0.6);
       },
       R"({"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"4"})"},
      {"token choice",
       [&] {
         // With a single step on offer, the tap sends the choice at once. Two values would open
         // the number panel first, as the turn test shows. The step arrives as the number 6 and
         // leaves as the text "6".
         recv(R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"3","STEPS":[6]})");
         ASSERT_FALSE(engine().tap(goti(0, 3).node()));
       },
       R"({"TAG":"SELECT_GOTI","POSITION":"3","STEPS":"6","PLAYER":"17"})"},
      {"quick chat",
       [&] {
         ASSERT_FALSE(engine().click(node("ChatButton")));
         // The panel gets a frame after it is opened before one of its entries is looked up.
         host->frames(1);
         ASSERT_FALSE(engine().click(*node("Canvas/MessagePanel/Viewport/Content").child(5)));
       },
       R"({"TAG":"MESSAGE","PLAYER":"17","VALUE":"#$%@#$@#%$"})"},
      {"emoji",
       [&] {
         ASSERT_FALSE(engine().click(node("SmileyButton")));
         host->frames(1);
         Node* e = childNamed(node("Canvas/SmileyPanel"), "Emoji/E_12");
         ASSERT_TRUE(e);
         ASSERT_FALSE(engine().click(*e));
       },
       R"({"TAG":"SMILEY","PLAYER":"17","VALUE":"Emoji/E_12"})"},
      {"leaving",
       [&] {
         // The match has to be under way here. The back button asks first, and the message goes
         // out on Yes.
         recv(R"({"TAG":"START_DEAL"})");
         ASSERT_FALSE(engine().click(node("BackButton")));
         ASSERT_FALSE(engine().click(node("Canvas/QuitGamePanel/Yes")));
       },
       R"({"TAG":"LEAVE_GAME"})"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    // Reading the list here also clears it, so a stray message from one case cannot be counted in
    // the next.
    EXPECT_EQ(one(), c.text);
  }
  EXPECT_EQ(engine().sceneName(), "GameScene") << "leaving waits for the server's answer";
}

// Seats are arranged around the local colour, with opposite colours facing each other: 1 with 3
// and 2 with 4. At a two-player table the other two seats stay empty.
TEST_F(OnlineMatchTest, RoomInfoFillsTheSeatsThatHaveEachColour) {
  seatAtNewTable();
  // The entries write the colour once as the text "3" and once as the number 1; both forms are
  // read.
  recv(kRoomInfo);
  // The local player's colour arranges the seats and goes to the server.
  EXPECT_EQ(sent(), std::vector<std::string>{R"({"TAG":"COLOR_SELECTION","COLOR":"3"})"});
  // Asha's 3 takes seat 0, the local one, which puts colour 1 at seat 1.
  EXPECT_EQ(seat(0).color, 3);
  EXPECT_EQ(seat(1).color, 1);
  EXPECT_EQ(seat(0).playerID, "17");
  // The name came as "asha"; the seat shows it with a capital.
  EXPECT_EQ(seat(0).username, "Asha");
  // "AVTAR-3" is turned into the picture name "Avatar/3".
  EXPECT_EQ(seat(0).userPic->img().picture, "Avatar/3");
  EXPECT_EQ(seat(1).playerID, "23");
  EXPECT_EQ(seat(1).username, "Ravi");
  // No "PIC" reads as "1": the first of the avatars chosen at sign-up by number.
  EXPECT_EQ(seat(1).userPic->img().picture, "Avtar/1");
  EXPECT_FALSE(seat(2).isActive);
  EXPECT_FALSE(seat(3).isActive);
  // One-on-one: the last used colour's pair stays open; used colours are labelled and locked.
  auto button = [&](const char* name) { return &node(name); };
  EXPECT_EQ(button("RED")->find("Text")->textValue(), "Ravi");
  EXPECT_FALSE(button("RED")->btn().interactable);
  EXPECT_EQ(button("YELLOW")->find("Text")->textValue(), "Asha");
  EXPECT_TRUE(button("YELLOW")->btn().interactable) << "Red's pair, opened by the last entry";
  // Full opacity marks an open button and half opacity a closed one, in step with interactable.
  EXPECT_FLOAT_EQ(button("YELLOW")->img().color.a, 1);
  for (const char* n : {"GREEN", "BLUE"}) {
    EXPECT_FALSE(button(n)->btn().interactable) << n;
    EXPECT_FLOAT_EQ(button(n)->img().color.a, 0.5f) << n;
  }

  // The same colours again send nothing; a new colour for the local player
  // turns the seats and is sent.
  recv(kRoomInfo);
  EXPECT_TRUE(sent().empty());
  // With Green (2) at the local seat, the seat across changes from 1 to 4.
  recv(R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"2","DISPLAY_NAME":"asha","PLAYER_ID":"17"}]})");
  EXPECT_EQ(sent(), std::vector<std::string>{R"({"TAG":"COLOR_SELECTION","COLOR":"2"})"});
  EXPECT_EQ(seat(0).color, 2);
  EXPECT_EQ(seat(1).color, 4);
}

// The text counts the entries of ROOM_INFO, not the colours chosen, against the stored limit of
// two players.
TEST_F(OnlineMatchTest, APublicTableThatWaitsShowsHowManyOfItsSeatsAreTaken) {
  seatAtNewTable();
  EXPECT_FALSE(shown("LoadingText")) << "no seat is known yet";
  recv(
      R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"-1","DISPLAY_NAME":"asha","PLAYER_ID":"17"}]})");
  ASSERT_TRUE(shown("LoadingText")) << "shown while the colour is still to be chosen";
  EXPECT_EQ(node("LoadingText").textValue(), "Waiting for players: 1 of 2 seated");
  // Choosing a colour seats nobody new, so the count stays at 1.
  ASSERT_FALSE(engine().click(node("GREEN")));
  host->frames(1);
  ASSERT_TRUE(shown("LoadingText"));
  EXPECT_EQ(node("LoadingText").textValue(), "Waiting for players: 1 of 2 seated");
  // A second player sits down: the count follows the server's seats.
  recv(R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"2","DISPLAY_NAME":"asha","PLAYER_ID":"17"},)"
       R"({"COLOR":"-1","DISPLAY_NAME":"Bot 1","PLAYER_ID":"40"}]})");
  // The second entry still has colour -1 and is counted all the same.
  EXPECT_EQ(node("LoadingText").textValue(), "Waiting for players: 2 of 2 seated");
  recv(R"({"TAG":"START_DEAL"})");
  EXPECT_FALSE(shown("LoadingText"));
  EXPECT_TRUE(errors().empty());
  // Before the server names anyone, and a room over its seats.
  EXPECT_EQ(LudoController::waitingText(0, 4), "Waiting for players...");
  // When more are seated than the limit allows, the total is raised to match: 3 players for 2
  // seats read "3 of 3", not "3 of 2".
  EXPECT_EQ(LudoController::waitingText(3, 2), "Waiting for players: 3 of 3 seated");
}

// None of the three entries is the local player, so the colour is assigned by hand first to fix
// which seat faces which.
TEST_F(OnlineMatchTest, AnEntryWithoutAColourOrWithAnUnsafeAvatarFillsNothingUnsafe) {
  seatAtNewTable();
  ColorSelection::colorAssign(RED);
  recv(R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"-1","DISPLAY_NAME":"x","PLAYER_ID":"40"},)"
       R"({"COLOR":"0","DISPLAY_NAME":"y","PLAYER_ID":"41"},)"
       R"({"COLOR":"3","DISPLAY_NAME":"z","PIC":"AVTAR-../../secret","PLAYER_ID":"42"}]})");
  // Colours -1 and 0 have no seat, so those entries fill nothing.
  for (int i : {0, 2, 3}) EXPECT_FALSE(seat(i).isActive) << i;
  EXPECT_EQ(node("RED").find("Text")->textValue(), "") << "a negative colour marks nothing";
  ASSERT_TRUE(seat(1).isActive);  // Yellow sits opposite Red
  // The third entry is still seated; just its picture name is refused, because it is not a plain
  // avatar number.
  EXPECT_EQ(seat(1).userPic->img().picture, "Avatar/1") << "the layout's picture stays";
  EXPECT_TRUE(errors().empty());
}

// One long match in which later steps build on earlier ones. The client shows what the messages
// say and sends a choice, then waits: it does not move its token until MOVE_GOTI arrives.
TEST_F(OnlineMatchTest, TheServersTurnDrivesTheDiceTheTokensAndTheResult) {
  seated();
  Turns turns;
  // The hub is shared by the whole program, so this is paired with the remove below. The checks in
  // between are EXPECTs; an ASSERT there could leave the test with the hub still pointing at a
  // dead local.
  LudoDelegate::onTurnChange.add<&Turns::on>(&turns);
  recv(R"({"TAG":"START_DEAL"})");
  EXPECT_TRUE(LudoController::isGameStart);
  EXPECT_FALSE(shown("ColorSelectionPanel"));

  recv(R"({"TAG":"TURN","PLAYER":"23"})");
  EXPECT_TRUE(seat(1).dice->node().activeSelf());
  EXPECT_FALSE(seat(0).dice->node().activeSelf());
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"23","VALUE":"2"})");
  EXPECT_FALSE(seat(1).dice->enable) << "only the local die is tappable";
  recv(R"({"TAG":"DICE_ROLL_DONE","PLAYER":"23","VALUE":"2"})");
  EXPECT_TRUE(seat(1).dice->isRotation) << "another player's spin is played";
  // Long enough for the spin to end and show the face for 2.
  host->advance(0.6);
  EXPECT_EQ(seat(1).dice->node().img().picture, "Dices/dice_2");

  recv(R"({"TAG":"TURN","PLAYER":"99"})");  // nobody's seat: every die hidden
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(seat(i).dice->node().activeSelf()) << i;
  // The unknown id is still announced on the hub, although no seat has it.
  EXPECT_EQ(turns.ids, (std::vector<std::string>{"23", "99"}));
  LudoDelegate::onTurnChange.remove<&Turns::on>(&turns);

  recv(R"({"TAG":"TURN","PLAYER":"17"})");
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"6"})");
  EXPECT_TRUE(seat(0).dice->enable);
  ASSERT_FALSE(engine().click(seat(0).dice->node()));
  host->advance(0.6);
  // Drops the die result from the click. The server's DICE_ROLL_DONE that follows is the echo of
  // that same roll.
  sent();
  recv(R"({"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"6"})");
  EXPECT_FALSE(seat(0).dice->isRotation) << "the local spin is not played twice";
  recv(R"({"TAG":"TOTAL_DICE","PLAYER":"17","VALUE":[6,"5",null]})");
  // The number 6 and the text "5" both become text, and null becomes an empty value rather than an
  // error.
  EXPECT_EQ(seat(0).TurnValue, (TurnValues{"6", "5", ""}));
  recv(R"({"TAG":"TOTAL_DICE","PLAYER":"17","VALUE":[6,5]})");
  host->frames(1);
  // A new list replaces the old one: two values, not the three before plus two.
  EXPECT_EQ(seat(0).dicePanel->childCount(), 2u);

  // Two values for a token on the board: the player picks one on the panel.
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"1","LAST_POSITION":"-1","TO_POSITION":"0"})");
  // Time for the single step from -1 to 0.
  host->advance(0.3);
  GotiScript& mine = goti(0, 1);
  EXPECT_EQ(mine.currentPosition, 0);
  EXPECT_FALSE(mine.isLock);
  // The position counts along the token's own path, while CellNumber is the board cell that this
  // position falls on.
  EXPECT_EQ(mine.CellNumber, cellForPosition(mine.path(), 0));
  recv(R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"1","STEPS":["6","5"]})");
  EXPECT_TRUE(mine.Enable);
  ASSERT_FALSE(engine().tap(mine.node()));
  auto& panel = *node("@NumberSelectionPanel").getComponent<NumberSelectionPanel>();
  ASSERT_TRUE(panel.isOpen());
  // Button 1 is the second value, so the message carries "5" and not the first value, "6".
  ASSERT_FALSE(engine().click(*panel.Button[1]));
  EXPECT_EQ(one(), R"({"TAG":"SELECT_GOTI","POSITION":"1","STEPS":"5","PLAYER":"17"})");
  EXPECT_FALSE(mine.Enable) << "a handled choice ends the highlights";
  EXPECT_EQ(mine.currentPosition, 0) << "the token waits for the server's move";

  // The move, a cut of ravi's token and a token home.
  GotiScript& theirs = goti(1, 2);
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"23","INDEX":"2","LAST_POSITION":"-1","TO_POSITION":"3"})");
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"1","LAST_POSITION":"0","TO_POSITION":"5"})");
  // Both walks run side by side. The longer one, five steps from 0 to 5, has to fit into this
  // time.
  host->advance(1.2);
  EXPECT_EQ(mine.currentPosition, 5);
  EXPECT_EQ(theirs.currentPosition, 3);
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"23","INDEX":"2","LAST_POSITION":"3","TO_POSITION":"-1"})");
  // A token sent back to its base is there right after the message's frame, with no walk to wait
  // for. It is locked again and on no cell, hence -1.
  EXPECT_EQ(theirs.currentPosition, GotiScript::INITIATE);
  EXPECT_TRUE(theirs.isLock);
  EXPECT_EQ(theirs.CellNumber, -1);
  // The token stands at 5, far from the end at 56, and is still marked as won: the server's
  // message decides, not the position.
  recv(R"({"TAG":"GOTI_WIN","PLAYER":"17","INDEX":"1"})");
  EXPECT_TRUE(mine.isWin);
  EXPECT_TRUE(shown("GotiWin"));
  host->advance(2.05);
  EXPECT_FALSE(shown("GotiWin"));

  // The result shows the PLAYER text, not the local name, and stills the board.
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"3"})");
  recv(R"({"TAG":"WINNER_PLAYER","PLAYER":"Champion","PLAYER_ID":"17","VALUE":""})");
  EXPECT_TRUE(shown("Canvas/GameManager/WinnerPanel"));
  EXPECT_EQ(node("Canvas/GameManager/WinnerPanel/PlayerName/Text").textValue(), "Champion");
  EXPECT_FALSE(seat(0).dice->enable);
  EXPECT_FALSE(shown("Canvas/GameManager/LossPanel"));
  // The empty VALUE in the result is accepted without an error.
  EXPECT_TRUE(errors().empty());
}

// Three moves arrive a frame apart, while the first walk is still under way. They must be walked
// in order and none lost.
TEST_F(OnlineMatchTest, AMoveThatArrivesDuringAWalkIsWalkedAfterIt) {
  seated();
  GotiScript& g = goti(0, 2);
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"2","LAST_POSITION":"-1","TO_POSITION":"0"})");
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"2","LAST_POSITION":"0","TO_POSITION":"6"})");
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"2","LAST_POSITION":"6","TO_POSITION":"8"})");
  EXPECT_TRUE(g.isMoving);
  // isMoving has to stay set from one waiting walk to the next. If it dropped in between, this
  // wait would end early with the token at 0 or 6 instead of 8.
  EXPECT_TRUE(runUntil([&] { return !g.isMoving; }, 5));
  EXPECT_EQ(g.currentPosition, 8);
  EXPECT_EQ(g.CellNumber, cellForPosition(g.path(), 8));
}

// Each message is tried with another player's id and with the local one, since the screen must
// react to the second alone. The fields differ: a result names its winner in PLAYER_ID, a loss its
// loser in VALUE.
TEST_F(OnlineMatchTest, ResultsAndLeavingFollowWhomTheyName) {
  seated();
  recv(R"({"TAG":"WINNER_PLAYER","PLAYER":"Ravi","PLAYER_ID":"23","VALUE":"200"})");
  EXPECT_TRUE(shown("Canvas/GameManager/LossPanel"));
  EXPECT_FALSE(shown("Canvas/GameManager/WinnerPanel"));
  // Hidden by hand, so that the next check sees whether the message itself opens it.
  node("Canvas/GameManager/LossPanel").setActive(false);
  recv(R"({"TAG":"LOSS_GAME","PLAYER":"","VALUE":"23"})");
  EXPECT_FALSE(shown("Canvas/GameManager/LossPanel"));
  recv(R"({"TAG":"LOSS_GAME","PLAYER":"","VALUE":"17"})");
  EXPECT_TRUE(shown("Canvas/GameManager/LossPanel"));

  // The room refused the seat for its price: the panel, whose back leads to
  // the lobby, also when the stored balance is stale and says enough.
  for (const char* coin : {"499", "500", "9000", "not a number"}) {
    // 499 is below the price of 500, 500 meets it, 9000 is above it and the last is no number. The
    // panel opens for all four, so the stored balance has no say.
    prefs().setString("coin", coin);
    node("CoinNotEnough").setActive(false);
    recv(R"({"TAG":"ROOM_PRICE","PLAYER_ID":"17","VALUE":"500"})");
    EXPECT_TRUE(shown("CoinNotEnough")) << coin;
  }
  node("CoinNotEnough").setActive(false);
  recv(R"({"TAG":"ROOM_PRICE","PLAYER_ID":"23","VALUE":"5000"})");
  EXPECT_FALSE(shown("CoinNotEnough"));

  // Another player's removal leaves the local one on the match screen.
  recv(R"({"TAG":"REMOVE_PLAYER","PLAYER":"23"})");
  EXPECT_EQ(engine().sceneName(), "GameScene");
  recv(R"({"TAG":"START_DEAL"})");
  recv(R"({"TAG":"REMOVE_PLAYER","PLAYER":"17"})");
  EXPECT_EQ(engine().sceneName(), "GameScene") << "removal after the start is ignored";
  // Clears the earlier calls, so that the list after leaving must be a single "disconnect".
  calls();
  recv(R"({"TAG":"LEAVE_TABLE","PLAYER":"17"})");
  EXPECT_EQ(engine().sceneName(), "LobiScene");
  EXPECT_EQ(calls(), std::vector<std::string>{"disconnect"});
}

// The counterpart of the ignored removal above: the same message, with no START_DEAL before it.
TEST_F(OnlineMatchTest, RemovalBeforeTheStartReturnsToTheLobby) {
  seated();
  recv(R"({"TAG":"REMOVE_PLAYER","PLAYER":"17"})");
  EXPECT_EQ(engine().sceneName(), "LobiScene");
}

TEST_F(OnlineMatchTest, ChatEmojiAndTheTurnTimerShowWhatTheServerSays) {
  seated();
  recv(R"({"TAG":"MESSAGE","PLAYER":"23","VALUE":"Well Played"})");
  EXPECT_TRUE(seat(1).messagePanel->activeSelf());
  EXPECT_EQ(seat(1).messagePanel->find("Text")->textValue(), "Well Played");
  recv(R"({"TAG":"SMILEY","PLAYER":"17","VALUE":"Emoji/E_46"})");
  EXPECT_EQ(seat(0).smileyPanel->img().picture, "Emoji/E_46");
  // Slightly over two seconds, which covers both the text and the emoji although they started a
  // frame apart.
  host->advance(2.05);
  EXPECT_FALSE(seat(1).messagePanel->activeSelf());
  EXPECT_FALSE(seat(0).smileyPanel->activeSelf());

  recv(R"({"TAG":"TIMER","VALUE":"3"})");
  EXPECT_TRUE(shown("Canvas/GameManager/Time"));
  // Read a frame after the message, before the first second is counted down.
  EXPECT_EQ(node("Canvas/GameManager/Time").getComponent<TimerScript>()->counter, 3);
  recv(R"({"TAG":"STOP_TIMER"})");
  EXPECT_FALSE(shown("Canvas/GameManager/Time"));
}

TEST_F(OnlineMatchTest, PlayersSpeakOnlyTheirOwnChatNeverForTheGame) {
  seated();
  // The first argument names who sent the message. The fixture's recv() passes an empty sender,
  // which stands for the room itself.
  auto fromPlayer = [&](const std::string& sender, const std::string& json) {
    room().receive(sender, json);
    host->frames(1);
  };
  // A seated opponent and the local player may not move tokens or end the match.
  fromPlayer("23", R"({"TAG":"MOVE_GOTI","PLAYER":"23","INDEX":"1","LAST_POSITION":"-1",)"
                   R"("TO_POSITION":"0"})");
  fromPlayer("17", R"({"TAG":"WINNER_PLAYER","PLAYER":"asha","PLAYER_ID":"17","VALUE":"0"})");
  EXPECT_EQ(goti(1, 1).currentPosition, GotiScript::INITIATE);
  EXPECT_FALSE(shown("Canvas/GameManager/WinnerPanel"));
  // Nor put words in another's mouth.
  fromPlayer("23", R"({"TAG":"MESSAGE","PLAYER":"17","VALUE":"I give up"})");
  EXPECT_FALSE(seat(0).messagePanel->activeSelf());
  // The same sender with its own id gets through. This shows that the refusal above was about the
  // name and not about chat from players in general.
  fromPlayer("23", R"({"TAG":"MESSAGE","PLAYER":"23","VALUE":"Well Played"})");
  EXPECT_TRUE(seat(1).messagePanel->activeSelf());
  // The room's own messages still play.
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"23","INDEX":"1","LAST_POSITION":"-1","TO_POSITION":"0"})");
  // The move refused above is now played, so its text was valid and the sender made the
  // difference.
  EXPECT_TRUE(runUntil([&] { return goti(1, 1).currentPosition == 0; }, 5));
}

// Leaving usually sends LEAVE_GAME and waits for an answer. Without a connection no answer could
// come, so the screen changes at once and to a different lobby.
TEST_F(OnlineMatchTest, LeavingWithoutAConnectionGoesToTheMainLobbySilently) {
  seated();
  recv(R"({"TAG":"START_DEAL"})");
  // An answer other than 0 to "connect", after the seat was taken, tells the client that it is no
  // longer connected.
  answer("connect", 9);
  ASSERT_FALSE(engine().click(node("BackButton")));
  ASSERT_FALSE(engine().click(node("Canvas/QuitGamePanel/Yes")));
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "MainLobby");
  EXPECT_TRUE(sent().empty());
}

TEST_F(OnlineMatchTest, AutoplayPlaysTheLocalSeatThroughTheServer) {
  seated();
  recv(R"({"TAG":"START_DEAL"})");
  // A program-wide switch; the fixture's TearDown turns it off again for the next test.
  LudoAutoplay::on = true;
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"23","VALUE":"5"})");
  host->advance(1);
  EXPECT_TRUE(sent().empty()) << "another player's die is left alone";
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"6"})");
  // Covers the automatic click and the spin, after which the result goes out.
  host->advance(1);
  EXPECT_EQ(one(), R"({"TAG":"DICE_ROLL_DONE","PLAYER":"17","VALUE":"6"})");
  recv(R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"2","STEPS":[6]})");
  // One step is on offer, so the token is chosen without the number panel.
  host->frames(2);
  EXPECT_EQ(one(), R"({"TAG":"SELECT_GOTI","POSITION":"2","STEPS":"6","PLAYER":"17"})");
  recv(R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"2","LAST_POSITION":"-1","TO_POSITION":"0"})");
  recv(R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"2","STEPS":[6,3]})");
  host->frames(3);  // the token asks for a value; the first one shown is taken
  EXPECT_EQ(one(), R"({"TAG":"SELECT_GOTI","POSITION":"2","STEPS":"6","PLAYER":"17"})");
  host->advance(1);
  // Autoplay reacts to server messages; a second without one must not produce a further choice.
  EXPECT_TRUE(sent().empty()) << "nothing more without the server";
}

// ---- bad input ----------------------------------------------------------------------------

// Every bad message is logged (or, for one naming nobody, ignored) and the
// rest of it dropped; what came before stays and the screen plays on.
TEST_F(OnlineMatchTest, BadMessagesAreLoggedAndDroppedWithoutHarm) {
  seated();
  // A well-formed message whose list holds 100000 valid values, so its length is the sole reason
  // to refuse it.
  std::string huge = R"({"TAG":"TOTAL_DICE","PLAYER":"17","VALUE":[)";
  for (int i = 0; i < 100000; ++i) huge += i ? ",6" : "6";
  huge += "]}";
  // The same idea for seats: 1000 entries, each of them acceptable alone.
  std::string manyEntries = R"({"TAG":"ROOM_INFO","ROOM_DATA":[)";
  for (int i = 0; i < 1000; ++i)
    manyEntries += std::string(i ? "," : "") + R"({"COLOR":"1","PLAYER_ID":"23"})";
  manyEntries += "]}";
  // Many cases sit just outside a range: tokens 0 and 5 around 1 to 4, positions -2 and 57 around
  // -1 to 56, emoji 47 after 46. 4294967302 is 2^32 + 6, so cut down to 32 bits it would pass for
  // a die value of 6.
  const struct {
    const char* what;
    std::string text;
    // False for the unknown tag and for the two messages whose id matches nobody; these are
    // skipped without a log entry.
    bool logged;
  } cases[] = {
      {"not JSON", "TAG=TURN", true},
      {"not an object", R"(["TURN"])", true},
      {"no tag", R"({"PLAYER":"17"})", true},
      {"unknown tag", R"({"TAG":"DANCE","PLAYER":"17"})", false},
      {"missing key", R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"1","LAST_POSITION":"-1"})",
       true},
      {"bad integer", R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"six"})", true},
      {"integer with rest", R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"6x"})", true},
      {"integer too large", R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"4294967302"})", true},
      {"nobody's id",
       R"({"TAG":"MOVE_GOTI","PLAYER":"99","INDEX":"1","LAST_POSITION":"-1","TO_POSITION":"5"})",
       false},
      {"empty id",
       R"({"TAG":"MOVE_GOTI","PLAYER":"","INDEX":"1","LAST_POSITION":"-1","TO_POSITION":"5"})",
       false},
      {"token 0",
       R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"0","LAST_POSITION":"-1","TO_POSITION":"5"})",
       true},
      {"token 5", R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"5","STEPS":[6]})", true},
      {"position 57",
       R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"1","LAST_POSITION":"-1","TO_POSITION":"57"})",
       true},
      {"position -2",
       R"({"TAG":"MOVE_GOTI","PLAYER":"17","INDEX":"1","LAST_POSITION":"-1","TO_POSITION":"-2"})",
       true},
      {"steps not numbers", R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"1","STEPS":["x"]})",
       true},
      {"steps not an array", R"({"TAG":"READY_GOTI","PLAYER":"17","INDEX":"1","STEPS":"6"})", true},
      {"huge value list", huge, true},
      {"huge room", manyEntries, true},
      {"unknown emoji", R"({"TAG":"SMILEY","PLAYER":"17","VALUE":"../../secret"})", true},
      {"emoji 47", R"({"TAG":"SMILEY","PLAYER":"17","VALUE":"Emoji/E_47"})", true},
      {"room data not an array", R"({"TAG":"ROOM_INFO","ROOM_DATA":{"COLOR":"1"}})", true},
      {"negative timer", R"({"TAG":"TIMER","VALUE":"-2147483648"})", true},
  };
  // The cases share one scene that is not reset, so harm done by one would also show in those
  // after it.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    recv(c.text);
    // Gives a walk, spin or timer started by mistake time to show itself before the state is
    // checked.
    host->advance(0.5);
    // Reading the errors clears them, so each case is judged by its own.
    EXPECT_EQ(!errors().empty(), c.logged);
    // Seats 0 and 1 are the filled ones at this table.
    for (int s = 0; s < 2; ++s)
      for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(goti(s, t).currentPosition, GotiScript::INITIATE);
        EXPECT_FALSE(goti(s, t).Enable);
      }
    EXPECT_TRUE(seat(0).TurnValue.empty());
    EXPECT_FALSE(seat(0).dice->enable);
    EXPECT_FALSE(seat(0).smileyPanel->activeSelf());
    EXPECT_EQ(seat(1).playerID, "23");
    EXPECT_FALSE(shown("Canvas/GameManager/Time"));
    EXPECT_TRUE(sent().empty());
  }
  // Effects before the fault stay: the first entry fills its seat, the bad colour ends the rest.
  recv(R"({"TAG":"ROOM_INFO","ROOM_DATA":[{"COLOR":"1","DISPLAY_NAME":"meera","PLAYER_ID":"24"},)"
       R"({"COLOR":"red","PLAYER_ID":"25"},{"COLOR":"4","PLAYER_ID":"26"}]})");
  // Meera takes Red's seat from ravi before the colour "red" stops the reading, and the valid
  // entry after it is not reached.
  EXPECT_EQ(seat(1).playerID, "24");
  EXPECT_FALSE(seat(2).isActive);
  EXPECT_FALSE(errors().empty());
  // And the screen plays on.
  recv(R"({"TAG":"DICE_ROLL","PLAYER":"17","VALUE":"2"})");
  // A valid roll still arms the local die after everything above.
  EXPECT_TRUE(seat(0).dice->enable);
}

}  // namespace
}  // namespace zv::ludo::test
