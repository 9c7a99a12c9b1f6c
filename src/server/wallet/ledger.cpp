/*
 * Creates the wallet's tables and writes the ledger rows that explain why balances changed. A
 * movement and the balances it affects are written by separate calls, so callers must make them in
 * one transaction or the ledger and the balances drift apart. The account names built here are the
 * text that ledger rows carry and the audit looks up.
 */
#include "server/wallet/ledger.h"

#include <chrono>
#include <stdexcept>

#include "server/sqlite/db.h"

namespace zv::server::wallet {

using sqlite::execute;
using sqlite::Stmt;

namespace {

// Running this again is harmless: existing tables stay, and OR IGNORE keeps the balances of system
// accounts already present. Only wallet_system.balance lacks a lower bound, since the source
// account goes below zero as coins are issued. The index on the ledger's key is not unique because
// one operation can write several rows under its key.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS wallet_system(
  name TEXT PRIMARY KEY,
  balance INTEGER NOT NULL DEFAULT 0);
INSERT OR IGNORE INTO wallet_system(name) VALUES('house'), ('source');
CREATE TABLE IF NOT EXISTS wallet_nodes(
  id TEXT PRIMARY KEY,
  state TEXT NOT NULL CHECK (state IN ('live', 'expired', 'stopped')),
  lease_until INTEGER NOT NULL,
  started_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS wallet_holds(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key TEXT NOT NULL UNIQUE,
  owner TEXT NOT NULL,
  node TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'open' CHECK (state IN ('open', 'settled', 'released')),
  balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0),
  opened_at INTEGER NOT NULL,
  closed_at INTEGER);
CREATE INDEX IF NOT EXISTS wallet_holds_open ON wallet_holds(node) WHERE state = 'open';
CREATE TABLE IF NOT EXISTS wallet_hold_parts(
  hold_id INTEGER NOT NULL REFERENCES wallet_holds(id),
  player INTEGER NOT NULL,
  amount INTEGER NOT NULL CHECK (amount >= 0),
  PRIMARY KEY (hold_id, player));
CREATE TABLE IF NOT EXISTS wallet_ledger(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at INTEGER NOT NULL,
  key TEXT NOT NULL,
  from_account TEXT NOT NULL,
  to_account TEXT NOT NULL,
  amount INTEGER NOT NULL CHECK (amount > 0),
  reason TEXT NOT NULL,
  object TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS wallet_ledger_key ON wallet_ledger(key);
CREATE TRIGGER IF NOT EXISTS wallet_ledger_no_update BEFORE UPDATE ON wallet_ledger
BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END;
CREATE TRIGGER IF NOT EXISTS wallet_ledger_no_delete BEFORE DELETE ON wallet_ledger
BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END;
CREATE TABLE IF NOT EXISTS wallet_operations(
  key TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  hold TEXT NOT NULL,
  outcome INTEGER NOT NULL,
  detail TEXT NOT NULL DEFAULT '');
)SQL";

}  // namespace

std::string playerAccount(std::int64_t id) {
  return "player:" + std::to_string(id);
}

std::string holdAccount(std::int64_t id) {
  return "hold:" + std::to_string(id);
}

void createSchema(sqlite3* db) {
  execute(db, kSchema);
}

void appendMovement(sqlite3* db, std::string_view key, std::string_view from, std::string_view to,
                    std::int64_t amount, std::string_view reason, std::string_view object) {
  if (amount < 0) throw std::invalid_argument("a negative movement");
  // The table's CHECK refuses a zero amount, so callers may pass 0 without testing for it first.
  if (amount == 0) return;
  Stmt s(db,
         "INSERT INTO wallet_ledger(at, key, from_account, to_account, amount, reason, object) "
         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  s.bind(1, unixMillis()).bind(2, key).bind(3, from).bind(4, to).bind(5, amount);
  s.bind(6, reason).bind(7, object);
  s.run();
}

void addToSystem(sqlite3* db, std::string_view name, std::int64_t delta) {
  Stmt s(db, "UPDATE wallet_system SET balance = balance + ?2 WHERE name = ?1");
  s.bind(1, name).bind(2, delta);
  s.run();
  // An UPDATE that matches no row is not an SQL error; the count catches a misspelt or absent name
  // before a ledger row is left without its balance.
  if (sqlite3_changes(db) != 1) throw std::runtime_error("no system account " + std::string(name));
}

// The sign picks the direction, since a ledger amount must be positive. Issuing 100 writes source
// to player 100 and takes the source to -100; a later -40 writes player to source 40 and brings it
// back to -60.
void issue(sqlite3* db, std::string_view key, std::int64_t player, std::int64_t amount,
           std::string_view reason) {
  if (amount == 0) return;
  const std::string p = playerAccount(player);
  if (amount > 0)
    appendMovement(db, key, kSource, p, amount, reason);
  else
    appendMovement(db, key, p, kSource, -amount, reason);
  addToSystem(db, kSource, -amount);
}

std::int64_t unixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace zv::server::wallet
