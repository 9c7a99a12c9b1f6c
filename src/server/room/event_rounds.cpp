#include "server/room/event_rounds.h"

#include <thread>

namespace zv::server::room {

void runInRounds(boost::asio::io_context& io, std::chrono::microseconds interval) {
  if (interval <= std::chrono::microseconds::zero()) {
    io.run();
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::time_point began{};  // when the last round began
  // run_one() waits for a round's first handler, poll() runs the rest.
  while (io.run_one() > 0) {
    const auto now = Clock::now();
    io.poll();
    if (io.stopped()) return;
    if (now - began < interval) {
      began += interval;
      std::this_thread::sleep_until(began);
    } else {
      began = now;
    }
  }
}

}  // namespace zv::server::room
