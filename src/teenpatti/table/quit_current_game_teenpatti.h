#pragma once
// QuitCurrentGameTeenpatti: the leave-table dialog. Leaving tells the room,
// ends the room connection and returns to the main lobby.
#include "platform/component.h"

namespace zv::teenpatti {

class QuitCurrentGameTeenpatti : public Component {
  ZV_COMPONENT(QuitCurrentGameTeenpatti)
 public:
  void yes();  // leave; a failure on the way keeps the dialog as it was
  void no();   // stay
};

}  // namespace zv::teenpatti
