#pragma once
// LudoManager: holds the four seats and applies what happens to them. In the
// practice match ("GAME_TYPE" 3) it also draws the dice and runs the turn loop
// against the computer. It owns the board operations that need every seat:
// the stack layout of shared cells, safe cells and cut detection.
//
// Online ("GAME_TYPE" 1 or 2) the room server drives the match: every room
// message reaches onReceivedServerMessage, which applies it to the seats and
// panels (ludo_manager_online.cpp), and the local die result and token choice
// go back to the server.
//
// The practice loop is a routine made of nested steps, each a routine of its
// own awaited by the one above: the match (seat after seat, the result), a
// turn (rolls until no extra roll is earned), a roll (the die, then what it
// allows), the computer's moves and the human's choices. A result ends the
// match: the loop stops, every die is disabled and every highlight goes off.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ludo/match/board.h"
#include "ludo/match/seat.h"
#include "platform/component.h"

namespace zv {
class WireReader;
}

namespace zv::ludo {

class LudoManager : public Component {
  ZV_COMPONENT(LudoManager)
 public:
  static constexpr std::array<int, 8> safePlace = kSafePlace;

  std::vector<BasePlayer*> playerList;  // entry 0: "Player1", the local seat
  int currentPlayer = 0;
  bool responded = false;
  bool gotiAnimationComplete = false;
  bool reChance = false;
  Node* winAnimation = nullptr;
  Node* winnerPanel = nullptr;
  Node* lossPanel = nullptr;
  Node* timerPanel = nullptr;
  Node* CoinValidationPanel = nullptr;

  // Die draw of the practice match; tests may replace it. Default: 1-7 clamped to 6.
  std::function<int()> dieSource;

  void fields(Fields& f) override;
  void awake() override;
  void start() override;

  // Lookups over entries 0-3. No seat answers to an empty id.
  BasePlayer* getPlayerByID(const std::string& id) const;
  BasePlayer* getPlayerByColor(int color) const;
  int getNumberofActivePlayer() const;
  // Display names from the room: the first character upper-cased, the rest kept.
  static std::string UppercaseFirst(const std::string& text);

  // Board operations.
  void onRefreshCell();
  static bool checkSafePlace(int cell);
  // After mover's walk ended: sends back at most one lone opposing token on
  // the cell where it stands (none on a safe cell); whether it did. Only the
  // token that has just moved can cut.
  bool checkForGotiCut(const GotiScript& mover);

  // Turn display and results.
  void sendTurn(BasePlayer* seat);
  void winner(BasePlayer* seat);
  void winnerLastPlayer();
  int drawDie();

  // Hub handlers.
  void onDiceRollDone(const std::string& id, int value);
  void onNumberSelection(int value, const std::string& id, int index);
  void onGotiWin(int index, const std::string& id);
  void onGotiMovementComplete();
  void onLeaveGame();
  void onStartGame();
  // A room message: parsed, dispatched on "TAG" and applied. A message that
  // is not JSON, lacks a key or carries a bad value is logged and the rest of
  // it dropped; what it changed before that stays. Unknown tags are ignored.
  void onReceivedServerMessage(const std::string& sender, const std::string& text);

  bool practice() const;

 private:
  // How one roll of the practice loop ends.
  enum class RollEnd {
    Again,    // a six: roll again
    Forfeit,  // the human's third six: the turn is lost at once
    Play,     // the values are played (computer) or chosen (human)
    Pass      // nothing to play: the turn ends
  };
  Routine playWithComputer();
  Routine playTurn(BasePlayer& s, bool& forfeited);
  Routine roll(BasePlayer& s, RollEnd& end);
  Routine computerMoves(BasePlayer& s);
  Routine humanChoices(BasePlayer& s);
  void endMatch();
  // Shows the celebration and hides it 2 seconds later (if still shown).
  void flashWinAnimation();
  // Room message handlers, one per tag.
  void onRoomInfo(const WireReader& m);
  void onTurn(const WireReader& m);
  void onDiceRoll(const WireReader& m);
  void onServerDiceRollDone(const WireReader& m);
  void onTotalDice(const WireReader& m);
  void onReadyGoti(const WireReader& m);
  void onMoveGoti(const WireReader& m);
  void onServerGotiWin(const WireReader& m);
  void onChatLine(const WireReader& m);
  void onSmiley(const WireReader& m);
  void onTimer(const WireReader& m);
  void onStopTimer(const WireReader& m);
  void onStartDeal(const WireReader& m);
  void onRoomPrice(const WireReader& m);
  void onWinnerPlayer(const WireReader& m);
  void onLossGame(const WireReader& m);
  void onRemovePlayer(const WireReader& m);
  void onLeaveTable(const WireReader& m);
  // The local player's id ("ConnectionId").
  std::string localId() const;
  BasePlayer* current() const;
  void cacheCells();

  std::vector<Node*> cells_;  // index = cell number
  RoutineId loop_ = 0;        // the practice loop
  bool over_ = false;         // the practice match has its result
  bool choosing_ = false;     // the loop waits for the human's token choice
  bool choiceMoved_ = false;  // the human's last choice started a walk
  int chosen_ = 0;            // token number of that choice
};

// Back control of the not-enough-coins panel: returns to the Ludo lobby.
class CoinValidation : public Component {
  ZV_COMPONENT(CoinValidation)
 public:
  void backAction();
};

}  // namespace zv::ludo
