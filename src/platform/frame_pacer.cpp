/*
 * Turns a request for time into engine calls: each step works out a point on the integer timeline
 * and hands it to runFrame, which begins the frame, runs the fixed ticks due and then the frame
 * itself. lastFrameAt_ and tick_ hold the position between calls, and residual_ keeps the part of
 * a unit lost to rounding down.
 */
#include "platform/frame_pacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

#include "platform/engine.h"

namespace zv {

namespace {
double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

FramePacer::FramePacer(Engine& engine, PacerOptions options)
    : engine_(engine), options_(options) {
  options_.frameRate = std::max(1, options_.frameRate);
  options_.fixedRate = std::max(1, options_.fixedRate);
  unitsPerSecond_ = std::lcm<std::int64_t>(options_.frameRate, options_.fixedRate);
  frameUnits_ = unitsPerSecond_ / options_.frameRate;
  tickUnits_ = unitsPerSecond_ / options_.fixedRate;
  engine_.setFixedDeltaTime(1.0 / options_.fixedRate);
  wallStart_ = wallSeconds();
}

void FramePacer::runFrame(std::int64_t frameAt) {
  const std::int64_t units = frameAt - lastFrameAt_;
  lastFrameAt_ = frameAt;
  const double ups = double(unitsPerSecond_);
  engine_.beginFrame();
  // With 5-unit frames and 6-unit ticks, the frame at 5 runs no tick, the frame at 10 runs tick 1
  // and the frame at 30 runs tick 5.
  while ((tick_ + 1) * tickUnits_ <= frameAt) {
    ++tick_;
    engine_.fixedTick(double(tick_ * tickUnits_) / ups);
  }
  ++frame_;
  now_ = frameAt;
  engine_.frame(double(frameAt) / ups, double(units) / ups);
}

void FramePacer::stepFrame() {
  if (options_.wallClock) {
    const double due = wallStart_ + double(lastFrameAt_ + frameUnits_) / double(unitsPerSecond_);
    const double wait = due - wallSeconds();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  runFrame(lastFrameAt_ + frameUnits_);
}

std::int64_t FramePacer::elapsedUnits(double seconds) {
  const double want = seconds * double(unitsPerSecond_) + residual_;
  const auto units = std::int64_t(std::floor(want));
  residual_ = want - double(units);
  return units;
}

void FramePacer::stepElapsed(double seconds) {
  seconds = std::clamp(seconds, 0.0, options_.maxFrameSeconds);
  runFrame(std::max(now_, lastFrameAt_) + elapsedUnits(seconds));
}

void FramePacer::stepAfterIdle(double seconds) {
  const std::int64_t frameAt = std::max(now_, lastFrameAt_) + elapsedUnits(std::max(0.0, seconds));
  // From a start at 0, one idle second ends at unit 300: 300 / 6 - 1 = 49, so runFrame runs tick
  // 50 alone. The max keeps tick_ from going back when no tick is due.
  tick_ = std::max(tick_, frameAt / tickUnits_ - 1);
  runFrame(frameAt);
}

void FramePacer::advance(double seconds) {
  if (!(seconds > 0)) return;
  const double want = seconds * double(unitsPerSecond_) + residual_;
  const auto units = std::int64_t(std::floor(want + 1e-6));
  residual_ = std::max(0.0, want - double(units));
  // Worked out before the loop, because runFrame overwrites now_.
  const std::int64_t target = now_ + units;
  while (lastFrameAt_ + frameUnits_ <= target) stepFrame();
  now_ = target;
}

}  // namespace zv
