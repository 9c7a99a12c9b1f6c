#include "platform/sdl/pointer_input.h"

#include <algorithm>

namespace zv::sdl {

namespace {
// Compares addresses and never reads through n, which may point to a node that no longer exists.
bool inTree(const Node* n, const Node& root) {
  if (&root == n) return true;
  for (const auto& c : root.children())
    if (!c->destroyed() && inTree(n, *c)) return true;
  return false;
}
}  // namespace

Node* PointerInput::liveTarget() const {
  if (!target_ || !scene_ || engine_.scene() != scene_) return nullptr;
  // The tree search has to come before the call on target_, since only a node found there may be
  // read.
  if (!inTree(target_, scene_->root()) || !target_->activeInHierarchy()) return nullptr;
  return target_;
}

void PointerInput::slideTo(Node& slider, Vec2 point) {
  const Vec3 local = slider.toLocal({point.x, point.y, 0});
  const float w = slider.size().x > 0 ? slider.size().x : 1;
  // local.x counts from the slider's middle: at width 200, 50 gives 0.75, which on a range of 0 to
  // 10 sets 7.5.
  const float k = std::clamp(local.x / w + 0.5f, 0.f, 1.f);
  const SliderWidget& s = *slider.slider;
  if (auto err = engine_.slide(slider, s.minValue + k * (s.maxValue - s.minValue)))
    engine_.log().debug("Input", err.message());
}

void PointerInput::down(Vec2 p, bool onCanvas, double now) {
  (void)now;
  held_ = true;
  target_ = nullptr;
  dragging_ = false;
  over_ = false;
  // held_ stays set without a target, so the matching up() still reaches the overlay.
  if (overlay_.pointerDown(p) || !onCanvas) return;
  scene_ = engine_.scene();
  target_ = engine_.hitTest(p);
  over_ = target_ != nullptr;
  if (target_ && target_->slider) {
    dragging_ = true;
    slideTo(*target_, p);
  }
}

void PointerInput::move(Vec2 p) {
  if (!held_) return;
  Node* t = liveTarget();
  if (!t) {
    over_ = false;
    return;
  }
  if (dragging_ && t->slider)
    slideTo(*t, p);
  else
    over_ = engine_.hitTest(p) == t;
}

void PointerInput::up(Vec2 p, double now) {
  (void)now;
  if (!held_) return;
  held_ = false;
  if (overlay_.pointerUp(p)) return;
  Node* t = liveTarget();
  const bool dragged = dragging_;
  target_ = nullptr;
  over_ = dragging_ = false;
  Node* hit = engine_.hitTest(p);
  // A drag, or a release away from where the press went down, touches
  // nothing, but it is still a touch outside the field being typed into.
  if (dragged || !t || hit != t) {
    if (hit != engine_.focusedInput()) engine_.endEditing();
    return;
  }
  // The engine moves the focus to a touched field (ending another's edit),
  // and ends the edit before anything else the touch reaches.
  // What the touch sets off may take t away: after it, t is only compared.
  const bool field = t->input.has_value();
  const bool hadFocus = field && engine_.focusedInput() == t;
  if (auto err = engine_.touch(p)) engine_.log().debug("Input", err.message());
  if (field && fieldTouched_ && engine_.focusedInput() == t) fieldTouched_(*t, p, hadFocus);
}

void PointerInput::cancel() {
  target_ = nullptr;
  over_ = dragging_ = held_ = false;
}

}  // namespace zv::sdl
