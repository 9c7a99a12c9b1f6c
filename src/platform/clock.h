#pragma once
// Host-driven time. The host sets these before each fixed tick and frame; nothing
// reads a wall clock. During a fixed tick `time` is the tick's time.
#include <cstdint>

namespace zv {

struct Clock {
  double time = 0;       // seconds since the engine started
  double deltaTime = 0;  // seconds since the previous frame (or tick, during a tick)
  double fixedDeltaTime = 0.02;
  std::int64_t frame = 0;  // frames begun so far
  std::int64_t fixedTicks = 0;
  bool inFixedTick = false;
};

}  // namespace zv
