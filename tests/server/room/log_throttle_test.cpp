// The log throttle: the first event of a quiet spell is said at once, the
// ones after it wait for the interval and come with their numbers by kind.
#include "server/room/log_throttle.h"

#include <gtest/gtest.h>

#include <thread>

namespace zv::server::room {
namespace {

using Counts = LogThrottleOf<2>::Counts;

TEST(LogThrottleTest, OneLineAnIntervalWithEveryKindCountedSinceTheLast) {
  LogThrottleOf<2> throttle(std::chrono::milliseconds(200));
  EXPECT_EQ(throttle.count(0), (Counts{1, 0})) << "the first is said at once";
  EXPECT_EQ(throttle.count(1), (Counts{0, 0}));
  EXPECT_EQ(throttle.count(1), (Counts{0, 0}));
  EXPECT_EQ(throttle.count(0), (Counts{0, 0}));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(throttle.count(1), (Counts{1, 3})) << "the held ones and this one";
  EXPECT_EQ(throttle.count(0), (Counts{0, 0}));
}

}  // namespace
}  // namespace zv::server::room
