#pragma once
// The avatar panel of the sign-up screen: tapping avatar n stores "Picture" = n
// and shows "Avtar/n" on the panel's image (and on the form's preview, if
// there is one); OK hides the panel.
#include "platform/component.h"

namespace zv::account {

class avtarSelection : public Component {
  ZV_COMPONENT(avtarSelection)
 public:
  Node* image = nullptr;    // the panel's picture of the chosen avatar
  Node* preview = nullptr;  // the sign-up form's avatar, optional
  int avatarCount = 12;     // avatars offered: 1 to avatarCount

  void fields(Fields& f) override;
  void selectAvtar(int n);
  void ok();
};

}  // namespace zv::account
