#include "server/sql/pool.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace zv::server::sql {

namespace {
constexpr int kConflictAttempts = 40;
constexpr int kLostAttempts = 8;  // pauses of 50 ms doubling to 1.6 s: about 10 s in all
}  // namespace

Pool::Pool(Connect connect) : connect_(std::move(connect)) {}

Pool::~Pool() = default;

Pool::Lease::~Lease() {
  if (c_) pool_.giveBack(std::move(c_));
}

Pool::Lease Pool::lease() {
  {
    std::lock_guard lock(mu_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
  }
  return Lease(*this, connect_());
}

void Pool::giveBack(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mu_);
  if (c->usable())
    idle_.push_back(std::move(c));
  else
    idle_.clear();  // one broke: the others most likely went with it (a server restart)
}

std::uint64_t Pool::retries() const {
  std::lock_guard lock(mu_);
  return retries_;
}

bool Pool::mayRunAgain(const Error& e, Retry retry, bool commitSent, int& conflicts, int& losses) {
  using Kind = Error::Kind;
  std::chrono::milliseconds pause{0};
  if (e.kind() == Kind::Conflict) {
    if (++conflicts >= kConflictAttempts) return false;
    thread_local std::minstd_rand rng{std::random_device{}()};
    const int most = 1 << std::min(conflicts, 5);  // up to 32 ms
    pause = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, most)(rng));
  } else if (e.kind() == Kind::Lost) {
    if (commitSent && retry != Retry::Always) return false;
    if (++losses >= kLostAttempts) return false;
    pause = std::chrono::milliseconds(losses == 1 ? 0 : 50 << std::min(losses - 2, 5));
  } else {
    return false;
  }
  {
    std::lock_guard lock(mu_);
    ++retries_;
  }
  if (pause.count() > 0) std::this_thread::sleep_for(pause);
  return true;
}

}  // namespace zv::server::sql
