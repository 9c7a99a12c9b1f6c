#pragma once
// Headless host: the engine with recording device and audio, scripted HTTP and
// room services (or real ones plugged in), and virtual time. Frames run at 60 Hz
// and fixed ticks at the fixed rate (50 Hz by default) on an exact integer
// timeline, so the same script always sees the same frames. With realtime on,
// each frame also waits for the wall clock to catch up.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/engine.h"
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
  HttpClient* http = nullptr;   // real client instead of the fake, if set
  RoomService* room = nullptr;  // real client instead of the fake, if set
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
  FakeHttp* fakeHttp() { return opts_.http ? nullptr : &fakeHttp_; }
  FakeRoomService* fakeRoom() { return opts_.room ? nullptr : &fakeRoom_; }

  // Runs frames and fixed ticks for `seconds` of virtual time.
  void advance(double seconds);
  // Runs exactly n frames (and the fixed ticks due before each).
  void frames(int n);
  double now() const;
  std::int64_t framesRun() const { return frame_; }

  Engine& scriptEngine() override { return *engine_; }
  void scriptAdvance(double seconds) override { advance(seconds); }
  FakeHttp* scriptHttp() override { return fakeHttp(); }
  FakeRoomService* scriptRoom() override { return fakeRoom(); }

 private:
  void runOneFrame();

  HostOptions opts_;
  Log log_;
  Journal journal_;
  HeadlessDevice device_{journal_};
  HeadlessAudio audio_{journal_};
  FakeHttp fakeHttp_;
  FakeRoomService fakeRoom_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<Engine> engine_;
  // Timeline in units of 1 / lcm(frameRate, fixedRate) seconds.
  std::int64_t unitsPerSecond_ = 300;
  std::int64_t frameUnits_ = 5, tickUnits_ = 6;
  std::int64_t now_ = 0;
  std::int64_t frame_ = 0, tick_ = 0;
  double wallStart_ = 0;
  double residual_ = 0;  // fractional units asked for but not yet run
};

}  // namespace zv
