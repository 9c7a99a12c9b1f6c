#pragma once
// Input state: the device back key. A press is seen once by frame code (during
// the next frame) and once by fixed-tick code (during the next fixed tick), so a
// screen that tests the key on fixed ticks never misses a press made on a frame
// without a tick.
#include "platform/clock.h"

namespace zv {

class Input {
 public:
  explicit Input(const Clock& clock) : clock_(clock) {}
  void pressBack() { pendingFrame_ = pendingTick_ = true; }
  // True during the frame or fixed tick that follows a press.
  bool backPressed() const { return clock_.inFixedTick ? tickDown_ : frameDown_; }
  // A press that the next frame or fixed tick has still to see.
  bool pending() const { return pendingFrame_ || pendingTick_; }
  // Host: called before each frame and each fixed tick.
  void beginFrame() {
    frameDown_ = pendingFrame_;
    pendingFrame_ = false;
  }
  void beginFixedTick() {
    tickDown_ = pendingTick_;
    pendingTick_ = false;
  }

 private:
  const Clock& clock_;
  bool pendingFrame_ = false, pendingTick_ = false;
  bool frameDown_ = false, tickDown_ = false;
};

}  // namespace zv
