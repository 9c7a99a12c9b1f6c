/*
 * Recomputes account balances from the ledger and compares them with the stored ones, collecting
 * mismatches as text rather than throwing. The ledger sums are loaded into a map first; the passes
 * over players, holds and system accounts then take their entries out of it, so whatever is left
 * afterwards names no known account. The grand total and the database's own integrity check come
 * last.
 */
#include "server/wallet/audit.h"

#include <map>

#include "server/wallet/database.h"
#include "server/wallet/ledger.h"
#include "server/wallet/wallet.h"

namespace zv::server::wallet {

using sql::Stmt;
using sql::Transaction;

AuditReport audit(const sql::Location& where) {
  auto connection = connect(where, kOpenOptions);
  sql::Connection& db = *connection;
  // One read transaction: every figure from the same snapshot.
  Transaction tx(db, sql::Begin::Snapshot);
  AuditReport r;
  std::map<std::string, std::int64_t> sums;
  {
    // A move of 30 from player:1 to hold:5 yields two rows here, +30 for hold:5 and -30 for
    // player:1, which is why the row count is halved below.
    Stmt s(db,
           "SELECT account, SUM(amount), COUNT(*) FROM ("
           "SELECT to_account AS account, amount FROM wallet_ledger UNION ALL "
           "SELECT from_account, -amount FROM wallet_ledger) AS moves GROUP BY account");
    while (s.step()) {
      sums[s.text(0)] = s.integer(1);
      r.ledgerRows += s.integer(2);
    }
    r.ledgerRows /= 2;
  }
  // An account absent from the map has no ledger rows, so its balance must be 0. Erasing the entry
  // is what lets the last loop find unknown accounts; a second check of the same name would
  // compare against 0.
  auto check = [&](const std::string& account, std::int64_t balance) {
    auto it = sums.find(account);
    const std::int64_t sum = it == sums.end() ? 0 : it->second;
    if (it != sums.end()) sums.erase(it);
    if (sum != balance)
      r.problems.push_back(account + ": balance " + std::to_string(balance) + ", ledger " +
                           std::to_string(sum));
  };
  {
    Stmt s(db, "SELECT id, balance FROM accounts ORDER BY id");
    while (s.step()) {
      ++r.accounts;
      r.players += s.integer(1);
      check(playerAccount(s.integer(0)), s.integer(1));
    }
  }
  {
    Stmt s(db,
           "SELECT h.id, h.state, h.balance, (SELECT COALESCE(SUM(amount), 0) FROM "
           "wallet_hold_parts p WHERE p.hold_id = h.id) FROM wallet_holds h ORDER BY h.id");
    while (s.step()) {
      const std::string name = holdAccount(s.integer(0));
      const std::string state = s.text(1);
      const std::int64_t balance = s.integer(2), parts = s.integer(3);
      if (balance < 0) r.problems.push_back(name + ": negative balance");
      if (state == "open") {
        ++r.openHolds;
        r.held += balance;
        if (parts != balance)
          r.problems.push_back(name + ": holds " + std::to_string(balance) + ", its parts " +
                               std::to_string(parts));
      } else if (balance != 0) {
        r.problems.push_back(name + ": " + state + " but holds " + std::to_string(balance));
      }
      check(name, balance);
    }
  }
  {
    Stmt s(db, "SELECT name, balance FROM wallet_system ORDER BY name");
    while (s.step()) {
      const std::string name = s.text(0);
      if (name == kHouse) r.house = s.integer(1);
      if (name == kSource) r.issued = -s.integer(1);
      check(name, s.integer(1));
    }
  }
  for (const auto& [account, sum] : sums)
    r.problems.push_back(account + ": in the ledger (" + std::to_string(sum) +
                         ") but no such account");
  // Example: 100 coins issued, 30 of them staked and 5 taken by the house give 65 + 30 + 5 - 100 =
  // 0.
  r.total = r.players + r.held + r.house - r.issued;
  if (r.total != 0)
    r.problems.push_back("the accounts add up to " + std::to_string(r.total) + ", not 0");
  for (const auto& line : db.integrityCheck())
    r.integrity += (r.integrity.empty() ? "" : "; ") + line;
  if (r.integrity != "ok") r.problems.push_back("integrity check: " + r.integrity);
  tx.commit();
  return r;
}

}  // namespace zv::server::wallet
