#pragma once
// JoinPrivateTableTeenpatti: the join-table panel, where a player types the
// code a host shared.
#include "platform/component.h"

namespace zv::teenpatti {

class JoinPrivateTableTeenpatti : public Component {
  ZV_COMPONENT(JoinPrivateTableTeenpatti)
 public:
  Node* TableCode = nullptr;  // the code input
  Node* title = nullptr;
  Node* QuitGamePanel = nullptr;

  void fields(Fields& f) override {
    f.field("TableCode", TableCode);
    f.field("title", title);
    f.field("QuitGamePanel", QuitGamePanel);
  }
  void start() override;
  // Joins the room whose id is the code as typed; an empty code is refused.
  void Join();
  void Close();  // the leave-table dialog
};

}  // namespace zv::teenpatti
