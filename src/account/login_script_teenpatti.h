#pragma once
// The login screen ("LogIn"): mobile number and password, the remember
// switch, and the way to the sign-up screen. The back key (tested on fixed
// ticks) opens "Splash", which routes again.
#include "platform/component.h"

namespace zv::account {

class LoginScriptTeenpatti : public Component {
  ZV_COMPONENT(LoginScriptTeenpatti)
 public:
  Node* email = nullptr;           // the login id field: the mobile number
  Node* password = nullptr;        // masked
  Node* loading = nullptr;         // spinner, shown while a login is on its way
  Node* rememberSwitch = nullptr;  // shows the remember switch's state
  bool RememberpasswordSelected = false;
  Node* PopUpContainer = nullptr;  // the message panel, created at start

  void fields(Fields& f) override;
  void start() override;
  void fixedUpdate() override;
  bool idle() const override { return true; }  // answers the back key only

  void login();             // validates, then sends "LOGIN"
  void createAccount();     // opens "Create"
  void rememberPassword();  // flips the remember switch

 private:
  void showSpinner(bool on);
  void drawSwitch();
};

}  // namespace zv::account
