#include "server/redis/redis_worker.h"

namespace zv::server::redis {

RedisWorker::RedisWorker(RedisAddress address, std::chrono::milliseconds timeout)
    : link_(std::move(address), timeout), thread_([this] { loop(); }) {}

RedisWorker::~RedisWorker() {
  stop();
}

void RedisWorker::post(Clock::time_point at, Clock::time_point deadline, Job job) {
  {
    std::lock_guard lock(mu_);
    if (!stopping_) {
      jobs_.emplace(at, Entry{deadline, std::move(job)});
      wake_.notify_one();
      return;
    }
  }
  job(nullptr);  // too late: the worker is gone
}

void RedisWorker::stop(std::chrono::milliseconds grace) {
  {
    std::lock_guard lock(mu_);
    if (stopping_) {
      // A second stop only waits for the first.
    } else {
      stopping_ = true;
      stopBy_ = Clock::now() + grace;
    }
    wake_.notify_one();
  }
  if (thread_.joinable() && !onWorker()) thread_.join();
}

void RedisWorker::loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    if (jobs_.empty()) {
      if (stopping_) return;
      wake_.wait(lock);
      continue;
    }
    auto first = jobs_.begin();
    const auto now = Clock::now();
    // While stopping, later jobs run now (or give up once the grace is over).
    if (first->first > now && !stopping_) {
      wake_.wait_until(lock, first->first);
      continue;
    }
    Entry e = std::move(first->second);
    jobs_.erase(first);
    const bool late = now > e.deadline || (stopping_ && now > stopBy_);
    lock.unlock();
    e.job(late ? nullptr : &link_);
    lock.lock();
  }
}

}  // namespace zv::server::redis
