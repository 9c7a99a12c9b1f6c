/*
 * Runs small tween animations on scene nodes: a press effect added to buttons, two endless loops,
 * and a control that stretches an image. The loops repeat by starting themselves again from their
 * own completion callback.
 */
#include "app/animations.h"

#include "platform/engine.h"

namespace zv::app {

namespace {
void addPress(Node& n, std::vector<Node*>& out) {
  if (n.button && n.activeInHierarchy()) out.push_back(&n);
  for (auto& c : n.children()) addPress(*c, out);
}
}  // namespace

void ButtonAnimation::start() {
  // Collected once, so buttons added or activated after start() get no press effect.
  std::vector<Node*> buttons;
  for (auto& child : node().children()) addPress(*child, buttons);
  for (Node* b : buttons) {
    Scene* s = &scene();
    b->btn().onClick.add([b, s] {
      // The current z is carried through both steps, so only x and y change: up to 1.5, then to 1
      // whatever they were before.
      const Vec3 z = b->scale();
      s->tweens()
          .scale(*b, {1.5f, 1.5f, z.z}, 0.1, Ease::ExpoInOut)
          .then(TweenStep::scaleTo({1, 1, z.z}, 0.1, Ease::ExpoInOut));
    });
  }
}

void RotationAnimationScript::start() {
  swing();
}

// One round turns to angle and back to 0, each taking time; with the defaults of 2 and 2 a round
// lasts 4.
void RotationAnimationScript::swing() {
  scene()
      .tweens()
      .rotate(node(), angle, time, Ease::Linear)
      .then(TweenStep::rotateTo(0, time, Ease::Linear))
      .onComplete(bound([this] { swing(); }));
}

void StarScriptAnimation::start() {
  pulse();
}

void StarScriptAnimation::pulse() {
  // Read anew each round and reused as the target, so z stays put while x and y go to 1 and then
  // to Scale.
  const float z = node().scale().z;
  scene()
      .tweens()
      .scale(node(), {1, 1, z}, time, Ease::Linear)
      .then(TweenStep::scaleTo({Scale, Scale, z}, time, Ease::Linear))
      .onComplete(bound([this] { pulse(); }));
}

void Scroll::start() {
  image_ = scene().findByName("Image");
}

void Scroll::btnChangeHeight() {
  // The node is looked up once at start and may be gone by the time of the call.
  if (!image_ || image_->destroyed()) return;
  Vec3 s = image_->scale();
  s.y += 500;
  image_->setScale(s);
}

}  // namespace zv::app
