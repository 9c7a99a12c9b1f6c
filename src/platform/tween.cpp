/*
 * Runs sequences of timed steps on nodes. play() stores a Tween with its first step; update() then
 * walks the live tweens, has begin() capture a step's start value and apply() set the eased value
 * on the node. Killing only sets a flag, and finished tweens are erased at the end of update(), so
 * callbacks can kill or start tweens during the walk.
 */
#include "platform/tween.h"

#include <cmath>
#include <exception>

#include "platform/log.h"
#include "platform/node.h"

namespace zv {

// OutQuad at 0.5 gives 1 - 0.25 = 0.75. The ends are returned exactly, since the ExpoInOut formula
// at 0 would give 2^-10 / 2 and not 0.
float applyEase(Ease e, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::ExpoInOut:
      return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
  }
  return t;
}

Tween& Tween::then(TweenStep step) {
  steps_.push_back(std::move(step));
  return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
  done_ = std::move(fn);
  return *this;
}

Tween& Tween::onStepComplete(std::function<void()> fn) {
  // Binds to the step that is last at the time of the call, so it has to come before the next
  // then().
  if (!steps_.empty()) steps_.back().onComplete = std::move(fn);
  return *this;
}

Tween& Tweens::play(Node& n, TweenStep step) {
  auto t = std::make_unique<Tween>();
  t->target_ = &n;
  t->id_ = ++nextId_;
  t->steps_.push_back(std::move(step));
  // Held by unique_ptr, so the returned reference survives growth of the vector, until update()
  // erases the tween.
  live_.push_back(std::move(t));
  return *live_.back();
}

void Tweens::kill(const Node& n) {
  for (auto& t : live_)
    if (t->target_ == &n) t->killed_ = true;
}

bool Tweens::isTweening(const Node& n) const {
  for (auto& t : live_)
    if (t->target_ == &n && !t->finished()) return true;
  return false;
}

void Tweens::begin(Tween& t) {
  const TweenStep& s = t.steps_[t.index_];
  Node& n = *t.target_;
  switch (s.kind) {
    case TweenStep::Kind::Move:
      t.fromVec_ = n.position();
      break;
    case TweenStep::Kind::MoveWorld:
      t.fromVec_ = n.worldPosition();
      break;
    case TweenStep::Kind::Scale:
      t.fromVec_ = n.scale();
      break;
    case TweenStep::Kind::Rotate:
      t.fromAngle_ = n.rotation();
      break;
    case TweenStep::Kind::Delay:
      break;
  }
  t.stepStarted_ = true;
}

void Tweens::apply(Tween& t, float k) {
  const TweenStep& s = t.steps_[t.index_];
  Node& n = *t.target_;
  const float e = applyEase(s.ease, k);
  switch (s.kind) {
    case TweenStep::Kind::Move:
      n.setPosition(lerp(t.fromVec_, s.to, e));
      break;
    case TweenStep::Kind::MoveWorld:
      n.setWorldPosition(lerp(t.fromVec_, s.to, e));
      break;
    case TweenStep::Kind::Scale:
      n.setScale(lerp(t.fromVec_, s.to, e));
      break;
    case TweenStep::Kind::Rotate:
      n.setRotation(lerp(t.fromAngle_, s.toAngle, e));
      break;
    case TweenStep::Kind::Delay:
      break;
  }
}

void Tweens::update(double dt) {
  // Tweens started by a completion during this pass begin on the next frame.
  const std::size_t n = live_.size();
  for (std::size_t i = 0; i < n && i < live_.size(); ++i) {
    Tween& t = *live_[i];
    // Time budget for the chain: with two 0.1 s steps and dt 0.15, the first ends, 0.05 is left
    // and the second is applied at k = 0.5.
    double left = dt;
    while (!t.finished()) {
      if (t.target_->destroyed()) {
        t.killed_ = true;
        break;
      }
      if (!t.stepStarted_) begin(t);
      const TweenStep& s = t.steps_[t.index_];
      const double need = s.duration - t.elapsed_;
      // The tolerance ends a step that rounding leaves a hair short. With zero duration and dt of
      // zero or more this branch is not entered, so it does not divide by zero.
      if (left + 1e-12 < need) {
        t.elapsed_ += left;
        apply(t, float(t.elapsed_ / s.duration));
        break;
      }
      left -= std::max(0.0, need);
      apply(t, 1.f);
      // Copied, and the tween moved on, before the call: a callback may add steps with then(),
      // which can invalidate s.
      auto stepDone = s.onComplete;
      t.index_++;
      t.elapsed_ = 0;
      t.stepStarted_ = false;
      try {
        if (stepDone) stepDone();
        if (t.index_ >= t.steps_.size() && t.done_ && !t.killed_) {
          auto done = std::move(t.done_);
          done();
        }
      } catch (const std::exception& ex) {
        log_.error("Tween", std::string("completion failed: ") + ex.what());
      }
    }
  }
  std::erase_if(live_, [](auto& t) { return t->finished(); });
}

}  // namespace zv
