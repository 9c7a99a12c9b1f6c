#pragma once
// A thread with its own Redis connection that runs jobs in the order of
// their time, so that no Redis call ever runs on a caller's thread. A job
// that is due after its deadline, or still queued when the worker stops
// and its time is up, runs with no link and answers its caller with a
// failure: every job's caller hears back exactly once.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "server/redis/redis_link.h"

namespace zv::server::redis {

class RedisWorker {
 public:
  using Clock = std::chrono::steady_clock;
  using Job = std::function<void(RedisLink* link)>;  // null link: give up

  RedisWorker(RedisAddress address, std::chrono::milliseconds timeout);
  ~RedisWorker();  // stop()
  RedisWorker(const RedisWorker&) = delete;
  RedisWorker& operator=(const RedisWorker&) = delete;

  // Runs job at at (now when earlier) unless deadline passed by then.
  void post(Clock::time_point at, Clock::time_point deadline, Job job);
  void post(Clock::time_point deadline, Job job) { post(Clock::now(), deadline, std::move(job)); }
  // Runs what is due within grace, gives up the rest and joins the thread.
  void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(1000));
  bool onWorker() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  struct Entry {
    Clock::time_point deadline;
    Job job;
  };
  void loop();

  RedisLink link_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::multimap<Clock::time_point, Entry> jobs_;  // guarded by mu_
  bool stopping_ = false;                         // guarded by mu_
  Clock::time_point stopBy_{};                    // guarded by mu_
  std::thread thread_;
};

}  // namespace zv::server::redis
