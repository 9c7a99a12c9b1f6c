#pragma once
// The open connections of a server core, with the idle ones in the order they
// became idle, so the cap on connections can close the one idle longest.
// Thread-safe: connections report from their own strands. One registry per
// core; the room servers keep their WebSocket connections in one of their own
// (ConnectionRegistryOf<RoomConnection>) under the same cap and stop rules.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zv::server {

class HttpConnection;

template <class Connection>
class ConnectionRegistryOf {
 public:
  explicit ConnectionRegistryOf(std::size_t maxConnections) : max_(maxConnections) {}

  // Admits c. At the cap, the connection idle longest is handed to evict and
  // c is admitted; with none idle, c is refused (false).
  bool admit(const std::shared_ptr<Connection>& c,
             const std::function<void(std::shared_ptr<Connection>)>& evict);
  void idle(Connection* c);  // waiting for the first byte of a request
  void busy(Connection* c);  // reading, being answered or closing
  void remove(Connection* c);

  std::size_t size() const;
  // Calls f for every open connection (outside the lock).
  void forEach(const std::function<void(std::shared_ptr<Connection>)>& f) const;
  // Waits until none is open or the time is up; true when none is open.
  bool waitEmpty(std::chrono::milliseconds limit);

 private:
  struct Entry {
    std::weak_ptr<Connection> connection;
    typename std::list<Connection*>::iterator idleAt;
    bool isIdle = false;
  };
  void unidle(Entry& e);

  std::size_t max_;
  mutable std::mutex mu_;
  std::condition_variable emptied_;
  std::unordered_map<Connection*, Entry> all_;
  std::list<Connection*> idle_;  // longest idle first
};

using ConnectionRegistry = ConnectionRegistryOf<HttpConnection>;
extern template class ConnectionRegistryOf<HttpConnection>;

template <class C>
bool ConnectionRegistryOf<C>::admit(const std::shared_ptr<C>& c,
                                    const std::function<void(std::shared_ptr<C>)>& evict) {
  std::shared_ptr<C> victim;
  {
    std::lock_guard lock(mu_);
    if (all_.size() >= max_) {
      // The longest idle that still exists; it stays counted until it closes.
      while (!idle_.empty() && !victim) {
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

template <class C>
void ConnectionRegistryOf<C>::unidle(Entry& e) {
  if (!e.isIdle) return;
  idle_.erase(e.idleAt);
  e.isIdle = false;
}

template <class C>
void ConnectionRegistryOf<C>::idle(C* c) {
  std::lock_guard lock(mu_);
  auto it = all_.find(c);
  if (it == all_.end() || it->second.isIdle) return;
  it->second.idleAt = idle_.insert(idle_.end(), c);
  it->second.isIdle = true;
}

template <class C>
void ConnectionRegistryOf<C>::busy(C* c) {
  std::lock_guard lock(mu_);
  auto it = all_.find(c);
  if (it != all_.end()) unidle(it->second);
}

template <class C>
void ConnectionRegistryOf<C>::remove(C* c) {
  std::lock_guard lock(mu_);
  auto it = all_.find(c);
  if (it == all_.end()) return;
  unidle(it->second);
  all_.erase(it);
  if (all_.empty()) emptied_.notify_all();
}

template <class C>
std::size_t ConnectionRegistryOf<C>::size() const {
  std::lock_guard lock(mu_);
  return all_.size();
}

template <class C>
void ConnectionRegistryOf<C>::forEach(const std::function<void(std::shared_ptr<C>)>& f) const {
  std::vector<std::shared_ptr<C>> open;
  {
    std::lock_guard lock(mu_);
    for (const auto& [raw, e] : all_)
      if (auto c = e.connection.lock()) open.push_back(std::move(c));
  }
  for (auto& c : open) f(c);
}

template <class C>
bool ConnectionRegistryOf<C>::waitEmpty(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu_);
  return emptied_.wait_for(lock, limit, [this] { return all_.empty(); });
}

}  // namespace zv::server
