/*
 * Moves stakes between players, holds and the house, and tracks the node leases that keep holds
 * alive. The four public operations go through a metrics wrapper into a write transaction that
 * first looks its key up among recorded operations, then checks, moves the coins, records the
 * outcome and commits. Balances, hold parts and ledger rows change together in that transaction,
 * so a throw or a return before commit leaves none of them changed. Release has one shared body,
 * used by an explicit release, by lease expiry and by a stopping node.
 */
#include "server/wallet/wallet.h"

#include <algorithm>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include "server/metrics/server_metrics.h"
#include "server/wallet/database.h"
#include "server/wallet/ledger.h"

namespace zv::server::wallet {

using Db = sql::Connection;
using sql::Begin;
using sql::Retry;
using sql::Stmt;
using sql::Transaction;

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::Done:
      return "done";
    case Outcome::Unable:
      return "unable";
    case Outcome::NotOpen:
      return "not open";
    case Outcome::Mismatch:
      return "does not add up";
    case Outcome::LeaseLost:
      return "lease lost";
    case Outcome::KeyReused:
      return "key reused";
  }
  // Reached by a value outside the enum, which is possible because outcomes are also cast from
  // stored integers.
  return "?";
}

namespace {

metrics::WalletFailure failureOf(Outcome o) {
  switch (o) {
    case Outcome::Unable:
      return metrics::WalletFailure::Unable;
    case Outcome::NotOpen:
      return metrics::WalletFailure::NotOpen;
    case Outcome::Mismatch:
      return metrics::WalletFailure::Mismatch;
    case Outcome::LeaseLost:
      return metrics::WalletFailure::LeaseLost;
    case Outcome::KeyReused:
      return metrics::WalletFailure::KeyReused;
    // Done is not a failure and callers test for it first; it has a case only so that the switch
    // names every outcome.
    case Outcome::Done:
      break;
  }
  return metrics::WalletFailure::Error;
}

// The text form of Result::unable in the detail column: {3, 7} becomes "3,7" and an empty list
// becomes "", which splitIds turns back into an empty list.
std::string joinIds(const std::vector<std::int64_t>& ids) {
  std::string out;
  for (auto id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

std::vector<std::int64_t> splitIds(const std::string& text) {
  std::vector<std::int64_t> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ','))
    if (!part.empty()) out.push_back(std::stoll(part));
  return out;
}

// Refuses bad input before any transaction starts. The duplicate rule matters because holdTx tests
// each entry against the balance by itself: a player with 100 coins named twice for 60 would pass
// both tests. The bound on each amount also keeps the 64-bit sums far from overflow.
void checkAmounts(const Amounts& amounts) {
  std::set<std::int64_t> seen;
  for (const auto& [player, amount] : amounts) {
    if (amount < 0 || amount > std::numeric_limits<std::int32_t>::max())
      throw std::invalid_argument("an amount outside 0..INT32_MAX");
    if (!seen.insert(player).second) throw std::invalid_argument("a player named twice");
  }
}

// The first result of a key, if it was used: KeyReused when for another
// kind of operation or another hold.
std::optional<Result> recorded(Db& db, std::string_view key, std::string_view kind,
                               std::string_view hold) {
  Stmt s(db, "SELECT kind, hold, outcome, detail FROM wallet_operations WHERE key = ?1");
  s.bind(1, key);
  if (!s.step()) return std::nullopt;
  Result r;
  r.repeated = true;
  if (s.text(0) != kind || s.text(1) != hold) {
    r.outcome = Outcome::KeyReused;
    return r;
  }
  // Outcomes are stored as their numeric value, so reordering the enum or inserting into its
  // middle would change what recorded rows mean.
  r.outcome = static_cast<Outcome>(s.integer(2));
  r.unable = splitIds(s.text(3));
  return r;
}

// Stores the outcome under its key, in the transaction that moved the coins, so that both land or
// neither does. The key is the table's primary key: a second insert fails instead of replacing the
// first result. Hands r back so callers can return it directly.
Result record(Db& db, std::string_view key, std::string_view kind, std::string_view hold,
              Result r) {
  Stmt s(db,
         "INSERT INTO wallet_operations(key, kind, hold, outcome, detail) "
         "VALUES(?1, ?2, ?3, ?4, ?5)");
  s.bind(1, key).bind(2, kind).bind(3, hold).bind(4, static_cast<std::int64_t>(r.outcome));
  s.bind(5, joinIds(r.unable));
  s.run();
  return r;
}

// Adds delta to a player's balance; throws (rolling the transaction back)
// when the account is missing or the balance would leave 0..INT32_MAX.
void movePlayer(Db& db, std::int64_t player, std::int64_t delta) {
  Stmt s(db, "UPDATE accounts SET balance = balance + ?2 WHERE id = ?1");
  s.bind(1, player).bind(2, delta);
  s.run();
  // The UPDATE succeeds even when no row matches, so only the count shows a missing account.
  if (s.changes() != 1) throw std::runtime_error("no account " + std::to_string(player));
}

struct OpenHold {
  std::int64_t id = 0, balance = 0;
  std::string owner;
};

// Gives nullopt both for an unknown key and for a hold already settled or released; callers report
// either as NotOpen.
std::optional<OpenHold> openHold(Db& db, std::string_view key) {
  Stmt s(db, "SELECT id, balance, owner FROM wallet_holds WHERE key = ?1 AND state = 'open'");
  s.bind(1, key);
  if (!s.step()) return std::nullopt;
  return OpenHold{s.integer(0), s.integer(1), s.text(2)};
}

// Counts an operation for /metrics, and its failure: its outcome when it
// moved nothing, an error when it threw (the store failed, or bad amounts).
template <class Call>
Result counted(metrics::WalletKind kind, Call call) {
  auto& m = metrics::server();
  m.walletOperations(kind).add();
  try {
    Result r = call();
    // A repeated call counts again, as an operation and, if its first result was a failure, as a
    // failure too.
    if (!r.ok()) m.walletFailures(kind, failureOf(r.outcome)).add();
    return r;
  } catch (...) {
    m.walletFailures(kind, metrics::WalletFailure::Error).add();
    throw;
  }
}

// Zeroes the balance as it closes, because the caller has just paid the coins out. The state test
// and the row count together ensure a hold closes at most once: if it is no longer open, the throw
// undoes the payouts made before it. The part rows stay as a record of who put in what.
void closeHold(Db& db, std::int64_t id, const char* state, std::int64_t now) {
  Stmt s(db,
         "UPDATE wallet_holds SET state = ?2, balance = 0, closed_at = ?3 "
         "WHERE id = ?1 AND state = 'open'");
  s.bind(1, id).bind(2, state).bind(3, now);
  s.run();
  if (s.changes() != 1) throw std::runtime_error("the hold closed meanwhile");
}

}  // namespace

