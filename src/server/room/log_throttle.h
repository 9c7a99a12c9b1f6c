#pragma once
// Events that strangers can cause by the thousand (failed handshakes,
// connections that close before a session, openings refused): counted, and
// said in the log at most once an interval, with the number of each kind
// since the last line.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace zv::server::room {

template <std::size_t Kinds = 1>
class LogThrottleOf {
 public:
  using Counts = std::array<std::uint64_t, Kinds>;

  explicit LogThrottleOf(std::chrono::steady_clock::duration every = std::chrono::seconds(10))
      : every_(every) {}

  // Counts one of kind; the numbers of each kind to log now (this one
  // included), or all 0 while the last line is younger than the interval.
  // Any thread.
  Counts count(std::size_t kind = 0) {
    std::lock_guard lock(mu_);
    ++unlogged_[kind];
    const auto now = std::chrono::steady_clock::now();
    if (logged_ != std::chrono::steady_clock::time_point{} && now - logged_ < every_) return {};
    logged_ = now;
    Counts out = unlogged_;
    unlogged_ = {};
    return out;
  }

 private:
  std::mutex mu_;
  std::chrono::steady_clock::duration every_;
  Counts unlogged_{};
  std::chrono::steady_clock::time_point logged_{};
};

using LogThrottle = LogThrottleOf<1>;

}  // namespace zv::server::room
