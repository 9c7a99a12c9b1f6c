#include "platform/headless/headless_host.h"

#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

namespace zv {

namespace {
double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

HeadlessHost::HeadlessHost(HostOptions opts, Registry& registry) : opts_(std::move(opts)) {
  prefs_ = std::make_unique<Preferences>(opts_.dataDir, log_);
  EngineServices s;
  s.log = &log_;
  s.prefs = prefs_.get();
  s.device = &device_;
  s.audio = &audio_;
  s.http = opts_.http ? opts_.http : &fakeHttp_;
  s.room = opts_.room ? opts_.room : &fakeRoom_;
  s.journal = &journal_;
  engine_ = std::make_unique<Engine>(s, registry, opts_.assetsDir, opts_.seed);
  const int fr = std::max(1, opts_.frameRate), tr = std::max(1, opts_.fixedRate);
  unitsPerSecond_ = std::lcm<std::int64_t>(fr, tr);
  frameUnits_ = unitsPerSecond_ / fr;
  tickUnits_ = unitsPerSecond_ / tr;
  engine_->clock().fixedDeltaTime = 1.0 / tr;
  wallStart_ = wallSeconds();
}

HeadlessHost::~HeadlessHost() {
  engine_.reset();
}

double HeadlessHost::now() const {
  return double(now_) / double(unitsPerSecond_);
}

void HeadlessHost::runOneFrame() {
  const std::int64_t frameAt = (frame_ + 1) * frameUnits_;
  if (opts_.realtime) {
    const double due = wallStart_ + double(frameAt) / double(unitsPerSecond_);
    const double wait = due - wallSeconds();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  Engine& e = *engine_;
  Clock& c = e.clock();
  e.beginFrame();
  while ((tick_ + 1) * tickUnits_ <= frameAt) {
    ++tick_;
    c.time = double(tick_ * tickUnits_) / double(unitsPerSecond_);
    c.deltaTime = c.fixedDeltaTime;
    e.fixedTick();
  }
  ++frame_;
  now_ = frameAt;
  c.time = double(frameAt) / double(unitsPerSecond_);
  e.frame(double(frameUnits_) / double(unitsPerSecond_));
}

void HeadlessHost::advance(double seconds) {
  if (!(seconds > 0)) return;
  const double want = seconds * double(unitsPerSecond_) + residual_;
  const auto units = std::int64_t(std::floor(want + 1e-6));
  residual_ = std::max(0.0, want - double(units));
  const std::int64_t target = now_ + units;
  while ((frame_ + 1) * frameUnits_ <= target) runOneFrame();
  now_ = target;
}

void HeadlessHost::frames(int n) {
  for (int i = 0; i < n; ++i) runOneFrame();
}

}  // namespace zv
