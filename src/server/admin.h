#pragma once
// `zenvora-server admin --data DIR [--store URI] COMMAND ...`: operator
// commands that write the backend database directly (the SQLite file in DIR,
// or the PostgreSQL server of --store URI, as the server was started with),
// also while the server runs (the server reads settings on every request).
//
//   stop --reason TEXT        stop all games, showing TEXT
//   start                     run the games again
//   version V                 newest client version, a decimal number ("1.2")
//   set KEY VALUE             a setting: game_running, stop_reason, app_version,
//                             starting_balance (coins for new accounts),
//                             referral_coin (extra coins for signing up with
//                             a friend's code), app_download_url (the address
//                             invitations give; "" for each client's own),
//                             ludo_turn_seconds (a Ludo player's time for each
//                             roll and move, 15), ludo_commission_percent (the
//                             part of a Ludo pot the house keeps, 0)
//   settings                  print every setting
//   grant (--id N | --mobile M) --coins N     add (or, negative, take) coins
//   payout --id N --name T --number T --ifsc T --payout-mobile T
//                             (--mobile M names the account instead of --id N
//                             in grant, payout, purchase and redeem)
//   purchase --id N --request-id T --amount N [--date T] [--status T] [--coins N]
//   redeem --id N --amount N [--date T] [--status T] [--coins N]
//                             a history record; --coins also credits (purchase)
//                             or takes (redeem) that many coins, in the ledger
//   audit                     checks every balance against the wallet's ledger,
//                             that no hold is negative and that all accounts add
//                             up (server/wallet/audit.h); prints the totals and
//                             any problem, and exits 1 on a mismatch
//
// Each command prints one JSON line on success; errors go to err with exit 2.
#include <ostream>
#include <string>
#include <vector>

namespace zv::server {

// args are the words after "admin".
int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zv::server
