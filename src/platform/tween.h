#pragma once
// Tweens: move, scale or rotate a node over a time with an easing.
//
//   tweens.scale(node, {1.5f, 1.5f, 1}, 0.1, Ease::ExpoInOut)
//       .then(TweenStep::scaleTo({1, 1, 1}, 0.1, Ease::ExpoInOut))
//       .onComplete([] { ... });
//
// A sequence runs its steps one after another; a step's start value is taken
// when the step begins, and time left over when a step ends is handed to the
// next step, so chains lose no time. onComplete runs after the last step. Tweens
// of a destroyed node are dropped without calling their completion.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math.h"

namespace zv {

class Node;
class Log;

enum class Ease { Linear, ExpoInOut, OutQuad, InOutQuad };
inline constexpr Ease kDefaultEase = Ease::OutQuad;  // the default ease-out
float applyEase(Ease e, float t);

struct TweenStep {
  enum class Kind { Move, MoveWorld, Scale, Rotate, Delay } kind = Kind::Move;
  Vec3 to{};
  float toAngle = 0;
  double duration = 0;
  Ease ease = kDefaultEase;
  std::function<void()> onComplete;  // after this step

  static TweenStep moveTo(Vec3 local, double d, Ease e = kDefaultEase) {
    return {Kind::Move, local, 0, d, e, {}};
  }
  static TweenStep moveWorldTo(Vec3 world, double d, Ease e = kDefaultEase) {
    return {Kind::MoveWorld, world, 0, d, e, {}};
  }
  static TweenStep scaleTo(Vec3 s, double d, Ease e = kDefaultEase) {
    return {Kind::Scale, s, 0, d, e, {}};
  }
  static TweenStep rotateTo(float degrees, double d, Ease e = kDefaultEase) {
    return {Kind::Rotate, {}, degrees, d, e, {}};
  }
  static TweenStep delay(double d) { return {Kind::Delay, {}, 0, d, Ease::Linear, {}}; }
};

class Tween {
 public:
  Tween& then(TweenStep step);
  Tween& onComplete(std::function<void()> fn);      // after the whole sequence
  Tween& onStepComplete(std::function<void()> fn);  // after the last step added so far
  void kill() { killed_ = true; }
  bool finished() const { return killed_ || index_ >= steps_.size(); }
  Node* target() const { return target_; }
  std::uint64_t id() const { return id_; }

 private:
  friend class Tweens;
  Node* target_ = nullptr;
  std::uint64_t id_ = 0;
  std::vector<TweenStep> steps_;
  std::size_t index_ = 0;
  double elapsed_ = 0;
  bool stepStarted_ = false;
  Vec3 fromVec_{};
  float fromAngle_ = 0;
  bool killed_ = false;
  std::function<void()> done_;
};

class Tweens {
 public:
  explicit Tweens(Log& log) : log_(log) {}
  Tween& play(Node& n, TweenStep step);
  Tween& move(Node& n, Vec3 to, double d, Ease e = kDefaultEase) {
    return play(n, TweenStep::moveTo(to, d, e));
  }
  Tween& moveWorld(Node& n, Vec3 to, double d, Ease e = kDefaultEase) {
    return play(n, TweenStep::moveWorldTo(to, d, e));
  }
  Tween& scale(Node& n, Vec3 to, double d, Ease e = kDefaultEase) {
    return play(n, TweenStep::scaleTo(to, d, e));
  }
  Tween& rotate(Node& n, float degrees, double d, Ease e = kDefaultEase) {
    return play(n, TweenStep::rotateTo(degrees, d, e));
  }
  // Stops every tween on n (completions are not called).
  void kill(const Node& n);
  bool isTweening(const Node& n) const;
  std::size_t count() const { return live_.size(); }

  // Advances every tween by dt; called once a frame by the scene.
  void update(double dt);

 private:
  void begin(Tween& t);
  void apply(Tween& t, float k);
  Log& log_;
  std::vector<std::unique_ptr<Tween>> live_;
  std::uint64_t nextId_ = 0;
};

}  // namespace zv
