#pragma once
// Colour selection and match start (LudoController, ColorSelection), and the
// leave-match confirmation of the match screen (QuitGameScript).
//
// The chosen colour always goes to the local seat "Player1" and the other three
// follow in ring order, so every player sees their own colour at the bottom.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/json_wire.h"

namespace zv::ludo {

class LudoController : public Component {
  ZV_COMPONENT(LudoController)
 public:
  // The match has started ("START_DEAL"); cleared when the match screen starts.
  static inline bool isGameStart = false;

  Node* colorSelectionPanel = nullptr;
  Node* winnerPanel = nullptr;
  Node* lossPanel = nullptr;
  Node* loading = nullptr;
  Node* privateInfo = nullptr;
  Node* messagePanel = nullptr;
  Node* smileyPanel = nullptr;
  Node* quitGamePanel = nullptr;
  Node* chatButton = nullptr;
  Node* smileyButton = nullptr;
  Node* Loader = nullptr;
  Node* LoadingText = nullptr;
  int myColor = 0;

  void fields(Fields& f) override;
  void awake() override;
  void start() override;
  void fixedUpdate() override;
  bool idle() const override;  // while the loader is hidden

  void onSelectColorDone(Color c, const std::string& tag, int number);
  void onReceivedServerMessage(const std::string& sender, const std::string& text);
  // Starts the match for the chosen colour (the Red arrangement when none was chosen).
  void StartGame();
  void showMessage();  // toggles the quick-chat panel
  void showSmiley();   // toggles the emoji panel
  // Bound to the screen's back button; the device back key is not watched here.
  void backAction();

  // The line LoadingText shows while the table waits: how many of its seats
  // ("USER_LIMIT") the last "ROOM_INFO" filled; before any, no count. A
  // public table shows it from its first "ROOM_INFO", before a colour is
  // chosen too; any table once its colour is sent.
  static std::string waitingText(int seated, int seats);

 private:
  // Whether roomInfo gave the local player a new colour, now on the seats.
  bool takeServerColor(const WireReader& roomInfo);
  void showWaiting();
  bool started_ = false;
  int seated_ = 0;  // players the last "ROOM_INFO" named
};

class ColorSelection : public Component {
  ZV_COMPONENT(ColorSelection)
 public:
  Color Red, Green, Yellow, Blue;
  std::vector<Node*> colorButton;  // "RED", "GREEN", "YELLOW", "BLUE"

  void fields(Fields& f) override;
  void awake() override;
  void start() override;

  // A colour button was pressed, by its name.
  void selectColor(const std::string& buttonName);
  // Raises SelectColorDone for "Player1".."Player4" in ring order from colour c.
  static void colorAssign(int c);
  static void defaultColor() { colorAssign(1); }

  void onColorUsed(const std::string& name, int c);
  void onReceivedServerMessage(const std::string& sender, const std::string& text);

 private:
  int assigned_ = 0;  // the local colour this panel last assigned
};

class QuitGameScript : public Component {
  ZV_COMPONENT(QuitGameScript)
 public:
  // Whether the online match still has its room connection (set by the room client).
  static inline bool socketConnected = false;
  Node* msgText = nullptr;
  void fields(Fields& f) override { f.field("msgText", msgText); }
  void start() override;
  void YesAction();
  void NoAction();
};

}  // namespace zv::ludo
