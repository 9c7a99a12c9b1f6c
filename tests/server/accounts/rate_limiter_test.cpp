/*
 * Drives the login back-off, the sign-up limit and the wording of waits with time points made by
 * hand, so no test sleeps. A login attempt is a pair of calls: begin returns a wait, or zero and a
 * reserved place, which failed, succeeded or abandoned then ends. Places still in flight count
 * against the free tries, so a test that leaves one open changes what the next begin returns.
 */
#include "server/accounts/rate_limiter.h"

#include <gtest/gtest.h>

namespace zv::server {
namespace {

using std::chrono::seconds;

class LoginBackoffTest : public ::testing::Test {
 protected:
  // Three free tries, then 10 s doubling up to 60 s; forgotten after 300 s.
  LoginBackoff backoff_{BackoffRule{3, seconds(10), seconds(60), seconds(300)}, 100};
  Clock::time_point t_ = Clock::time_point() + std::chrono::hours(1);

  Clock::duration fail(const std::string& key = "k") {
    auto wait = backoff_.begin(key, t_);
    // Only an attempt that was let through is ended as a failure; a non-zero wait means none was
    // started.
    if (wait == Clock::duration::zero()) backoff_.failed(key, t_);
    return wait;
  }
};

TEST_F(LoginBackoffTest, AFewFreeTriesThenDelaysThatDoubleUpToTheCap) {
  EXPECT_EQ(fail(), Clock::duration::zero());
  EXPECT_EQ(fail(), Clock::duration::zero());
  EXPECT_EQ(fail(), Clock::duration::zero());  // the third failure locks
  EXPECT_EQ(backoff_.begin("k", t_), seconds(10));
  EXPECT_EQ(backoff_.begin("other", t_), Clock::duration::zero()) << "keys are apart";
  backoff_.abandoned("other");
  // Each round waits out the present lock, fails once more and reads the new one. The fourth
  // failure gives 20 s and the fifth 40 s; the sixth would give 80 s but stops at 60.
  for (auto expected : {seconds(20), seconds(40), seconds(60), seconds(60)}) {
    t_ += backoff_.begin("k", t_);  // wait out the lock
    EXPECT_EQ(fail(), Clock::duration::zero());
    EXPECT_EQ(backoff_.begin("k", t_), expected);
  }
}

TEST_F(LoginBackoffTest, ProvingThePasswordClearsTheKeyAndQuietForgetsIt) {
  fail();
  fail();
  ASSERT_EQ(backoff_.begin("k", t_), Clock::duration::zero());
  // Had the count stayed at two, the next failure would lock and the one after it would see a
  // wait.
  backoff_.succeeded("k", true);
  EXPECT_EQ(fail(), Clock::duration::zero());
  EXPECT_EQ(fail(), Clock::duration::zero());
  EXPECT_EQ(fail(), Clock::duration::zero());
  EXPECT_GT(backoff_.begin("k", t_), Clock::duration::zero());
  t_ += seconds(300);
  EXPECT_EQ(fail(), Clock::duration::zero()) << "failures are forgotten after a quiet spell";
  EXPECT_EQ(fail(), Clock::duration::zero());
}

TEST_F(LoginBackoffTest, ParallelAttemptsCannotOverrunTheBudget) {
  // Three tries left: three may run at once, a fourth waits.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(backoff_.begin("k", t_), Clock::duration::zero());
  // No failure is recorded yet, so this wait comes from the places in flight alone.
  EXPECT_GT(backoff_.begin("k", t_), Clock::duration::zero());
  for (int i = 0; i < 3; ++i) backoff_.failed("k", t_);
  t_ += seconds(10);
  // Past the threshold, one at a time.
  ASSERT_EQ(backoff_.begin("k", t_), Clock::duration::zero());
  EXPECT_GT(backoff_.begin("k", t_), Clock::duration::zero());
  // An attempt that never ran gives its place back and counts no failure.
  backoff_.abandoned("k");
  ASSERT_EQ(backoff_.begin("k", t_), Clock::duration::zero());
  backoff_.succeeded("k", false);
  EXPECT_EQ(backoff_.begin("k", t_), Clock::duration::zero()) << "no lock: nothing failed";
}

TEST(LoginBackoff, KeysAreCappedDroppingTheLeastRecentlyUsed) {
  LoginBackoff b(BackoffRule{1, seconds(10), seconds(10), seconds(300)}, 2);
  Clock::time_point t{};
  for (const char* k : {"a", "b"}) {
    ASSERT_EQ(b.begin(k, t), Clock::duration::zero());
    b.failed(k, t);
  }
  // Even a refused begin counts as a use, which leaves b the oldest of the two.
  EXPECT_GT(b.begin("a", t), Clock::duration::zero());  // a is now the most recent
  ASSERT_EQ(b.begin("c", t), Clock::duration::zero());  // drops b
  EXPECT_EQ(b.keys(), 2u);
  EXPECT_EQ(b.begin("b", t), Clock::duration::zero());
  EXPECT_GT(b.begin("a", t) + b.begin("c", t), Clock::duration::zero());
}

TEST(SignupLimit, CountsPerKeyInEachWindow) {
  SignupLimit limit(2, seconds(3600), 100);
  Clock::time_point t{};
  EXPECT_TRUE(limit.take("1.2.3.4", t));
  EXPECT_TRUE(limit.take("1.2.3.4", t));
  EXPECT_FALSE(limit.take("1.2.3.4", t + seconds(3599)));
  EXPECT_TRUE(limit.take("5.6.7.8", t));
  // The refused take was not counted: two taken less one given back leaves room for one.
  limit.giveBack("1.2.3.4");
  EXPECT_TRUE(limit.take("1.2.3.4", t)) << "a sign-up that never ran is given back";
  EXPECT_TRUE(limit.take("1.2.3.4", t + seconds(3600)));
  EXPECT_TRUE(SignupLimit(0, seconds(1), 1).take("x", t)) << "0 turns the limit off";
}

TEST(RateLimits, WaitsAreSaidInWholeSecondsOrMinutes) {
  EXPECT_EQ(waitInWords(std::chrono::milliseconds(200)), "1 second");
  // Waits round up, so nobody is told to return too early: 121 s is said as 3 minutes, not 2.
  EXPECT_EQ(waitInWords(seconds(30)), "30 seconds");
  EXPECT_EQ(waitInWords(seconds(119)), "119 seconds");
  EXPECT_EQ(waitInWords(seconds(121)), "3 minutes");
  EXPECT_EQ(waitInWords(seconds(900)), "15 minutes");
}

}  // namespace
}  // namespace zv::server
