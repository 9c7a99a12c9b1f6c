#pragma once
// Input state for one frame: the device back key. A press is seen by the fixed
// ticks and the frame that follow it, then cleared.
namespace zv {

class Input {
 public:
  void pressBack() { backPending_ = true; }
  bool backPressed() const { return backDown_; }
  // Host: called at the start of a frame step, before its fixed ticks.
  void beginFrame() {
    backDown_ = backPending_;
    backPending_ = false;
  }

 private:
  bool backPending_ = false;
  bool backDown_ = false;
};

}  // namespace zv
