#pragma once
// LeftPanel: the table's side drawer (stand up, leave, close).
#include "platform/component.h"

namespace zv::teenpatti {

class LeftPanel : public Component {
  ZV_COMPONENT(LeftPanel)
 public:
  Node* QuitGamePanel = nullptr;
  void fields(Fields& f) override { f.field("QuitGamePanel", QuitGamePanel); }
  void start() override;
  void StandUp();  // "STAND_UP", then the drawer closes
  void Back();     // the leave confirmation
  void Close();
};

}  // namespace zv::teenpatti
