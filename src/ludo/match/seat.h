#pragma once
// A seat of the Ludo table (BasePlayer) and its die (DiceScript).
//
// A seat shows its player's name and picture, owns its four tokens and its
// die, keeps the die values collected in the current turn, colours its home
// area, shows chat lines and emoji, and carries out the moves it is ordered.
#include <string>
#include <vector>

#include "ludo/match/board.h"
#include "ludo/match/ludo_delegate.h"
#include "platform/component.h"

namespace zv::ludo {

class DiceScript : public Component {
  ZV_COMPONENT(DiceScript)
 public:
  static constexpr double kSpinSeconds = 0.5;

  bool isRotation = false;    // spinning
  int number = 0;             // face to show when the spin ends
  std::string currentPlayer;  // player id the roll belongs to
  bool enable = false;        // accepts a tap

  void fields(Fields& f) override;
  void fixedUpdate() override;
  bool idle() const override { return !isRotation; }
  // Bound to the die's button: plays the local roll and reports it.
  void clickOnDice();
  // Plays another seat's roll of v (no DiceRollDone).
  void onDiceRollStart(const std::string& playerId, int v);

 private:
  void showFace(int v);
};

class BasePlayer : public Component {
  ZV_COMPONENT(BasePlayer)
 public:
  std::string playerTag;
  std::string playerID;
  std::string username;
  Node* playerName = nullptr;
  bool isActive = false;
  bool isComputer = false;
  int color = 0;
  Color currentColor;
  TurnValues TurnValue;
  std::vector<GotiScript*> goti;
  std::vector<Node*> boxs;
  DiceScript* dice = nullptr;
  Node* dicePanel = nullptr;
  Node* diceSample = nullptr;
  Node* userPic = nullptr;
  Node* Mask = nullptr;
  Node* Ring = nullptr;
  Node* NameBar = nullptr;
  Node* TurnIndicator = nullptr;
  Node* messagePanel = nullptr;
  Node* smileyPanel = nullptr;

  void fields(Fields& f) override;
  void awake() override;

  // Fills the seat.
  void setPlayer(const std::string& name, const std::string& id, bool computer,
                 const std::string& picture);
  // The seat must roll: loads the die with v; tappable only if enable and human.
  void playerTurn(int v, bool enable);
  // Plays another seat's roll of v.
  void startDiceAnimation(int v);
  void setNewTurnValue(const TurnValues& values);
  void addNumberInTurn(int v);  // refreshes the dice panel only
  bool removeNumber(int v);     // removes the first v; the dice panel follows
  void resetTurnNumber();
  int totalTurnNumber() const;
  void TurnAnimation();
  void stopTurnAnimation();
  void UpdateDicePanel();
  // Highlights every token that can use TurnValue; whether any can.
  bool isGotiReadyForMove();
  // Applies the local player's choice offline; whether a token was moved. A
  // value taken off the list leaves the dice panel too.
  bool moveGotibySelection(int v, int index);
  void MoveGoti(int index, int from, int to);
  void WinGoti(int index);
  void readyGoti(int index, const TurnValues& values);
  bool checkWinner() const;
  // The computer's move rule for value v; whether a token was moved.
  bool MoveGotiByAI(int v);
  // The token that rule moves with v (opened or walked), or null.
  GotiScript* gotiForAI(int v) const;
  void showMessage(const std::string& text);
  void showSmiley(const std::string& name);

  GotiScript* gotiByIndex(int index) const;

  // Hub handlers.
  void onSelectColorDone(Color c, const std::string& tag, int number);
  void onStartGame();
  void onDiceTap(const std::string& playerId);

 private:
  void createTokens();
};

// Hide the dice decorations of the red and yellow home areas at screen start.
class redPanelScript : public Component {
  ZV_COMPONENT(redPanelScript)
 public:
  void start() override;
};
class yellowPanelScript : public Component {
  ZV_COMPONENT(yellowPanelScript)
 public:
  void start() override;
};

}  // namespace zv::ludo