Wallet::Wallet(sql::Location where, WalletOptions options)
    : pool_(connector(std::move(where), kOpenOptions)), options_(std::move(options)) {
  // An empty clock would throw on its first call, so the real one is put in when the caller gave
  // none.
  if (!options_.now) options_.now = unixMillis;
}

Wallet::~Wallet() = default;

Result Wallet::hold(std::string_view key, std::string_view owner, std::string_view node,
                    const Amounts& amounts) {
  return counted(metrics::WalletKind::Hold, [&] { return holdTx(key, owner, node, amounts); });
}

Result Wallet::topUp(std::string_view key, std::string_view hold, std::int64_t player,
                     std::int64_t amount) {
  return counted(metrics::WalletKind::TopUp, [&] { return topUpTx(key, hold, player, amount); });
}

Result Wallet::settle(std::string_view key, std::string_view hold, const Amounts& payouts,
                      std::int64_t house) {
  return counted(metrics::WalletKind::Settle, [&] { return settleTx(key, hold, payouts, house); });
}

Result Wallet::release(std::string_view key, std::string_view hold) {
  return counted(metrics::WalletKind::Release, [&] { return releaseTx(key, hold); });
}

// Opens a hold in two passes: the first only reads, to gather every player who cannot pay, and the
// second moves coins. For amounts {1: 50, 2: 30} the hold starts with balance 80, the players lose
// 50 and 30, and two parts and two ledger rows are written. A zero amount still gets a part row
// but no ledger row.
Result Wallet::holdTx(std::string_view key, std::string_view owner, std::string_view node,
                      const Amounts& amounts) {
  checkAmounts(amounts);
  // The body may run more than once, so its working state lives inside the lambda and starts
  // afresh on each run.
  return pool_.transact(Begin::Write, Retry::Always, [&](Db& c, Transaction& tx) -> Result {
    // The key doubles as the hold's name, hence its use in both places; later operations on this
    // hold pass it as their hold argument.
    if (auto r = recorded(c, key, "hold", key)) return *r;
    {
      Stmt s(c,
             "SELECT 1 FROM wallet_nodes WHERE id = ?1 AND state = 'live' AND lease_until >= ?2");
      s.bind(1, node).bind(2, now());
      // Returned without a record or a commit, so the same key can succeed once the node has a
      // live lease.
      if (!s.step()) return Result{Outcome::LeaseLost, {}, false};
    }
    Result r;
    for (const auto& [player, amount] : amounts) {
      Stmt s(c, "SELECT balance FROM accounts WHERE id = ?1");
      s.bind(1, player);
      if (!s.step() || s.integer(0) < amount) r.unable.push_back(player);
    }
    if (!r.unable.empty()) {
      r.outcome = Outcome::Unable;
      // This refusal is recorded: repeating the key gives Unable again even if the players have
      // since gained coins. A new attempt needs a new key.
      record(c, key, "hold", key, r);
      tx.commit();
      return r;
    }
    std::int64_t total = 0, id = 0;
    for (const auto& a : amounts) total += a.second;
    {
      Stmt s(c,
             "INSERT INTO wallet_holds(key, owner, node, balance, opened_at) "
             "VALUES(?1, ?2, ?3, ?4, ?5) RETURNING id");
      s.bind(1, key).bind(2, owner).bind(3, node).bind(4, total).bind(5, now());
      if (!s.step()) throw std::runtime_error("no id for a new hold");
      id = s.integer(0);
    }
    const std::string to = holdAccount(id);
    for (const auto& [player, amount] : amounts) {
      movePlayer(c, player, -amount);
      Stmt s(c, "INSERT INTO wallet_hold_parts(hold_id, player, amount) VALUES(?1, ?2, ?3)");
      s.bind(1, id).bind(2, player).bind(3, amount);
      s.run();
      appendMovement(c, key, playerAccount(player), to, amount, "hold", owner);
    }
    record(c, key, "hold", key, r);
    tx.commit();
    return r;
  });
}

