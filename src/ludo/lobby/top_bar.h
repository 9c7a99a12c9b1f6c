#pragma once
// The Ludo top bar: avatar, name and live balance. The balance is refreshed
// from the Ludo backend each time the bar is shown and when the application
// is paused or regains focus; a refused refresh signs the player out.
//
// Avatar: "" shows the default picture; "AVTAR-n" and a plain number n show
// "Avtar/n"; anything else is an address, downloaded and shown by address.
#include "platform/component.h"

namespace zv::ludo {

class TopBar : public Component {
  ZV_COMPONENT(TopBar)
 public:
  Node* Pic = nullptr;
  Node* Name = nullptr;
  Node* Coin = nullptr;
  Node* ClosePanel = nullptr;
  Node* MenuPanel = nullptr;

  void fields(Fields& f) override;
  void start() override;
  void onEnable() override;

  void UpdateUserCoin();  // "USER_INFO"
  void MenuBarAction();   // shows the side menu
  void OnApplicationPause();
  void OnApplicationFocus();
  void setAvatar();
};

}  // namespace zv::ludo
