#pragma once
// Wallet: the coins of every game, as two-phase transfers on SQLite or
// PostgreSQL (server/sql/).
//
// [SECTION] Results
// [SECTION] Operations   hold, topUp, settle, release
// [SECTION] Nodes        leases, and the release of an expired node's holds
//
// A stake is a hold: coins moved from players into one account that belongs
// to a game object (its owner text) and to the server node that runs it,
// until it is settled (paid out to players and the house) or released (every
// player's part given back), at most once. Each operation is one database
// transaction (serializable on PostgreSQL, run again when it loses to a
// concurrent one) with a caller-given idempotency key: a call repeated with the
// same key moves nothing and returns the first call's result (flagged as a
// repeat); a key used for another operation or hold is refused. Every
// movement is a ledger row (server/wallet/ledger.h). An operation whose
// connection broke runs again on a new one: had its commit landed, its key
// answers with the first result (flagged as a repeat), so nothing moves twice.
//
// Thread-safe: each call borrows a connection of its own. Calls block on
// the disk; game logic calls them through WalletService (off its threads).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/sql/location.h"
#include "server/sql/pool.h"
#include "server/sqlite/db.h"

namespace zv::server::wallet {

// How the wallet and its audit open the file: never created here (the
// account store creates and migrates it), and a long wait on a busy lock.
inline constexpr sqlite::OpenOptions kOpenOptions{.create = false, .busyTimeoutMs = 10000};

// ---- [SECTION] Results ----------------------------------------------------------------

enum class Outcome {
  Done,       // the coins moved
  Unable,     // a player cannot pay (hold, topUp): nothing moved; see Result::unable
  NotOpen,    // no such hold, or it was settled or released already
  Mismatch,   // a settle whose amounts and house do not add up to the hold: nothing moved
  LeaseLost,  // the node's lease expired or was taken over: no new hold
  KeyReused,  // the key names another operation or another hold
};

const char* outcomeName(Outcome o);

struct Result {
  Outcome outcome = Outcome::Done;
  std::vector<std::int64_t> unable;  // players who could not pay
  bool repeated = false;             // the key's first result, returned again
  bool ok() const { return outcome == Outcome::Done; }
};

// A player and a number of coins (whole, not negative).
using Amounts = std::vector<std::pair<std::int64_t, std::int64_t>>;

struct HoldInfo {
  std::string key, owner, node, state;  // state: "open", "settled" or "released"
  std::int64_t balance = 0;
  Amounts parts;  // what each player put in
};

struct WalletOptions {
  // Milliseconds since the epoch; the lease clock, replaceable in tests.
  std::function<std::int64_t()> now;
};

// ---- [SECTION] Operations -------------------------------------------------------------

class Wallet {
 public:
  // Opens the store's database; its tables must exist (the store creates them).
  explicit Wallet(sql::Location where, WalletOptions options = {});
  ~Wallet();
  Wallet(const Wallet&) = delete;
  Wallet& operator=(const Wallet&) = delete;

  // Moves the amounts from the players into a new hold named key, all or
  // nothing: Unable lists every player who lacks the coins (or an account).
  // The node must hold a live lease.
  Result hold(std::string_view key, std::string_view owner, std::string_view node,
              const Amounts& amounts);
  // More coins from player into its part of an open hold.
  Result topUp(std::string_view key, std::string_view hold, std::int64_t player,
               std::int64_t amount);
  // Pays out an open hold: payouts plus house must equal what it holds, or
  // Mismatch and nothing moves (not recorded, so a corrected call may use the
  // key).
  Result settle(std::string_view key, std::string_view hold, const Amounts& payouts,
                std::int64_t house);
  // Gives every player's part of an open hold back.
  Result release(std::string_view key, std::string_view hold);

  std::optional<HoldInfo> holdInfo(std::string_view hold);
  // Open holds of a node ("" for every node).
  std::vector<std::string> openHolds(std::string_view node = "");
  std::int64_t systemBalance(std::string_view name);
  std::int64_t heldTotal();

  // ---- [SECTION] Nodes ----------------------------------------------------------------

  // Registers node with a lease of leaseMs (a node id is never reused).
  void registerNode(std::string_view node, std::int64_t leaseMs);
  // Extends a live node's lease; false when it expired and another node
  // took it over (its holds are released then).
  bool renew(std::string_view node, std::int64_t leaseMs);
  // Marks every live node whose lease has run out as expired and releases
  // the open holds of every node that is not live, each exactly once; the
  // holds released.
  std::vector<std::string> releaseExpired();
  // A node stopping: its open holds are released and it is marked stopped.
  int stopNode(std::string_view node);
  // Other nodes whose lease is live.
  std::vector<std::string> liveNodes(std::string_view except = "");

  std::int64_t now() const { return options_.now(); }

 private:
  // The operations themselves; the public ones count them for /metrics.
  Result holdTx(std::string_view key, std::string_view owner, std::string_view node,
                const Amounts& amounts);
  Result topUpTx(std::string_view key, std::string_view hold, std::int64_t player,
                 std::int64_t amount);
  Result settleTx(std::string_view key, std::string_view hold, const Amounts& payouts,
                  std::int64_t house);
  Result releaseTx(std::string_view key, std::string_view hold);
  Result releaseIn(sql::Connection& db, std::string_view key, std::int64_t holdId,
                   std::string_view holdKey, std::string_view reason);

  sql::Pool pool_;
  WalletOptions options_;
};

}  // namespace zv::server::wallet