// Grows an open stake in three places that must agree: the player's part, the hold's balance and
// the ledger. A later release pays back the parts, and the audit compares their sum with the
// balance.
Result Wallet::topUpTx(std::string_view key, std::string_view hold, std::int64_t player,
                       std::int64_t amount) {
  checkAmounts({{player, amount}});
  return pool_.transact(Begin::Write, Retry::Always, [&](Db& c, Transaction& tx) -> Result {
    if (auto r = recorded(c, key, "topUp", hold)) return *r;
    auto h = openHold(c, hold);
    if (!h) {
      // NotOpen is recorded too, so the key keeps this answer.
      Result r = record(c, key, "topUp", hold, Result{Outcome::NotOpen, {}, false});
      tx.commit();
      return r;
    }
    {
      Stmt s(c, "SELECT balance FROM accounts WHERE id = ?1");
      s.bind(1, player);
      if (!s.step() || s.integer(0) < amount) {
        Result r{Outcome::Unable, {player}, false};
        record(c, key, "topUp", hold, r);
        tx.commit();
        return r;
      }
    }
    movePlayer(c, player, -amount);
    {
      // A player may join a hold late or add to an existing part: 20 more on a part of 50 makes it
      // 70, while a newcomer gets a row of 20.
      Stmt s(c,
             "INSERT INTO wallet_hold_parts(hold_id, player, amount) VALUES(?1, ?2, ?3) "
             "ON CONFLICT(hold_id, player) DO UPDATE SET amount = wallet_hold_parts.amount + "
             "excluded.amount");
      s.bind(1, h->id).bind(2, player).bind(3, amount);
      s.run();
    }
    {
      Stmt s(c, "UPDATE wallet_holds SET balance = balance + ?2 WHERE id = ?1");
      s.bind(1, h->id).bind(2, amount);
      s.run();
    }
    appendMovement(c, key, playerAccount(player), holdAccount(h->id), amount, "top-up", h->owner);
    Result r = record(c, key, "topUp", hold, Result{});
    tx.commit();
    return r;
  });
}

// Pays the whole hold out in one go. The payouts go to whichever players the caller names, not
// just to those who staked; only the sum is tied to the hold.
Result Wallet::settleTx(std::string_view key, std::string_view hold, const Amounts& payouts,
                        std::int64_t house) {
  checkAmounts(payouts);
  if (house < 0) throw std::invalid_argument("a negative commission");
  return pool_.transact(Begin::Write, Retry::Always, [&](Db& c, Transaction& tx) -> Result {
    if (auto r = recorded(c, key, "settle", hold)) return *r;
    auto h = openHold(c, hold);
    if (!h) {
      Result r = record(c, key, "settle", hold, Result{Outcome::NotOpen, {}, false});
      tx.commit();
      return r;
    }
    // For a hold of 80, payouts of 76 and a house share of 4 match; 76 and 3 make 79 and are
    // refused before any coin moves.
    std::int64_t total = house;
    for (const auto& p : payouts) total += p.second;
    if (total != h->balance) return Result{Outcome::Mismatch, {}, false};  // rolled back
    const std::string from = holdAccount(h->id);
    for (const auto& [player, amount] : payouts) {
      // Skipped before the account is touched, so a losing player may be listed with 0.
      if (amount == 0) continue;
      movePlayer(c, player, amount);
      appendMovement(c, key, from, playerAccount(player), amount, "payout", h->owner);
    }
    if (house > 0) {
      addToSystem(c, kHouse, house);
      appendMovement(c, key, from, kHouse, house, "commission", h->owner);
    }
    closeHold(c, h->id, "settled", now());
    Result r = record(c, key, "settle", hold, Result{});
    tx.commit();
    return r;
  });
}

