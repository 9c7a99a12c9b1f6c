#pragma once
// GameMenuTeenPattti: the in-table menu (stand up, leave). While it is shown
// the full-screen catcher behind it is shown too.
#include "platform/component.h"

namespace zv::teenpatti {

class GameMenuTeenPattti : public Component {
  ZV_COMPONENT(GameMenuTeenPattti)
 public:
  Node* Closepanel = nullptr;
  Node* QuitGamePanel = nullptr;
  void fields(Fields& f) override {
    f.field("Closepanel", Closepanel);
    f.field("QuitGamePanel", QuitGamePanel);
  }
  void onEnable() override;
  void StandUpMode();  // "STAND_UP", then the menu closes
  void MoveLobby();    // the leave confirmation
  void MoveMainLobby();

 private:
  void close();
};

}  // namespace zv::teenpatti
