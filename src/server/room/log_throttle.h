#pragma once
// Events that strangers can cause by the thousand (failed handshakes,
// connections that close before a session): counted, and said in the log at
// most once an interval, with the number since the last line.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <utility>

namespace zv::server::room {

class LogThrottle {
 public:
  explicit LogThrottle(std::chrono::steady_clock::duration every = std::chrono::seconds(10))
      : every_(every) {}

  // Counts one; the number to log now (this one included), or 0 while the
  // last line is younger than the interval. Any thread.
  std::uint64_t count() {
    std::lock_guard lock(mu_);
    ++unlogged_;
    const auto now = std::chrono::steady_clock::now();
    if (logged_ != std::chrono::steady_clock::time_point{} && now - logged_ < every_) return 0;
    logged_ = now;
    return std::exchange(unlogged_, 0);
  }

 private:
  std::mutex mu_;
  std::chrono::steady_clock::duration every_;
  std::uint64_t unlogged_ = 0;
  std::chrono::steady_clock::time_point logged_{};
};

}  // namespace zv::server::room
