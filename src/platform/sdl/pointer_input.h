#pragma once
// PointerInput: the mouse and touch screen, the way a phone's touches work.
// A press on a button shows it pressed while the pointer stays over it, and
// the click happens on release over the same button; a press on a slider
// drags it; a release on a text input gives it the focus for typing; a
// release elsewhere ends any typing first. Every touch reaches the screens through
// the engine's one input path (hit testing from the front-most node). While
// the device overlay shows a panel, the panel takes the pointer.
#include <functional>

#include "platform/engine.h"
#include "platform/sdl/device_overlay.h"

namespace zv::sdl {

class PointerInput {
 public:
  PointerInput(Engine& engine, DeviceOverlay& overlay) : engine_(engine), overlay_(overlay) {}

  // Points in design pixels; onCanvas is false in the bars beside the canvas.
  void down(Vec2 point, bool onCanvas, double now);
  void move(Vec2 point);
  void up(Vec2 point, double now);
  // Forgets a press without acting on it (the window lost focus).
  void cancel();
  // Called after a touch on a text input that now has the focus, with the
  // point and whether it had the focus before (to place the caret there).
  using FieldTouched = std::function<void(Node& field, Vec2 point, bool hadFocus)>;
  void onFieldTouched(FieldTouched fn) { fieldTouched_ = std::move(fn); }

  // The button to draw pressed, if any.
  const Node* pressed() const { return over_ && target_ && target_->button ? target_ : nullptr; }
  bool held() const { return held_; }

 private:
  Node* liveTarget() const;
  void slideTo(Node& slider, Vec2 point);

  Engine& engine_;
  DeviceOverlay& overlay_;
  FieldTouched fieldTouched_;
  Node* target_ = nullptr;  // what the press went down on; checked before use
  Scene* scene_ = nullptr;
  bool over_ = false, dragging_ = false, held_ = false;
};

}  // namespace zv::sdl
