#pragma once
// MainLoopQueue: the one way a worker thread hands results to the main loop.
//
// Any thread may post(); only the main loop drains. Each item runs on its own:
// one that throws is logged with its label and the rest still run, in the
// order they were posted. Items posted while draining wait for the next drain,
// so a callback that posts again cannot starve the frame. The window may set a
// wake-up hook to leave its event wait when something arrives.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace zv {

class Log;

class MainLoopQueue {
 public:
  // Queues fn; label says what it is ("HTTP reply LOGIN") for the log.
  void post(std::string label, std::function<void()> fn);
  // Main loop: runs every item queued before the call. Returns how many ran.
  std::size_t drain(Log* log);
  std::size_t size() const;
  // Called (on the posting thread) after each post; "" to clear.
  void setWakeup(std::function<void()> wake);

 private:
  struct Item {
    std::string label;
    std::function<void()> fn;
  };
  mutable std::mutex mu_;
  std::deque<Item> items_;  // guarded by mu_
  std::function<void()> wake_;
};

}  // namespace zv
