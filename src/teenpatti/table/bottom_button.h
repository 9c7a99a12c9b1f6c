#pragma once
// BottomButton: the two-state handle of the table's side drawer. RightBtn
// (open) shows at start and whenever the toggle is shown; pressing it swaps
// in LeftBtn (close), and pressing that swaps back.
#include "platform/component.h"

namespace zv::teenpatti {

class BottomButton : public Component {
  ZV_COMPONENT(BottomButton)
 public:
  Node* LeftBtn = nullptr;
  Node* RightBtn = nullptr;
  void fields(Fields& f) override {
    f.field("LeftBtn", LeftBtn);
    f.field("RightBtn", RightBtn);
  }
  void onEnable() override { leftButton(); }
  void start() override { leftButton(); }
  void leftButton();
  void rightButton();
};

}  // namespace zv::teenpatti
