#pragma once
// The open connections of an HTTP core, with the idle ones in the order they
// became idle, so the cap on connections can close the one idle longest.
// Thread-safe: connections report from their own strands.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zv::server {

class HttpConnection;

class ConnectionRegistry {
 public:
  explicit ConnectionRegistry(std::size_t maxConnections) : max_(maxConnections) {}

  // Admits c. At the cap, the connection idle longest is handed to evict and
  // c is admitted; with none idle, c is refused (false).
  bool admit(const std::shared_ptr<HttpConnection>& c,
             const std::function<void(std::shared_ptr<HttpConnection>)>& evict);
  void idle(HttpConnection* c);  // waiting for the first byte of a request
  void busy(HttpConnection* c);  // reading, being answered or closing
  void remove(HttpConnection* c);

  std::size_t size() const;
  // Calls f for every open connection (outside the lock).
  void forEach(const std::function<void(std::shared_ptr<HttpConnection>)>& f) const;
  // Waits until none is open or the time is up; true when none is open.
  bool waitEmpty(std::chrono::milliseconds limit);

 private:
  struct Entry {
    std::weak_ptr<HttpConnection> connection;
    std::list<HttpConnection*>::iterator idleAt;
    bool isIdle = false;
  };
  void unidle(Entry& e);

  std::size_t max_;
  mutable std::mutex mu_;
  std::condition_variable emptied_;
  std::unordered_map<HttpConnection*, Entry> all_;
  std::list<HttpConnection*> idle_;  // longest idle first
};

}  // namespace zv::server
