/*
 * Runs queued callbacks and due timers on the thread that calls run(), and sleeps in between.
 * Other threads reach it through the queue's wakeup or interrupt(), which set a flag under the
 * mutex and signal the condition variable. The timer maps have no lock, so after() and cancel()
 * belong on the loop's thread. due_ orders the timers and byId_ holds their functions; both must
 * change together.
 */
#include "tools/bots/bot_loop.h"

#include <exception>
#include <vector>

namespace zv::bots {

BotLoop::BotLoop() {
  queue_.setWakeup([this] { wake(); });
}

BotLoop::~BotLoop() {
  // Unhooked because the wakeup points to this object.
  queue_.setWakeup(nullptr);
}

void BotLoop::wake() {
  {
    std::lock_guard lock(mu_);
    woken_ = true;
  }
  cv_.notify_one();
}

void BotLoop::interrupt() {
  {
    std::lock_guard lock(mu_);
    interrupted_ = true;
  }
  cv_.notify_one();
}

BotLoop::TimerId BotLoop::after(Clock::duration delay, std::function<void()> fn) {
  const TimerId id = nextId_++;
  const auto at =
      Clock::now() + (delay < Clock::duration::zero() ? Clock::duration::zero() : delay);
  due_.emplace(at, id);
  byId_.emplace(id, std::make_pair(at, std::move(fn)));
  return id;
}

void BotLoop::cancel(TimerId id) {
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  // Several timers can share one time, so the id picks the right entry.
  auto [from, to] = due_.equal_range(it->second.first);
  for (auto d = from; d != to; ++d)
    if (d->second == id) {
      due_.erase(d);
      break;
    }
  byId_.erase(it);
}

void BotLoop::pass() {
  queue_.drain(&log_);
  // Only the timers due when the pass began: one that starts another with no
  // delay does not keep this pass going.
  const auto now = Clock::now();
  std::vector<TimerId> ready;
  for (auto it = due_.begin(); it != due_.end() && it->first <= now; ++it)
    ready.push_back(it->second);
  for (TimerId id : ready) {
    auto it = byId_.find(id);
    if (it == byId_.end()) continue;  // cancelled by an earlier one
    // Moved out and forgotten before the call, so fn may start or cancel timers without touching
    // the entry it came from.
    auto fn = std::move(it->second.second);
    cancel(id);
    try {
      fn();
    } catch (const std::exception& e) {
      log_.error("BotLoop", std::string("timer failed: ") + e.what());
    }
  }
}

void BotLoop::resume() {
  std::lock_guard lock(mu_);
  interrupted_ = false;
}

bool BotLoop::run(Clock::time_point deadline, const std::function<bool()>& done) {
  while (true) {
    if (done && done()) return true;
    {
      std::unique_lock lock(mu_);
      if (interrupted_) return false;
    }
    const auto now = Clock::now();
    if (now >= deadline) return false;
    pass();
    if (done && done()) return true;
    auto until = deadline;
    if (!due_.empty() && due_.begin()->first < until) until = due_.begin()->first;
    std::unique_lock lock(mu_);
    // A wake() during the pass has left woken_ set, so this wait returns at once and no result
    // sits until the next timer.
    if (queue_.size() == 0) cv_.wait_until(lock, until, [this] { return woken_ || interrupted_; });
    woken_ = false;
  }
}

}  // namespace zv::bots
