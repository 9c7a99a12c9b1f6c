#pragma once
// FramePacer: turns time into the engine's frames and fixed ticks, the same
// way for every driver.
//
// Time runs on an integer timeline in units of 1 / lcm(frameRate, fixedRate)
// seconds (300 units a second at 60 Hz frames and 50 Hz ticks), so virtual
// time is exact: the same calls always give the same frames and ticks. Before
// each frame, every fixed tick due at or before the frame's time runs (an
// accumulator: 50 ticks in every second of frames, whatever the frame rate).
//
//  - stepFrame(): one frame of exactly 1 / frameRate (virtual time). With
//    wall-clock pacing on, it first waits until the frame is due.
//  - stepElapsed(s): one frame covering s seconds of real time (the window's
//    vsync loop); a stall longer than maxFrameSeconds is cut to it so the game
//    slows down instead of running a burst of catch-up ticks.
//  - stepAfterIdle(s): one frame covering s seconds of real time in which the
//    engine wanted no frame (Engine::nextFrameDue): the whole time is covered,
//    so routine deadlines keep to real time, and of the fixed ticks due only
//    the last runs, since by the engine's word nothing had work for them.
//  - advance(s): frames for s seconds of virtual time; a fraction of a frame
//    is carried to the next call.
#include <cstdint>

namespace zv {

class Engine;

struct PacerOptions {
  int frameRate = 60;
  int fixedRate = 50;
  bool wallClock = false;  // stepFrame() waits for real time to catch up
  double maxFrameSeconds = 0.25;
};

class FramePacer {
 public:
  explicit FramePacer(Engine& engine, PacerOptions options = {});

  void stepFrame();
  void stepElapsed(double seconds);
  void stepAfterIdle(double seconds);
  void advance(double seconds);
  void frames(int n) {
    for (int i = 0; i < n; ++i) stepFrame();
  }

  double now() const { return double(now_) / double(unitsPerSecond_); }
  std::int64_t framesRun() const { return frame_; }
  std::int64_t ticksRun() const { return tick_; }
  const PacerOptions& options() const { return options_; }

 private:
  void runFrame(std::int64_t frameAt);
  std::int64_t elapsedUnits(double seconds);

  Engine& engine_;
  PacerOptions options_;
  std::int64_t unitsPerSecond_ = 300;
  std::int64_t frameUnits_ = 5, tickUnits_ = 6;
  std::int64_t now_ = 0;          // how far time has been advanced
  std::int64_t lastFrameAt_ = 0;  // when the last frame ran
  std::int64_t frame_ = 0, tick_ = 0;
  double wallStart_ = 0;
  double residual_ = 0;  // fraction of a unit asked for but not yet run
};

}  // namespace zv
