#pragma once
// The threads that run password hashing, apart from the threads that serve
// connections, so a flood of logins never holds up any other request.
//
// A fixed number of threads (by default one per core this process may run
// on) takes jobs from a queue of bounded length; trySubmit refuses at once
// when the queue is full, so the caller can answer "busy" instead of waiting.
// The threads run at the lowest scheduling priority: on a saturated machine
// the serving threads get the processor first. stop() drops the jobs still
// queued (destroying them unrun), waits for the running ones and joins.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/cores.h"

namespace zv::server {

class HashPool {
 public:
  // threads 0 = one per usable core; queueLimit counts waiting jobs only.
  HashPool(std::size_t threads, std::size_t queueLimit);
  ~HashPool();  // stop()
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  // Queues job; false (job untouched) when the queue is full or the pool stopped.
  bool trySubmit(std::function<void()>& job);
  void stop();

  std::size_t threads() const { return threads_.size(); }
  // The room server still asks here; server/cores.h is the place to ask.
  static std::size_t usableCores() { return server::usableCores(); }

 private:
  void run();

  std::size_t queueLimit_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zv::server
