/*
 * Checks when coroutines and repeating invokes owned by a component run, and what ends them. The
 * fixture puts one Probe on a node; tests start work on it, step the host by frames or seconds,
 * and compare counters or recorded times.
 */
#include <gtest/gtest.h>

#include "probe.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

class Routines : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    layout("R", R"({"nodes":[{"name":"A"}]})");
    ASSERT_FALSE(engine().openScene("R"));
    probe = &node("A").addComponent<Probe>();
  }
  Probe* probe = nullptr;
  std::vector<double> seen;
};

TEST_F(Routines, AWaitResumesOnTheFirstFrameAtOrAfterItsDeadline) {
  // The lambda captures nothing and takes references as parameters, which the coroutine frame
  // keeps, so the frame does not depend on the lambda object.
  auto r = [](Engine& e, std::vector<double>& seen) -> Routine {
    co_await wait(0.1);  // frames are 1/60 s apart: 0.1 s is frame 6 exactly
    seen.push_back(e.time());
    co_await wait(0.01);  // not on a frame boundary: the next frame after it
    seen.push_back(e.time());
  };
  probe->startRoutine(r(engine(), seen));
  host->advance(1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0], 6.0 / 60, 1e-9);
  // The second wait ends at 0.11 s, which is 6.6 frames, so it resumes on frame 7.
  EXPECT_NEAR(seen[1], 7.0 / 60, 1e-9);
}

TEST_F(Routines, UntilIsTestedOnceAFrameAndNestedRoutinesRunToCompletion) {
  bool flag = false;
  int steps = 0;
  auto inner = [](int& steps) -> Routine {
    ++steps;
    co_await nextFrame();
    ++steps;
  };
  // Captures live in the lambda object, not in the coroutine frame, so the lambda must outlive the
  // routine.
  auto outer = [&]() -> Routine {
    co_await until([&] { return flag; });
    co_await inner(steps);
    ++steps;
  };
  probe->startRoutine(outer());
  host->frames(3);
  EXPECT_EQ(steps, 0);
  flag = true;
  host->frames(1);
  // The condition holds, and in the same frame the inner routine starts and runs to its first
  // wait.
  EXPECT_EQ(steps, 1);
  host->frames(1);
  // One more frame finishes the inner routine (2) and lets the outer one continue at once (3).
  EXPECT_EQ(steps, 3);
}

TEST_F(Routines, ARoutineNeverResumesAfterItsComponentIsDestroyed) {
  int resumed = 0;
  auto r = [&]() -> Routine {
    for (;;) {
      co_await nextFrame();
      ++resumed;
    }
  };
  probe->startRoutine(r());
  host->frames(2);
  EXPECT_EQ(resumed, 2);
  node("A").destroy();
  host->frames(3);
  EXPECT_EQ(resumed, 2);
}

TEST_F(Routines, HidingStopsRoutinesButInvokesKeepRunning) {
  int routineTicks = 0, invokes = 0;
  auto r = [&]() -> Routine {
    for (;;) {
      co_await nextFrame();
      ++routineTicks;
    }
  };
  probe->startRoutine(r());
  probe->invokeRepeating([&] { ++invokes; }, 0.5, 0.5);
  host->advance(1);
  // Calls at 0.5 s and 1.0 s; the hidden second adds those at 1.5 s and 2.0 s, making 4.
  EXPECT_EQ(invokes, 2);
  node("A").setActive(false);
  const int before = routineTicks;
  host->advance(1);
  EXPECT_EQ(routineTicks, before);
  EXPECT_EQ(invokes, 4);
}

TEST_F(Routines, InvokeRepeatingDoesNotDriftOverManyRepeats) {
  int n = 0;
  probe->invokeRepeating([&] { ++n; }, 0, 0.3);  // 0.3 s is not a whole number of frames
  host->advance(30);
  EXPECT_EQ(n, 101);  // at 0, 0.3, ..., 30.0
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLoggedWithTheOwner) {
  auto r = []() -> Routine {
    co_await nextFrame();
    throw std::runtime_error("bad step");
  };
  probe->startRoutine(r(), "failing");
  // Empties the log, so that the single error counted below can only come from the routine.
  host->log().take();
  host->frames(2);
  // A routine that threw must leave the scheduler and not be resumed again.
  EXPECT_EQ(scene().scheduler().count(), 0u);
  auto errs = host->log().take(LogLevel::Error);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].source, "Probe");
  EXPECT_NE(errs[0].message.find("bad step"), std::string::npos);
}

}  // namespace
}  // namespace zv::test
