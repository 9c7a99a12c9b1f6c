#pragma once
// LoadingPanel: the match screen's loading screen. On every fixed tick, while
// its die is shown, the die shows a random face from 1 to 5, and the status
// text follows the room client's ServerMessage.
#include "platform/component.h"

namespace zv::ludo {

class LoadingPanel : public Component {
  ZV_COMPONENT(LoadingPanel)
 public:
  Node* loading = nullptr;  // the die face
  Node* msgText = nullptr;  // the status line

  void fields(Fields& f) override;
  void fixedUpdate() override;
  bool idle() const override;  // while the rolling die is hidden
};

}  // namespace zv::ludo
