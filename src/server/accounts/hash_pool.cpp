#include "server/accounts/hash_pool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>

#include "server/cores.h"
#include "server/server_log.h"

namespace zv::server {
namespace {

// Niceness of the hashing threads: far enough below the serving threads that
// those win the processor whenever both want it, yet hashing still advances
// under full load.
constexpr int kHashNice = 10;

}  // namespace

HashPool::HashPool(std::size_t threads, std::size_t queueLimit) : queueLimit_(queueLimit) {
  if (threads == 0) threads = server::usableCores();
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

HashPool::~HashPool() {
  stop();
}

bool HashPool::trySubmit(std::function<void()>& job) {
  {
    std::lock_guard lock(mu_);
    if (stopping_ || queue_.size() >= queueLimit_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void HashPool::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
  dropped.clear();  // outside the lock: a job's captures may do work when destroyed
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

void HashPool::run() {
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kHashNice);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mu_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      job();
    } catch (const std::exception& e) {
      serverLog(ServerLogLevel::Error, std::string("hashing job failed: ") + e.what());
    }
  }
}

}  // namespace zv::server
