#pragma once
// The wallet's audit: every balance against its ledger sum, in one snapshot.
//
// Checks that each player's balance, each hold's balance (and, while open,
// the sum of its parts) and each system account's balance equal the sum of
// the ledger rows into it less those out of it; that no hold is negative and
// a closed one holds nothing; that the ledger names no unknown account; and
// that the total of all accounts is 0 (the source account is minus the coins
// issued), so the coins in play are exactly the coins issued.
#include <cstdint>
#include <string>
#include <vector>

#include "server/sql/location.h"

namespace zv::server::wallet {

struct AuditReport {
  std::int64_t players = 0;  // sum of the players' balances
  std::int64_t held = 0;     // in open holds
  std::int64_t house = 0;    // commissions
  std::int64_t issued = 0;   // coins that entered less those that left (minus "source")
  std::int64_t total = 0;    // players + held + house - issued: 0 when sound
  std::int64_t accounts = 0, openHolds = 0, ledgerRows = 0;
  std::string integrity;              // the database's own check: "ok" when sound
  std::vector<std::string> problems;  // one line per mismatch
  bool ok() const { return problems.empty() && total == 0 && integrity == "ok"; }
};

AuditReport audit(const sql::Location& where);

}  // namespace zv::server::wallet
