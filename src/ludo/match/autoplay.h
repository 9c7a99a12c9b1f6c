#pragma once
// Demo autoplay: plays the local seat "Player1" through the same input path a
// player uses. Each frame, while switched on, it makes at most one move: it
// clicks the local die when it is enabled, else presses the first shown value
// button of the number-selection panel, else taps the first highlighted token
// of the local seat. It stops acting once a result panel is shown.
#include <functional>

#include "platform/component.h"

namespace zv::ludo {

class LudoManager;
class NumberSelectionPanel;

class LudoAutoplay : public Component {
  ZV_COMPONENT(LudoAutoplay)
 public:
  // Process-wide switch, set by the driver's `autoplay on|off`.
  static inline bool on = false;
  void update() override;
  bool idle() const override { return !on; }
  // Makes one move if one is due; whether it did.
  bool step();

 private:
  // The screen's manager and choice panel, looked up once and forgotten when
  // they are destroyed (a scene-wide search every frame would cost more than
  // the move itself).
  template <class T>
  T* find(std::function<void(T*&)>& probe);
  std::function<void(LudoManager*&)> manager_;
  std::function<void(NumberSelectionPanel*&)> panel_;
};

}  // namespace zv::ludo
