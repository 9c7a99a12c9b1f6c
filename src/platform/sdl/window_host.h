#pragma once
// WindowHost: the engine in a window. Like the headless host it builds the
// engine's services, the engine and a frame pacer; then it feeds the engine
// real time (one frame per display refresh, fixed ticks at 50 Hz from an
// accumulator) and SDL's mouse, touch and keyboard events, and draws the
// current scene when it changed.
//
// A screen where nothing moves costs nothing: frames run only while the
// engine wants them (Engine::nextFrameDue: something moves, has just
// happened or waits for a frame), and in between the window sleeps in SDL's
// event wait until an event, hand-off work (which posts an event) or the
// next routine deadline. A frame is drawn only when the engine counted a
// change (Engine::changes), an event arrived, the caret blinked, the device
// overlay moves, or the last drawing left sprites to bake. Unpaced frames
// (benchmarks, fast play) run and draw every time.
//
// [SECTION] Running    run until quit, run for a while (scripts), one frame
// [SECTION] Looking    screenshots, what the last frame drew, timings
// [SECTION] Scripts    ScriptHost: the driver's commands run in the window
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/frame_pacer.h"
#include "platform/headless/command_runner.h"
#include "platform/headless/fakes.h"
#include "platform/sdl/window.h"

namespace zv::sdl {

class DeviceOverlay;
class PictureStore;
class PointerInput;
class RemotePictures;
class SceneRenderer;
class SdlAudio;
class SdlLibraries;
class SpriteCache;
class TextEditor;
class TextRenderer;
class WindowDevice;

struct WindowHostOptions {
  std::filesystem::path dataDir;    // preferences store folder; empty keeps it in memory
  std::filesystem::path assetsDir;  // layouts; pictures/ and sounds/ beside them override
  std::uint64_t seed = 1;
  WindowOptions window;
  int frameRate = 60;  // frames a second when the display does not pace them
  // Real services instead of the scripted ones, if set; they hand results
  // over through mainQueue, which must then be the queue they were built with.
  HttpClient* http = nullptr;
  RoomService* room = nullptr;
  MainLoopQueue* mainQueue = nullptr;
  std::string urlOpener = "xdg-open";
  std::string fontFile;  // labels' font; empty finds DejaVu Sans
  bool echoLog = false;  // the log to standard error from the start, at echoLevel and above
  LogLevel echoLevel = LogLevel::Warn;
};

struct FrameRecord {
  double cpuMs = 0;   // main-thread CPU time of the frame: events, step, drawing
  double wallMs = 0;  // the same, by the wall clock (without the wait for the next frame)
};

class WindowHost : public ScriptHost {
 public:
  // Throws WindowError when no window can be opened.
  WindowHost(WindowHostOptions options, Registry& registry);
  ~WindowHost() override;

  Engine& engine() { return *engine_; }
  Log& log() { return log_; }
  Journal& journal() { return journal_; }
  Window& window() { return *window_; }
  WindowDevice& device() { return *device_; }
  DeviceOverlay& overlay() { return *overlay_; }
  TextEditor& editor() { return *editor_; }

  // ---- [SECTION] Running
  // Frames until the window is closed or the application quits.
  void run();
  // Frames for this many seconds of real time, or until quit.
  void runFor(double seconds);
  // Frames for this many seconds of game time, 1/60 s each, back to back.
  void runFast(double seconds);
  // One pass: events, the engine's step if it is due, drawing and presenting
  // if anything changed, then (paced) the rest of the frame period.
  void frame();
  // Frames stepped and frames drawn so far (the idle loop's benchmark and tests).
  std::int64_t framesStepped() const { return stepped_; }
  std::int64_t framesDrawn() const { return frameCount_; }
  bool quitRequested() const;
  // Whether the window closed because its display went away.
  bool displayLost() const;
  // Whether frames wait for their turn (60 a second); off runs them back to back.
  void setPaced(bool on) { paced_ = on; }
  // Each frame covers exactly this much game time instead of the real time
  // since the last one (0, the default, is real time). With pacing off, a
  // benchmark plays a whole match as fast as the frames can be drawn.
  void setFixedStep(double seconds) { fixedStep_ = seconds; }

  // ---- [SECTION] Looking
  // Draws the current screen at the design size (720 x 1280) into a PNG file.
  Error screenshot(const std::filesystem::path& file);
  // Placeholder pictures drawn by the last frame or screenshot, by name.
  std::vector<std::string> placeholdersDrawn() const;
  // Per-frame timings, kept while recording is on (benchmarks).
  void recordFrames(bool on) { recording_ = on; }
  const std::vector<FrameRecord>& frames() const { return frames_; }
  void clearFrames() { frames_.clear(); }
  // Seconds from construction to the first presented frame (0 before it).
  double firstFrameSeconds() const { return firstFrame_; }
  std::size_t textureBytes() const;
  std::size_t pictureBytes() const;

  // ---- [SECTION] Scripts
  Engine& scriptEngine() override { return *engine_; }
  void scriptAdvance(double seconds) override { runFor(seconds); }
  FakeHttp* scriptHttp() override { return opts_.http ? nullptr : fakeHttp_.get(); }
  FakeRoomService* scriptRoom() override { return opts_.room ? nullptr : fakeRoom_.get(); }

 private:
  void handleEvent(const SDL_Event& e);
  void handle(const SDL_Event& e);
  void rest(double until);
  double engineWakeAt() const;
  bool wantsDraw() const;
  void handleKey(const SDL_KeyboardEvent& k);
  void presentDevice();
  void draw(bool toWindow);
  double now() const;

  WindowHostOptions opts_;
  Log log_;
  Journal journal_;
  std::shared_ptr<SdlLibraries> libs_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<WindowDevice> device_;
  std::unique_ptr<SdlAudio> audio_;
  MainLoopQueue ownQueue_;
  MainLoopQueue* queue_ = nullptr;
  std::unique_ptr<FakeHttp> fakeHttp_;
  std::unique_ptr<FakeRoomService> fakeRoom_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<FramePacer> pacer_;
  std::unique_ptr<RemotePictures> remote_;
  std::unique_ptr<PictureStore> pictures_;
  std::unique_ptr<SpriteCache> sprites_;
  std::unique_ptr<TextRenderer> text_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<SceneRenderer> overlayRenderer_;
  std::unique_ptr<DeviceOverlay> overlay_;
  std::unique_ptr<TextEditor> editor_;
  std::unique_ptr<PointerInput> pointer_;

  std::uint64_t startTicks_ = 0;
  double lastFrame_ = 0;
  double firstFrame_ = 0;
  std::int64_t frameCount_ = 0;
  bool paced_ = true;
  double fixedStep_ = 0;
  bool recording_ = false;
  bool closed_ = false;
  bool minimised_ = false;
  std::uint32_t wakeEvent_ = 0;
  std::vector<FrameRecord> frames_;
  std::int64_t stepped_ = 0;
  bool woken_ = true;      // an event came in since the last step
  bool redraw_ = true;     // an event came in since the last drawing
  bool unbaked_ = false;   // the last drawing left sprites to bake
  int fallbackDrawn_ = 0;  // sprites the last drawing drew unbaked
  bool caretDrawn_ = false;
  Vec2 shakeDrawn_;
  std::uint64_t changesDrawn_ = 0;
};

}  // namespace zv::sdl
