#include "server/sql/pool.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace zv::server::sql {

namespace {
constexpr int kConflictAttempts = 40;
}  // namespace

Pool::Pool(Connect connect, std::chrono::milliseconds lostFor)
    : connect_(std::move(connect)), lostFor_(lostFor) {}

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

bool Pool::mayRunAgain(const Error& e, Retry retry, bool commitSent, Attempts& failed) {
  using Kind = Error::Kind;
  using namespace std::chrono;
  milliseconds pause{0};
  if (e.kind() == Kind::Conflict) {
    if (++failed.conflicts >= kConflictAttempts) return false;
    thread_local std::minstd_rand rng{std::random_device{}()};
    const int most = 1 << std::min(failed.conflicts, 5);  // up to 32 ms
    pause = milliseconds(std::uniform_int_distribution<int>(0, most)(rng));
  } else if (e.kind() == Kind::Lost) {
    if (commitSent && retry != Retry::Always) return false;
    const auto now = steady_clock::now();
    if (++failed.losses == 1) failed.firstLoss = now;
    const auto deadline = failed.firstLoss + lostFor_;
    if (now >= deadline) return false;
    const auto left = ceil<milliseconds>(deadline - now);
    // At once, then 50 ms doubling to 1.6 s, the last pause cut to the window.
    pause = milliseconds(failed.losses == 1 ? 0 : 50 << std::min(failed.losses - 2, 5));
    pause = std::min(pause, left);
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
