#include "platform/headless/headless_host.h"

namespace zv {

HeadlessHost::HeadlessHost(HostOptions opts, Registry& registry)
    : opts_(std::move(opts)),
      queue_(opts_.mainQueue ? opts_.mainQueue : &ownQueue_),
      fakeHttp_(*queue_),
      fakeRoom_(*queue_) {
  prefs_ = std::make_unique<Preferences>(opts_.dataDir, log_);
  EngineServices s;
  s.log = &log_;
  s.prefs = prefs_.get();
  s.device = &device_;
  s.audio = &audio_;
  s.http = opts_.http ? opts_.http : &fakeHttp_;
  s.room = opts_.room ? opts_.room : &fakeRoom_;
  s.journal = &journal_;
  s.mainQueue = queue_;
  engine_ = std::make_unique<Engine>(s, registry, opts_.assetsDir, opts_.seed);
  PacerOptions p;
  p.frameRate = opts_.frameRate;
  p.fixedRate = opts_.fixedRate;
  p.wallClock = opts_.realtime;
  pacer_ = std::make_unique<FramePacer>(*engine_, p);
}

HeadlessHost::~HeadlessHost() {
  pacer_.reset();
  engine_.reset();
}

}  // namespace zv
