#pragma once
// WalletService: one server process's wallet: its node and lease, and the
// worker threads that run wallet calls off the callers' threads.
//
// On start the process registers as a new node with a lease, releases the
// holds of every node whose lease has expired (never a live node's), and
// says in the log when another node is live on the same store. A thread
// renews the lease every renewEvery and releases the holds of nodes that
// expired meanwhile. When a renewal finds the lease taken over (the process
// was paused past its expiry, and another node released its holds), or no
// renewal has succeeded for a whole lease, leaseLost() turns true for good:
// the games stop starting new stakes and end their open ones.
//
// Calls go through a Queue: the calls of one queue run one at a time in the
// order given, on the worker threads, so a game's release never overtakes
// its hold. A call's completion is the caller's to deliver (e.g. onto its
// own strand).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/wallet/wallet.h"

namespace zv::server::wallet {

struct ServiceOptions {
  std::string node;                             // "" for host, process id and a random part
  std::chrono::milliseconds lease{15000};       // how long a lease lasts unrenewed
  std::chrono::milliseconds renewEvery{0};      // 0 for a third of the lease
  std::size_t threads = 2;                      // workers running the calls
  std::chrono::milliseconds delay{0};           // added before each call (a slow disk, for tests)
  std::function<void(const std::string&)> log;  // one line per event; standard error by default
  WalletOptions wallet;
};

class WalletService {
 public:
  class Queue;

  WalletService(sql::Location where, ServiceOptions options = {});
  ~WalletService();
  WalletService(const WalletService&) = delete;
  WalletService& operator=(const WalletService&) = delete;

  // Waits for the calls queued so far, stops renewing, releases this node's
  // open holds and marks it stopped. Later calls run on the caller's thread.
  void stop();

  Wallet& wallet() { return wallet_; }
  const std::string& node() const { return options_.node; }
  bool leaseLost() const { return leaseLost_.load(); }
  // A new queue of calls that run in order.
  std::shared_ptr<Queue> queue();

 private:
  struct Pool;
  void renewLoop();
  void log(const std::string& line);

  ServiceOptions options_;
  Wallet wallet_;
  std::unique_ptr<Pool> pool_;
  std::atomic<bool> leaseLost_{false};
  std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool stopped_ = false;
  std::thread renewer_;
};

class WalletService::Queue {
 public:
  // Runs work(wallet) after the calls given before it; exceptions it throws
  // are logged.
  void run(std::function<void(Wallet&)> work);

 private:
  friend class WalletService;
  struct Impl;
  explicit Queue(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

}  // namespace zv::server::wallet
