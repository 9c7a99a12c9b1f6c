/*
 * Checks the bounded pool that runs password hashes: what it refuses, what stopping drops, and
 * that it survives a job that throws. Promises hold jobs at known points, so the results do not
 * depend on timing.
 */
#include "server/accounts/hash_pool.h"
#include "server/cores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace zv::server {
namespace {

TEST(HashPool, AFullQueueRefusesAtOnceAndStopDropsWhatIsStillQueued) {
  HashPool pool(1, 2);
  std::promise<void> release;
  std::shared_future<void> gate(release.get_future());
  std::promise<void> running;
  std::function<void()> blocker = [&] {
    running.set_value();
    gate.wait();
  };
  ASSERT_TRUE(pool.trySubmit(blocker));
  running.get_future().wait();  // the only thread is busy

  std::atomic<int> ran{0};
  // Each queued job holds a copy, so the count falls back to 1 once both jobs are destroyed.
  auto witness = std::make_shared<int>(0);
  for (int i = 0; i < 2; ++i) {
    std::function<void()> job = [&ran, witness] { ++ran; };
    ASSERT_TRUE(pool.trySubmit(job)) << i;
  }
  std::function<void()> third = [&ran] { ++ran; };
  EXPECT_FALSE(pool.trySubmit(third)) << "past the bound: refused, not queued";
  EXPECT_TRUE(third) << "a refused job is left to the caller";

  // stop() drops the queue, then waits for the running job.
  std::thread stopper([&] { pool.stop(); });
  // The gate is still shut while this waits. A stop() that waited for the running job first would
  // keep the count up until the deadline, and the test would fail instead of hanging.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (witness.use_count() > 1 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  EXPECT_EQ(witness.use_count(), 1) << "queued jobs are destroyed before the running one ends";
  release.set_value();
  stopper.join();
  EXPECT_EQ(ran, 0) << "dropped jobs never run";
  std::function<void()> late = [] {};
  EXPECT_FALSE(pool.trySubmit(late)) << "a stopped pool takes nothing";
}

TEST(HashPool, JobsRunOnEveryThreadAndAFailingJobDoesNotStopThePool) {
  HashPool pool(3, 100);
  EXPECT_EQ(pool.threads(), 3u);
  // An exception that leaves a std::thread's function ends the process, so the pool has to catch
  // it.
  std::function<void()> bad = [] { throw std::runtime_error("boom"); };
  ASSERT_TRUE(pool.trySubmit(bad));
  std::atomic<int> ran{0};
  std::promise<void> all;
  for (int i = 0; i < 50; ++i) {
    std::function<void()> job = [&] {
      // Just one job sees the count reach 50, so the promise is set once; a second set_value()
      // would throw.
      if (++ran == 50) all.set_value();
    };
    ASSERT_TRUE(pool.trySubmit(job));
  }
  all.get_future().wait();
  EXPECT_EQ(ran, 50);
  EXPECT_GE(usableCores(), 1u);
}

}  // namespace
}  // namespace zv::server
