// The room threads' event loop in rounds: everything posted runs, from any
// thread, it ends as run() does, and a busy loop handles what arrives in
// bunches, about one an interval, rather than each arrival on its own.
#include "server/room/event_rounds.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace zv::server::room::testing {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(EventRounds, RunsWhatOtherThreadsPostAndEndsWhenStopped) {
  for (auto interval : {0us, 500us}) {
    asio::io_context io(1);
    auto work = asio::make_work_guard(io);
    std::atomic<int> ran{0};
    std::thread loop([&] { runInRounds(io, interval); });
    for (int i = 0; i < 200; ++i) {
      asio::post(io, [&] { ++ran; });
      if (i % 20 == 0) std::this_thread::sleep_for(200us);
    }
    asio::post(io, [&] { io.stop(); });
    loop.join();
    EXPECT_EQ(ran, 200) << interval.count();
  }
}

TEST(EventRounds, EndsWhenOutOfWorkAsRunDoes) {
  asio::io_context io(1);
  int chain = 0;
  std::function<void()> next = [&] {
    if (++chain < 50) asio::post(io, next);
  };
  asio::post(io, next);
  runInRounds(io, 1ms);  // returns: nothing is left to do
  EXPECT_EQ(chain, 50);
}

// Arrivals every 100 µs or so for 60 ms: run as they come they would be
// spread evenly; in rounds of 2 ms they run in bunches, one bunch about
// every 2 ms (a bunch: handlers run less than a millisecond apart).
TEST(EventRounds, ABusyLoopHandlesWhatArrivedInBunchesAboutOnceAnInterval) {
  constexpr auto interval = 2ms;
  asio::io_context io(1);
  auto work = asio::make_work_guard(io);
  std::vector<Clock::time_point> ran;  // the loop's thread only
  std::thread loop([&] { runInRounds(io, interval); });
  const auto start = Clock::now();
  int posted = 0;
  while (Clock::now() - start < 60ms) {
    asio::post(io, [&] { ran.push_back(Clock::now()); });
    ++posted;
    std::this_thread::sleep_for(100us);
  }
  const auto elapsed = Clock::now() - start;
  asio::post(io, [&] { io.stop(); });
  loop.join();
  ASSERT_EQ(static_cast<int>(ran.size()), posted);
  int bunches = 1;
  for (std::size_t i = 1; i < ran.size(); ++i)
    if (ran[i] - ran[i - 1] > 1ms) ++bunches;
  const auto intervals = static_cast<int>(elapsed / interval);
  EXPECT_GE(bunches, intervals / 2) << "arrivals were not handled as they came in rounds";
  EXPECT_LE(bunches, intervals + 5) << "more wake-ups than one an interval";
  EXPECT_GE(posted / bunches, 4) << "bunches of " << posted << " / " << bunches;
}

}  // namespace
}  // namespace zv::server::room::testing
