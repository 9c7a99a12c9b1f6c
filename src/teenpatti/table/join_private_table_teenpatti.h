#pragma once
// JoinPrivateTableTeenpatti: the join-table panel, where a player types the
// code a host shared. The room client joins it (also once connected, when
// the connection is still being made) and gives the panel back, the code
// still typed, when the code names no room.
#include "platform/component.h"

namespace zv::teenpatti {

class TeenPattiRoomClient;

class JoinPrivateTableTeenpatti : public Component {
  ZV_COMPONENT(JoinPrivateTableTeenpatti)
 public:
  Node* TableCode = nullptr;  // the code input
  Node* title = nullptr;
  Node* QuitGamePanel = nullptr;
  TeenPattiRoomClient* roomClient = nullptr;

  void fields(Fields& f) override;
  void start() override;
  // Joins the room whose id is the code as typed; an empty code is refused.
  void Join();
  void Close();  // the leave-table dialog
};

}  // namespace zv::teenpatti
