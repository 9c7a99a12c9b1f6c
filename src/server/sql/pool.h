#pragma once
// A pool of connections to one database: a caller leases one for a call and
// the lease gives it back (a broken one is dropped), so each thread works on
// its own connection with its own prepared statements. transact() runs a
// transaction and runs it again when the database says it lost to a
// concurrent one, or when the connection broke, as far as that is safe.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/sql/connection.h"

namespace zv::server::sql {

// When a transaction whose connection broke may run again.
enum class Retry {
  // Only when the break came before the commit was sent (then it surely
  // rolled back): for work that must not land twice.
  BeforeCommit,
  // Also after: the work may run twice (it is keyed, so that an idempotency
  // key answers a second run with the first one's result; or it only reads,
  // or sets what it sets to the same values again).
  Always,
};

class Pool {
 public:
  using Connect = std::function<std::unique_ptr<Connection>()>;
  // A broken connection is tried again for lostFor after the first break
  // (a database restart takes seconds).
  explicit Pool(Connect connect, std::chrono::milliseconds lostFor = std::chrono::seconds(10));
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // A connection for one caller; back in the pool when the lease ends.
  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
    ~Lease();
    Lease(Lease&& o) noexcept : pool_(o.pool_), c_(std::move(o.c_)) {}
    Lease& operator=(Lease&&) = delete;
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }

   private:
    Pool& pool_;
    std::unique_ptr<Connection> c_;
  };

  // An idle connection, or a new one when none is idle.
  Lease lease();

  // Runs work(connection, transaction) in a transaction begun as how; work
  // commits (or returns without, rolling back). A conflict with a concurrent
  // transaction runs it again (a few dozen times at most, with a short
  // random pause), and so does a broken connection when retry allows (on a
  // new connection, with pauses growing to 1.6 s, until lostFor has passed
  // since the first break). Other errors propagate.
  template <class Work>
  auto transact(Begin how, Retry retry, Work&& work) {
    Attempts failed;
    for (;;) {
      bool sent = false;
      try {
        auto l = lease();
        Transaction tx(*l, how);
        struct Watch {
          Transaction& tx;
          bool& sent;
          ~Watch() { sent = tx.commitSent(); }
        } watch{tx, sent};
        return work(*l, tx);
      } catch (const Error& e) {
        if (!mayRunAgain(e, retry, sent, failed)) throw;
      }
    }
  }

  // Runs work(connection) outside a transaction (one statement commits on
  // its own), again on a new connection when it broke and retry is Always:
  // whether a statement landed is unknown, so BeforeCommit never runs it again.
  template <class Work>
  auto run(Retry retry, Work&& work) {
    Attempts failed;
    for (;;) {
      try {
        auto l = lease();
        return work(*l);
      } catch (const Error& e) {
        if (!mayRunAgain(e, retry, true, failed)) throw;
      }
    }
  }

  // Conflicts and broken connections that were run again (for tests and logs).
  std::uint64_t retries() const;

 private:
  // The failed attempts of one call so far.
  struct Attempts {
    int conflicts = 0, losses = 0;
    std::chrono::steady_clock::time_point firstLoss;
  };
  void giveBack(std::unique_ptr<Connection> c);
  // Whether a failed attempt may run again (counted in failed, this one
  // included); waits before it does.
  bool mayRunAgain(const Error& e, Retry retry, bool commitSent, Attempts& failed);

  Connect connect_;
  std::chrono::milliseconds lostFor_;
  mutable std::mutex mu_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::uint64_t retries_ = 0;
};

}  // namespace zv::server::sql
