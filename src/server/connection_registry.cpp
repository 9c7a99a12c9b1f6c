/*
 * Tracks open connections up to a cap. all_ holds an Entry for each, and an idle one also stands
 * in idle_, with idleAt marking its place; mu_ guards both. After admit(), idle() and busy() move
 * a connection in and out of that list, until remove() drops it and wakes waitEmpty() if it was
 * the last.
 */
#include "server/connection_registry.h"

#include <vector>

namespace zv::server {

bool ConnectionRegistry::admit(const std::shared_ptr<HttpConnection>& c,
                               const std::function<void(std::shared_ptr<HttpConnection>)>& evict) {
  std::shared_ptr<HttpConnection> victim;
  {
    std::lock_guard lock(mu_);
    if (all_.size() >= max_) {
      // The longest idle that still exists; it stays counted until it closes.
      while (!idle_.empty() && !victim) {
        // Always found, as idle_ holds only keys of all_.
        auto it = all_.find(idle_.front());
        unidle(it->second);
        victim = it->second.connection.lock();
      }
      if (!victim) return false;
    }
    all_[c.get()] = Entry{c, idle_.end(), false};
  }
  evict(std::move(victim));
  return true;
}

// The caller must hold mu_.
void ConnectionRegistry::unidle(Entry& e) {
  if (!e.isIdle) return;
  idle_.erase(e.idleAt);
  e.isIdle = false;
}

void ConnectionRegistry::idle(HttpConnection* c) {
  std::lock_guard lock(mu_);
  auto it = all_.find(c);
  if (it == all_.end() || it->second.isIdle) return;
  it->second.idleAt = idle_.insert(idle_.end(), c);
  it->second.isIdle = true;
}

void ConnectionRegistry::busy(HttpConnection* c) {
  std::lock_guard lock(mu_);
  auto it = all_.find(c);
  if (it != all_.end()) unidle(it->second);
}

void ConnectionRegistry::remove(HttpConnection* c) {
  std::lock_guard lock(mu_);
  auto it = all_.find(c);
  if (it == all_.end()) return;
  // Must precede the erase, or idle_ would keep a pointer that all_ no longer knows.
  unidle(it->second);
  all_.erase(it);
  if (all_.empty()) emptied_.notify_all();
}

std::size_t ConnectionRegistry::size() const {
  std::lock_guard lock(mu_);
  return all_.size();
}

void ConnectionRegistry::forEach(
    const std::function<void(std::shared_ptr<HttpConnection>)>& f) const {
  std::vector<std::shared_ptr<HttpConnection>> open;
  {
    std::lock_guard lock(mu_);
    for (const auto& [raw, e] : all_)
      if (auto c = e.connection.lock()) open.push_back(std::move(c));
  }
  // The copied shared_ptrs keep each connection alive during f, which may itself call remove().
  for (auto& c : open) f(c);
}

bool ConnectionRegistry::waitEmpty(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu_);
  return emptied_.wait_for(lock, limit, [this] { return all_.empty(); });
}

}  // namespace zv::server
