#pragma once
// Two small panels of the Ludo lobby: the quit confirmation and the player's
// profile (name, mobile number and balance, filled each time it is shown).
#include "platform/component.h"

namespace zv::ludo {

class QuitApplication : public Component {
  ZV_COMPONENT(QuitApplication)
 public:
  void yesAction();  // quits the application
  void noAction();   // hides the confirmation
};

class GameProfile : public Component {
  ZV_COMPONENT(GameProfile)
 public:
  Node* Name = nullptr;
  Node* Mobile = nullptr;
  Node* Coin = nullptr;
  Node* Pic = nullptr;

  void fields(Fields& f) override;
  void onEnable() override;
  void CloseAction();
};

}  // namespace zv::ludo
