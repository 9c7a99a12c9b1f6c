#pragma once
// Headless host: the engine with a recording device and audio, scripted HTTP
// and room services (or real ones plugged in), and virtual time through the
// platform's frame pacer. Frames run at 60 Hz and fixed ticks at the fixed
// rate (50 Hz by default) on an exact integer timeline, so the same script
// always sees the same frames. With realtime on, each frame also waits for
// the wall clock to catch up.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/engine.h"
#include "platform/frame_pacer.h"
#include "platform/headless/command_runner.h"
#include "platform/headless/fakes.h"

namespace zv {

struct HostOptions {
  std::filesystem::path dataDir;  // preferences store folder; empty keeps it in memory
  std::filesystem::path assetsDir;
  std::uint64_t seed = 1;
  bool realtime = false;
  int frameRate = 60;
  int fixedRate = 50;
  // Real services instead of the fakes, if set. They hand their results over
  // through mainQueue, which must then be the queue they were built with.
  HttpClient* http = nullptr;
  RoomService* room = nullptr;
  MainLoopQueue* mainQueue = nullptr;
};

class HeadlessHost : public ScriptHost {
 public:
  HeadlessHost(HostOptions opts, Registry& registry);
  ~HeadlessHost();

  Engine& engine() { return *engine_; }
  Log& log() { return log_; }
  Preferences& prefs() { return *prefs_; }
  Journal& journal() { return journal_; }
  HeadlessDevice& device() { return device_; }
  HeadlessAudio& audio() { return audio_; }
  MainLoopQueue& mainQueue() { return *queue_; }
  FakeHttp* fakeHttp() { return opts_.http ? nullptr : &fakeHttp_; }
  FakeRoomService* fakeRoom() { return opts_.room ? nullptr : &fakeRoom_; }
  // Whether a real backend or room server is plugged in.
  bool realServices() const { return opts_.http || opts_.room; }

  // Runs frames and fixed ticks for `seconds` of virtual time.
  void advance(double seconds) { pacer_->advance(seconds); }
  // Runs exactly n frames (and the fixed ticks due before each).
  void frames(int n) { pacer_->frames(n); }
  double now() const { return pacer_->now(); }
  std::int64_t framesRun() const { return pacer_->framesRun(); }

  Engine& scriptEngine() override { return *engine_; }
  void scriptAdvance(double seconds) override { advance(seconds); }
  FakeHttp* scriptHttp() override { return fakeHttp(); }
  FakeRoomService* scriptRoom() override { return fakeRoom(); }

 private:
  HostOptions opts_;
  Log log_;
  Journal journal_;
  HeadlessDevice device_{journal_};
  HeadlessAudio audio_{journal_};
  MainLoopQueue ownQueue_;
  MainLoopQueue* queue_;
  FakeHttp fakeHttp_;
  FakeRoomService fakeRoom_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<FramePacer> pacer_;
};

}  // namespace zv
