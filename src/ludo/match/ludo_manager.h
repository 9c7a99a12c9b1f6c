#pragma once
// LudoManager: holds the four seats and applies what happens to them. In the
// practice match ("GAME_TYPE" 3) it also draws the dice and runs the turn loop
// against the computer. It owns the board operations that need every seat:
// the stack layout of shared cells, safe cells and cut detection.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ludo/match/board.h"
#include "ludo/match/seat.h"
#include "platform/component.h"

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
  void onEnable() override;
  void onDisable() override;
  void subscribe(bool on);  // the hub handlers, on while enabled

  // Lookups over entries 0-3.
  BasePlayer* getPlayerByID(const std::string& id) const;
  BasePlayer* getPlayerByColor(int color) const;
  int getNumberofActivePlayer() const;
  // Display names from the room: the first character upper-cased, the rest kept.
  static std::string UppercaseFirst(const std::string& text);

  // Board operations.
  void onRefreshCell();
  static bool checkSafePlace(int cell);
  // Sends back at most one lone opposing token sharing a cell with the
  // current seat's tokens; whether it did.
  bool checkForGotiCut();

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

  bool practice() const;

 private:
  Routine playWithComputer();
  BasePlayer* current() const;
  void cacheCells();

  std::vector<Node*> cells_;  // index = cell number
  bool choiceMoved_ = false;  // the human's last choice started a walk
};

// Back control of the not-enough-coins panel: returns to the Ludo lobby.
class CoinValidation : public Component {
  ZV_COMPONENT(CoinValidation)
 public:
  void backAction();
};

}  // namespace zv::ludo
