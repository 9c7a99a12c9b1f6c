/*
 * Passes callbacks from posting threads to the draining one: post() appends under the mutex, and
 * drain() swaps the whole queue out and runs the batch unlocked, so a callback may itself post()
 * without deadlock.
 */
#include "platform/main_loop_queue.h"

#include <exception>
#include <utility>

#include "platform/log.h"

namespace zv {

void MainLoopQueue::post(std::string label, std::function<void()> fn) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mu_);
    items_.push_back({std::move(label), std::move(fn)});
    // Copied under the lock but called after it, so a hook that uses this queue cannot deadlock.
    wake = wake_;
  }
  if (wake) wake();
}

std::size_t MainLoopQueue::drain(Log* log) {
  std::deque<Item> batch;
  {
    std::lock_guard lock(mu_);
    batch.swap(items_);
  }
  for (auto& item : batch) {
    try {
      if (item.fn) item.fn();
    } catch (const std::exception& e) {
      if (log) log->error("MainLoop", item.label + " failed: " + e.what());
    } catch (...) {
      if (log) log->error("MainLoop", item.label + " failed");
    }
  }
  // Items that threw or had no function count too.
  return batch.size();
}

std::size_t MainLoopQueue::size() const {
  std::lock_guard lock(mu_);
  return items_.size();
}

void MainLoopQueue::setWakeup(std::function<void()> wake) {
  std::lock_guard lock(mu_);
  wake_ = std::move(wake);
}

}  // namespace zv
