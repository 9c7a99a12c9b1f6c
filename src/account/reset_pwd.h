#pragma once
// The reset-password panel of the login screen: it tells the player how to
// get a new password; its back button hides it.
#include "platform/component.h"

namespace zv::account {

class ResetPwd : public Component {
  ZV_COMPONENT(ResetPwd)
 public:
  void back() { node().setActive(false); }
};

}  // namespace zv::account
