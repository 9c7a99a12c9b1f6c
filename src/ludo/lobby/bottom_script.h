#pragma once
// The Ludo bottom bar: logout, invite, settings and redeem.
#include "platform/component.h"

namespace zv::ludo {

class BottomScript : public Component {
  ZV_COMPONENT(BottomScript)
 public:
  Node* peoplepanel = nullptr;
  Node* redeempanel = nullptr;
  Node* Settingpanel = nullptr;  // carries SettingPanelScript
  Node* loading = nullptr;

  void fields(Fields& f) override;
  void start() override;
  void update() override;
  bool idle() const override;  // while the loading icon is hidden

  void LogoutAction();  // signs out and loads "firstScene"
  void PeopleAction();  // shares an invitation
  void SettingAction();
  void RedeemCashAction();
};

}  // namespace zv::ludo
