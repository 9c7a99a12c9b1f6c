#pragma once
// The wallet's tables and the ledger's one write: a movement of coins.
//
// Accounts are named by text in the ledger: "player:ID" (a row of the
// accounts table, whose balance column is the player's balance), "hold:ID"
// (one open stake, wallet_holds), and the system accounts "house" (the
// commissions) and "source" (where coins enter and leave the game: sign-up
// and referral coins, an operator's grant, purchases and redemptions; its
// balance is minus the coins issued). Every balance is the sum of the
// ledger rows into it less the rows out of it, kept in step in the same
// transaction, so the total of all accounts is always 0.
//
// The ledger is append-only (triggers refuse an update or a delete).
#include <cstdint>
#include <string>
#include <string_view>

#include "server/sql/connection.h"

namespace zv::server::wallet {

inline constexpr std::string_view kHouse = "house";
inline constexpr std::string_view kSource = "source";

// Why coins moved, as the ledger's reason column says it.
inline constexpr std::string_view kReasonSignup = "signup";
inline constexpr std::string_view kReasonReferral = "referral";
inline constexpr std::string_view kReasonGrant = "grant";
inline constexpr std::string_view kReasonPurchase = "purchase";
inline constexpr std::string_view kReasonRedemption = "redemption";
inline constexpr std::string_view kReasonOpening = "opening";  // balances found by the upgrade

std::string playerAccount(std::int64_t id);
std::string holdAccount(std::int64_t id);

// Creates the wallet's tables and system accounts when missing. Runs inside
// the caller's transaction (the store's migration).
void createSchema(sql::Connection& db);

// Appends one movement (amount > 0; 0 writes nothing). The caller changes
// the two balances in the same transaction.
void appendMovement(sql::Connection& db, std::string_view key, std::string_view from,
                    std::string_view to, std::int64_t amount, std::string_view reason,
                    std::string_view object = "");

// Coins entering (amount > 0) or leaving (amount < 0) a player's account
// from the source account, inside the caller's transaction: the ledger row
// and the source's balance. The caller changes the player's balance.
void issue(sql::Connection& db, std::string_view key, std::int64_t player, std::int64_t amount,
           std::string_view reason);

// Adds delta to a system account's balance inside the caller's transaction.
void addToSystem(sql::Connection& db, std::string_view name, std::int64_t delta);

// Milliseconds since the epoch (the lease clock; shared by processes).
std::int64_t unixMillis();

}  // namespace zv::server::wallet
