/*
 * Runs wallet calls on worker threads while a separate thread keeps this process's lease alive in
 * the store. Construction registers the node and releases expired holds before the workers and the
 * renewing thread start. From then on the Wallet can be entered by several threads at once: the
 * workers, the renewer and callers of wallet(). mu_ guards the two stop flags, while leaseLost_
 * and joined are atomics read without it. Shutdown ends the renewer, drains the workers and then
 * gives up the node, in that order.
 */
#include "server/wallet/wallet_service.h"

#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <iostream>
#include <random>

#include "server/metrics/server_metrics.h"
#include "server/wallet/ledger.h"

namespace zv::server::wallet {

namespace asio = boost::asio;

struct WalletService::Pool {
  explicit Pool(std::size_t threads) : pool(threads ? threads : 1) {}
  asio::thread_pool pool;
  std::atomic<bool> joined{false};
};

struct WalletService::Queue::Impl {
  // A plain pointer that owns nothing, so the service must outlive any use of its queues.
  WalletService* service;
  asio::strand<asio::thread_pool::executor_type> strand;
};

namespace {

std::string newNodeId() {
  // The zeroed last byte keeps the name terminated even if gethostname cuts it short.
  char host[64] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::random_device rd;
  const std::uint64_t r = (std::uint64_t{rd()} << 32) ^ rd();
  char tail[17];
  std::snprintf(tail, sizeof tail, "%016llx", static_cast<unsigned long long>(r));
  return std::string(host[0] ? host : "node") + "-" + std::to_string(::getpid()) + "-" + tail;
}

}  // namespace

WalletService::WalletService(sql::Location where, ServiceOptions options)
    : options_(std::move(options)), wallet_(std::move(where), options_.wallet) {
  if (options_.node.empty()) options_.node = newNodeId();
  // With the default lease of 15000 ms this gives a renewal every 5000 ms, leaving room for a
  // failed one.
  if (options_.renewEvery.count() <= 0) options_.renewEvery = options_.lease / 3;
  wallet_.registerNode(options_.node, options_.lease.count());
  log("up, with a lease of " + std::to_string(options_.lease.count()) + " ms renewed every " +
      std::to_string(options_.renewEvery.count()) + " ms");
  if (auto released = wallet_.releaseExpired(); !released.empty()) {
    metrics::server().expiredHoldsReleased().add(released.size());
    log("released the " + std::to_string(released.size()) + " holds of nodes whose lease expired");
  }
  for (const auto& other : wallet_.liveNodes(options_.node))
    log("another node is live on this store: " + other + "; its holds stay");
  pool_ = std::make_unique<Pool>(options_.threads);
  // Started last, because the loop uses the members set up above and nothing after it can throw
  // and leave a running thread behind.
  renewer_ = std::thread([this] { renewLoop(); });
}

WalletService::~WalletService() {
  stop();
}

void WalletService::log(const std::string& line) {
  if (options_.log)
    options_.log("wallet node " + options_.node + ": " + line);
  else
    std::cerr << "zenvora-server: wallet node " << options_.node << ": " << line << "\n";
}

void WalletService::renewLoop() {
  auto lastRenewed = std::chrono::steady_clock::now();
  std::unique_lock lock(mu_);
  while (!stopping_) {
    wake_.wait_for(lock, options_.renewEvery);
    if (stopping_) break;
    // The store is called without the lock, so stop() can set its flags during a slow renewal; the
    // loop condition sees them afterwards.
    lock.unlock();
    try {
      if (!leaseLost_ && !wallet_.renew(options_.node, options_.lease.count())) {
        leaseLost_ = true;
        metrics::server().leaseLosses().add();
        log("the lease was taken over by another node: no new games; open ones end");
      } else {
        if (!leaseLost_) metrics::server().leaseRenewals().add();
        // Advanced before releaseExpired, so an exception from the release does not count as a
        // missed renewal.
        lastRenewed = std::chrono::steady_clock::now();
      }
      if (auto released = wallet_.releaseExpired(); !released.empty()) {
        metrics::server().expiredHoldsReleased().add(released.size());
        log("released the " + std::to_string(released.size()) +
            " holds of nodes whose lease expired");
      }
    } catch (const std::exception& e) {
      metrics::server().leaseRenewalErrors().add();
      log(std::string("cannot renew the lease: ") + e.what());
    }
    // Reached after failures too: the store may be out of reach, so the local steady clock decides
    // when a whole lease has gone by.
    if (!leaseLost_ && std::chrono::steady_clock::now() - lastRenewed > options_.lease) {
      leaseLost_ = true;
      metrics::server().leaseLosses().add();
      log("no renewal for a whole lease: no new games; open ones end");
    }
    lock.lock();
  }
}

void WalletService::stop() {
  {
    std::lock_guard lock(mu_);
    if (stopped_) return;
    stopped_ = stopping_ = true;
  }
  wake_.notify_all();
  if (renewer_.joinable()) renewer_.join();
  // Queued calls finish before stopNode, so none of them can place a hold after the node's holds
  // were released.
  pool_->pool.join();
  pool_->joined = true;
  try {
    if (int n = wallet_.stopNode(options_.node))
      log("stopped; released " + std::to_string(n) + " open holds");
  } catch (const std::exception& e) {
    log(std::string("cannot stop the node; its holds go when its lease expires: ") + e.what());
  }
}

std::shared_ptr<WalletService::Queue> WalletService::queue() {
  // A strand per queue keeps that queue's calls in order, while different queues share the workers
  // and may run side by side.
  auto impl = std::make_shared<Queue::Impl>(Queue::Impl{this, asio::make_strand(pool_->pool)});
  return std::shared_ptr<Queue>(new Queue(std::move(impl)));
}

void WalletService::Queue::run(std::function<void(Wallet&)> work) {
  WalletService* s = impl_->service;
  auto call = [s, work = std::move(work)] {
    if (s->options_.delay.count() > 0) std::this_thread::sleep_for(s->options_.delay);
    try {
      work(s->wallet_);
    } catch (const std::exception& e) {
      s->log(std::string("a wallet call failed: ") + e.what());
    }
  };
  // A joined pool runs nothing more, so the call is made here, with the same delay and exception
  // logging.
  if (s->pool_->joined) return call();
  asio::post(impl_->strand, std::move(call));
}

}  // namespace zv::server::wallet
