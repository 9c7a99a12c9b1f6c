#pragma once
// Demo autoplay: plays the local seat "Player1" through the same input path a
// player uses. Each frame, while switched on, it makes at most one move: it
// clicks the local die when it is enabled, else presses the first shown value
// button of the number-selection panel, else taps the first highlighted token
// of the local seat. It stops acting once a result panel is shown.
#include "platform/component.h"

namespace zv::ludo {

class LudoAutoplay : public Component {
  ZV_COMPONENT(LudoAutoplay)
 public:
  // Process-wide switch, set by the driver's `autoplay on|off`.
  static inline bool on = false;
  void update() override;
  // Makes one move if one is due; whether it did.
  bool step();
};

}  // namespace zv::ludo
