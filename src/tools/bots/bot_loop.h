#pragma once
// BotLoop: the one thread that runs every bot of a fleet.
//
// The bots' HTTP and room clients hand their results to queue() from their
// network threads; the loop drains it and fires the timers that are due, in
// deadline order, all on the thread that calls run(). Nothing a bot does runs
// anywhere else, so bots need no locks.
//
// A timer belongs to whoever started it: cancel() it before the owner goes
// (LudoBot cancels its own in its destructor). Timers started while the loop
// runs a callback fire on a later pass, never inside the one that started
// them.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform/log.h"
#include "platform/main_loop_queue.h"

namespace zv::bots {

class BotLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using TimerId = std::uint64_t;

  BotLoop();
  ~BotLoop();
  BotLoop(const BotLoop&) = delete;
  BotLoop& operator=(const BotLoop&) = delete;

  // Where the network clients post their results.
  MainLoopQueue& queue() { return queue_; }
  Log& log() { return log_; }

  // Runs fn on the loop after delay (0: on the next pass); its id, never 0.
  TimerId after(Clock::duration delay, std::function<void()> fn);
  // Forgets a timer that has not fired; 0 and unknown ids are ignored.
  void cancel(TimerId id);
  std::size_t timers() const { return byId_.size(); }

  // Runs callbacks and timers until done() holds after a pass or the deadline
  // passes; whether done() held. done is checked before the first pass too.
  bool run(Clock::time_point deadline, const std::function<bool()>& done);
  // Makes run() return at its next check, and every later run() at once,
  // until resume() (any thread).
  void interrupt();
  void resume();

 private:
  void wake();
  // One pass: what is queued, then the timers due now.
  void pass();

  MainLoopQueue queue_;
  Log log_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool woken_ = false;        // guarded by mu_
  bool interrupted_ = false;  // guarded by mu_
  TimerId nextId_ = 1;
  std::multimap<Clock::time_point, TimerId> due_;
  std::map<TimerId, std::pair<Clock::time_point, std::function<void()>>> byId_;
};

}  // namespace zv::bots