// Inside the caller's transaction: every part back to its player.
Result Wallet::releaseIn(Db& db, std::string_view key, std::int64_t holdId,
                         std::string_view holdKey, std::string_view reason) {
  // Does not look the key up itself: releaseTx does so first, and the other two callers pick only
  // open holds, so their derived keys are new. It relies on the parts adding up to the hold's
  // balance, since it pays the parts and closeHold then zeroes the balance. The caller commits.
  Amounts parts;
  std::string owner;
  {
    Stmt s(db, "SELECT owner FROM wallet_holds WHERE id = ?1");
    s.bind(1, holdId);
    if (s.step()) owner = s.text(0);
  }
  {
    // The parts are read into memory first, so the query is finished before the loop below writes
    // on the same connection.
    Stmt s(db, "SELECT player, amount FROM wallet_hold_parts WHERE hold_id = ?1 ORDER BY player");
    s.bind(1, holdId);
    while (s.step()) parts.emplace_back(s.integer(0), s.integer(1));
  }
  const std::string from = holdAccount(holdId);
  for (const auto& [player, amount] : parts) {
    if (amount == 0) continue;
    movePlayer(db, player, amount);
    appendMovement(db, key, from, playerAccount(player), amount, reason, owner);
  }
  closeHold(db, holdId, "released", now());
  return record(db, key, "release", holdKey, Result{});
}

Result Wallet::releaseTx(std::string_view key, std::string_view hold) {
  return pool_.transact(Begin::Write, Retry::Always, [&](Db& c, Transaction& tx) -> Result {
    if (auto r = recorded(c, key, "release", hold)) return *r;
    auto h = openHold(c, hold);
    // A hold that is already closed or unknown gets a recorded NotOpen, and nothing moves.
    Result r = h ? releaseIn(c, key, h->id, hold, "release")
                 : record(c, key, "release", hold, Result{Outcome::NotOpen, {}, false});
    tx.commit();
    return r;
  });
}

// Finds holds in any state. A closed one shows balance 0 but still lists its parts, because
// closing leaves those rows in place.
std::optional<HoldInfo> Wallet::holdInfo(std::string_view hold) {
  return pool_.run(Retry::Always, [&](Db& c) -> std::optional<HoldInfo> {
    HoldInfo info;
    std::int64_t id = 0;
    {
      Stmt s(c, "SELECT id, owner, node, state, balance FROM wallet_holds WHERE key = ?1");
      s.bind(1, hold);
      if (!s.step()) return std::nullopt;
      id = s.integer(0);
      info.key = std::string(hold);
      info.owner = s.text(1);
      info.node = s.text(2);
      info.state = s.text(3);
      info.balance = s.integer(4);
    }
    Stmt s(c, "SELECT player, amount FROM wallet_hold_parts WHERE hold_id = ?1 ORDER BY player");
    s.bind(1, id);
    while (s.step()) info.parts.emplace_back(s.integer(0), s.integer(1));
    return info;
  });
}

std::vector<std::string> Wallet::openHolds(std::string_view node) {
  return pool_.run(Retry::Always, [&](Db& c) -> std::vector<std::string> {
    // An empty node makes the first test true for every row, so one query serves both uses.
    Stmt s(c,
           "SELECT key FROM wallet_holds WHERE state = 'open' AND (?1 = '' OR node = ?1) "
           "ORDER BY id");
    s.bind(1, node);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
  });
}

std::int64_t Wallet::systemBalance(std::string_view name) {
  return pool_.run(Retry::Always, [&](Db& c) -> std::int64_t {
    Stmt s(c, "SELECT balance FROM wallet_system WHERE name = ?1");
    s.bind(1, name);
    // An unknown name reads as 0, the same as an account with nothing in it.
    return s.step() ? s.integer(0) : 0;
  });
}

