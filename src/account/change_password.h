#pragma once
// The password panel (inside the main lobby's settings and the Ludo lobby's
// menu): a new password typed twice. The engine's text inputs take what the
// on-screen keyboard types directly, so the panel keeps no keyboard of its own.
#include "platform/component.h"

namespace zv::account {

class ChangePassword : public Component {
  ZV_COMPONENT(ChangePassword)
 public:
  Node* password = nullptr;      // masked
  Node* Confpassword = nullptr;  // masked
  Node* loading = nullptr;

  void fields(Fields& f) override;
  void onEnable() override;  // empties both fields each time it is shown
  void start() override;

  void showPassword();  // masks both fields, or shows both as plain text
  void send();          // validates, then sends "NEW_PASSWORD"
  void close();

 private:
  void showSpinner(bool on);
};

}  // namespace zv::account
