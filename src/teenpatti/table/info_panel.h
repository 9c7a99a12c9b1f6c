#pragma once
// InfoPanel: the table's rules (boot, blind turns, chaal and pot limits),
// filled from the session record the first time it is shown.
#include "platform/component.h"

namespace zv::teenpatti {

class InfoPanel : public Component {
  ZV_COMPONENT(InfoPanel)
 public:
  Node* bootText = nullptr;
  Node* maxBlindText = nullptr;
  Node* chaalLimitText = nullptr;
  Node* potLimitText = nullptr;
  void fields(Fields& f) override {
    f.field("bootText", bootText);
    f.field("maxBlindText", maxBlindText);
    f.field("chaalLimitText", chaalLimitText);
    f.field("potLimitText", potLimitText);
  }
  void start() override;
  void Back();
};

}  // namespace zv::teenpatti
