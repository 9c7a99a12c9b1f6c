#pragma once
// The Ludo side menu. Its entries close the menu; what each then opens is
// bound beside it in the layout (a page, a panel, a scene).
#include "platform/component.h"

namespace zv::ludo {

class MenuBarScript : public Component {
  ZV_COMPONENT(MenuBarScript)
 public:
  Node* ClosePanel = nullptr;
  Node* ChangPasswordBtn = nullptr;  // hidden for players signed in by a social account
  Node* logoutPopUp = nullptr;

  void fields(Fields& f) override;
  void start() override;

  void MyAccountAction();
  void RedeemCoinAction();
  void TransactionAction();
  void WinAction();
  void TermConditionAction();
  void privacyPolicyAction();
  void AboutUsAction();
  void ReferfrndsAction();  // loads "ShareApp"
  void ChangePasswordAction();
  void ComplaintAction();  // loads "ComplaintScene"
  void LogoutAction();     // shows the logout confirmation
  void HidePanel();

 private:
  void hideMenu();
};

}  // namespace zv::ludo
