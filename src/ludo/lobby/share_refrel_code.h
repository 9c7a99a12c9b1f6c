#pragma once
// The referral page ("ShareApp"): the player's referral code and a share
// button. The back key (every frame) and the back button return to "LobiScene".
#include "platform/component.h"

namespace zv::ludo {

class ShareRefrelCode : public Component {
  ZV_COMPONENT(ShareRefrelCode)
 public:
  Node* refrelCode = nullptr;  // text

  void fields(Fields& f) override { f.field("refrelCode", refrelCode); }
  void start() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only
  void BackbuttonAction();
  void ShareAction();
};

}  // namespace zv::ludo