std::int64_t Wallet::heldTotal() {
  return pool_.run(Retry::Always, [&](Db& c) -> std::int64_t {
    Stmt s(c, "SELECT COALESCE(SUM(balance), 0) FROM wallet_holds WHERE state = 'open'");
    return s.step() ? s.integer(0) : 0;
  });
}

// ---- nodes ----------------------------------------------------------------------------

void Wallet::registerNode(std::string_view node, std::int64_t leaseMs) {
  // Unlike the other calls this does not use Retry::Always: the insert has no idempotency key, so
  // running it again after its commit landed would collide with its own row.
  pool_.run(Retry::BeforeCommit, [&](Db& c) {
    Stmt s(
        c,
        "INSERT INTO wallet_nodes(id, state, lease_until, started_at) VALUES(?1, 'live', ?2, ?3)");
    s.bind(1, node).bind(2, now() + leaseMs).bind(3, now());
    s.run();
  });
}

bool Wallet::renew(std::string_view node, std::int64_t leaseMs) {
  return pool_.run(Retry::Always, [&](Db& c) -> bool {
    // The state decides, not the lease time: a node that is late but not yet marked expired can
    // still renew. Once releaseExpired has marked it, this matches no row and returns false.
    Stmt s(c, "UPDATE wallet_nodes SET lease_until = ?2 WHERE id = ?1 AND state = 'live'");
    s.bind(1, node).bind(2, now() + leaseMs);
    s.run();
    return s.changes() == 1;
  });
}

std::vector<std::string> Wallet::releaseExpired() {
  return pool_.transact(
      Begin::Write, Retry::Always, [&](Db& c, Transaction& tx) -> std::vector<std::string> {
        {
          // Marking comes first because the query below finds holds by their node's state. The
          // strict comparison complements the >= in holdTx: a lease until 5000 still counts at
          // 5000 and is expired at 5001.
          Stmt s(c,
                 "UPDATE wallet_nodes SET state = 'expired' WHERE state = 'live' AND lease_until < "
                 "?1");
          s.bind(1, now());
          s.run();
        }
        std::vector<std::pair<std::int64_t, std::string>> holds;
        {
          // The LEFT JOIN also catches holds whose node has no row at all, and stopped nodes count
          // as not live too.
          Stmt s(c,
                 "SELECT h.id, h.key FROM wallet_holds h LEFT JOIN wallet_nodes n ON n.id = h.node "
                 "WHERE h.state = 'open' AND (n.state IS NULL OR n.state <> 'live') ORDER BY h.id");
          while (s.step()) holds.emplace_back(s.integer(0), s.text(1));
        }
        std::vector<std::string> released;
        for (const auto& [id, key] : holds) {
          // The prefix gives the release a key of its own, apart from the hold's key, which its
          // opening already used in the operations table. Since a hold closes only once, the
          // derived key is needed only once.
          auto r = releaseIn(c, "expired:" + key, id, key, "expired");
          if (r.ok()) released.push_back(key);
        }
        tx.commit();
        return released;
      });
}

// Releases and marks in one transaction, so no one sees the node stopped with its holds still
// open. Returns how many holds were released; for a node without any it still marks the node and
// returns 0.
int Wallet::stopNode(std::string_view node) {
  return pool_.transact(Begin::Write, Retry::Always, [&](Db& c, Transaction& tx) -> int {
    std::vector<std::pair<std::int64_t, std::string>> holds;
    {
      Stmt s(c, "SELECT id, key FROM wallet_holds WHERE state = 'open' AND node = ?1 ORDER BY id");
      s.bind(1, node);
      while (s.step()) holds.emplace_back(s.integer(0), s.text(1));
    }
    for (const auto& [id, key] : holds) releaseIn(c, "stopped:" + key, id, key, "stopped");
    {
      Stmt s(c, "UPDATE wallet_nodes SET state = 'stopped' WHERE id = ?1");
      s.bind(1, node);
      s.run();
    }
    tx.commit();
    return static_cast<int>(holds.size());
  });
}

std::vector<std::string> Wallet::liveNodes(std::string_view except) {
  return pool_.run(Retry::Always, [&](Db& c) -> std::vector<std::string> {
    // Both tests are needed: a node whose lease has run out keeps the state 'live' until
    // releaseExpired next runs.
    Stmt s(c,
           "SELECT id FROM wallet_nodes WHERE state = 'live' AND lease_until >= ?1 AND id <> ?2 "
           "ORDER BY id");
    s.bind(1, now()).bind(2, except);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
  });
}

}  // namespace zv::server::wallet
