/*
 * Keeps accounts, settings, payments and game rounds in one SQLite file and upgrades older
 * databases. The constructor makes the files owner-only, takes a file lock and migrates in a
 * single transaction; after that, queries and updates lease a connection from the pool for their
 * own duration. Code that changes a balance writes the accounts row and the matching wallet ledger
 * entry in the same transaction, so the two stay in step. New row ids and change counts are read
 * on the same leased connection right after the statement concerned, because SQLite keeps both per
 * connection.
 */
#include "server/accounts/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "server/accounts/account_rules.h"
#include "server/accounts/credentials.h"
#include "server/server_log.h"
#include "server/sqlite/db.h"
#include "server/wallet/ledger.h"

namespace zv::server {

namespace {

// Values for settings that have no row. They are not copied into the table, so a change here is
// seen at once by databases that never stored that key. The transparent comparator lets setting()
// search with a string_view without building a string.
const std::map<std::string, std::string, std::less<>>& defaults() {
  static const std::map<std::string, std::string, std::less<>> d = {
      {std::string(kGameRunning), "1"},           {std::string(kStopReason), ""},
      {std::string(kAppVersion), "1.0"},          {std::string(kStartingBalance), "5000"},
      {std::string(kReferralCoin), "50"},         {std::string(kAppDownloadUrl), ""},
      {std::string(kLudoTurnSeconds), "15"},      {std::string(kLudoCommission), "0"},
      {std::string(kTeenPattiTurnSeconds), "20"}, {std::string(kTeenPattiCommission), "0"},
      {std::string(kTeenPattiPauseSeconds), "5"},
  };
  return d;
}

// The store creates the file when missing and migrates it; a busy lock is
// waited on for 5 s.
constexpr sqlite::OpenOptions kOpenOptions{.create = true, .busyTimeoutMs = 5000};

// Runs at each start, hence IF NOT EXISTS throughout. That leaves existing tables as they are, so
// a column added here reaches new databases only; older ones need an ALTER TABLE in migrate(), as
// mobile_key has. The unique index on mobile_key is made there too, because an old accounts table
// lacks the column when this text runs.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS settings(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  mobile TEXT NOT NULL UNIQUE,
  username TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  picture TEXT NOT NULL DEFAULT '',
  balance INTEGER NOT NULL DEFAULT 0 CHECK (balance BETWEEN 0 AND 2147483647),
  parent_id INTEGER NOT NULL DEFAULT 0,
  referral_code TEXT NOT NULL UNIQUE,
  token_hash TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  mobile_key TEXT);
CREATE INDEX IF NOT EXISTS accounts_token ON accounts(token_hash);
CREATE TABLE IF NOT EXISTS payout_details(
  user_id INTEGER PRIMARY KEY REFERENCES accounts(id),
  name TEXT NOT NULL, number TEXT NOT NULL, ifsc TEXT NOT NULL, mobile TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS purchases(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES accounts(id),
  request_id TEXT NOT NULL, payed_amount INTEGER NOT NULL,
  payment_date TEXT NOT NULL, status TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS purchases_user ON purchases(user_id);
CREATE TABLE IF NOT EXISTS redemptions(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES accounts(id),
  amount INTEGER NOT NULL, date TEXT NOT NULL, status TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS redemptions_user ON redemptions(user_id);
CREATE TABLE IF NOT EXISTS game_rounds(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  game TEXT NOT NULL, table_id TEXT NOT NULL, game_number INTEGER NOT NULL,
  played_at TEXT NOT NULL DEFAULT (datetime('now')),
  pot INTEGER NOT NULL DEFAULT 0, house INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS game_rounds_table ON game_rounds(game, table_id, game_number);
CREATE TABLE IF NOT EXISTS game_round_seats(
  round_id INTEGER NOT NULL REFERENCES game_rounds(id), seat INTEGER NOT NULL,
  user_id INTEGER NOT NULL, username TEXT NOT NULL, coin INTEGER NOT NULL,
  card TEXT NOT NULL, winner INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (round_id, seat));
CREATE INDEX IF NOT EXISTS game_round_seats_user ON game_round_seats(user_id, round_id);
)SQL";

}  // namespace

using sqlite::Db;
using sqlite::Stmt;
using sqlite::Transaction;

namespace {

// readAccount() reads these by position, so the order here and the indexes 0 to 9 there must
// change together.
constexpr const char* kAccountColumns =
    "id, name, mobile, username, picture, balance, parent_id, referral_code, password_hash, "
    "token_hash";

Account readAccount(Stmt& s) {
  Account a;
  a.id = s.integer(0);
  a.name = s.text(1);
  a.mobile = s.text(2);
  a.username = s.text(3);
  a.picture = s.text(4);
  // The CHECK on the balance column keeps it within 0..2147483647, so the narrowing loses nothing.
  a.balance = static_cast<std::int32_t>(s.integer(5));
  a.parentId = s.integer(6);
  a.referralCode = s.text(7);
  a.passwordHash = s.text(8);
  a.tokenHash = s.text(9);
  return a;
}

// Creates the file owner-only when missing; one readable by others is made
// owner-only.
void ownerOnly(const std::string& name) {
  // The mode applies only when the file is created. O_NOFOLLOW makes the open fail when the name
  // is a symbolic link, so the mode change below cannot land on a file elsewhere.
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("cannot open database file " + name);
  struct stat st {};
  // 077 covers the group and other bits: 0644 & 077 is 044, so that file is tightened, while 0600
  // & 077 is 0. Working on the descriptor means the file tested is the file changed.
  if (::fstat(fd, &st) == 0 && (st.st_mode & 077)) {
    serverLog(ServerLogLevel::Warn, name + " was open to other users; now owner-only");
    ::fchmod(fd, 0600);
  }
  ::close(fd);
}

}  // namespace

Store::Store(const std::filesystem::path& file) : pool_(file, kOpenOptions) {
  // SQLite gives the -wal and -shm files it creates (or finds empty) the mode
  // of the database file, so that one decides for all three: owner-only.
  for (const char* suffix : {"", "-wal", "-shm", "-lock"}) ownerOnly(file.string() + suffix);
  // One migration at a time: a second process started beside this one waits
  // here (and on SQLite's busy timeout) instead of failing on a locked file.
  const int lockFd = ::open((file.string() + "-lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  // LOCK_EX blocks until the other holder lets go. The lock belongs to this open descriptor, so
  // closing it releases the lock; the file itself stays on disk for the next start.
  if (lockFd < 0 || ::flock(lockFd, LOCK_EX) != 0) {
    if (lockFd >= 0) ::close(lockFd);
    throw std::runtime_error("cannot take the migration lock of " + file.string());
  }
  // The descriptor is closed on both ways out. Otherwise a failed migration would keep the lock,
  // and other processes would wait for as long as this one lived.
  try {
    migrate();
  } catch (...) {
    ::close(lockFd);
    throw;
  }
  ::close(lockFd);
}

// Databases made before mobile numbers were canonical: add the key column and
// fill it; where two old accounts share a canonical number, the older one
// gets the key and the other keeps logging in by its exact number.
//
// Then the wallet's tables; a store from before the wallet gets an opening
// ledger (server/wallet/ledger.h) and its open Ludo matches become holds of
// an expired node, so the next start releases them, once.
void Store::migrate() {
  auto l = pool_.lease();
  // All steps commit together at the end, including user_version, which SQLite stores in the
  // database file. A throw on the way skips commit(), so the version number never runs ahead of
  // the data and the next start can repeat the upgrade.
  Transaction tx(*l);
  l->exec(kSchema);
  // An accounts table from before the column is untouched by kSchema, so its real columns are read
  // to learn whether it must be added.
  bool hasKey = false;
  {
    Stmt s(*l, "SELECT name FROM pragma_table_info('accounts')");
    while (s.step()) hasKey = hasKey || s.text(0) == "mobile_key";
  }
  if (!hasKey) l->exec("ALTER TABLE accounts ADD COLUMN mobile_key TEXT");
  // The rows are collected first so that the updates below do not change the table while a SELECT
  // is still walking it. Ordering by id puts the older account first in line for a shared number.
  std::vector<std::pair<std::int64_t, std::string>> unkeyed;
  {
    Stmt s(*l, "SELECT id, mobile FROM accounts WHERE mobile_key IS NULL ORDER BY id");
    while (s.step()) unkeyed.emplace_back(s.integer(0), s.text(1));
  }
  for (const auto& [id, mobile] : unkeyed) {
    auto key = canonicalMobile(mobile);
    // The key stays NULL when the number has no canonical form; accountByMobile() still finds the
    // account by its exact text.
    if (!key) continue;
    // If accounts 3 and 8 share a canonical number, 3 gets the key, and for 8 the NOT EXISTS
    // fails. That update changes no row but still succeeds, so 8 keeps NULL and is looked at again
    // on the next start.
    Stmt s(*l,
           "UPDATE accounts SET mobile_key = ?2 WHERE id = ?1 AND NOT EXISTS "
           "(SELECT 1 FROM accounts WHERE mobile_key = ?2)");
    s.bind(1, id).bind(2, *key);
    if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot key mobile numbers");
  }
  // Made only after the column exists and is filled. A unique index in SQLite accepts many NULLs,
  // so accounts without a key do not collide.
  l->exec("CREATE UNIQUE INDEX IF NOT EXISTS accounts_mobile_key ON accounts(mobile_key)");
  std::int64_t version = 0;
  {
    Stmt s(*l, "PRAGMA user_version");
    if (s.step()) version = s.integer(0);
  }
  // Each step runs when the stored version is below its number. A new database starts at 0 and
  // passes through both, finding no old accounts or tables to convert; a database at 1 runs only
  // the second. A further step belongs after these with the next number.
  if (version < 1) {
    wallet::createSchema(l->raw());
    upgradeToWallet(*l);
    l->exec("PRAGMA user_version = 1");
    version = 1;
  }
  if (version < 2) {
    upgradeRounds(*l);
    l->exec("PRAGMA user_version = 2");
  }
  tx.commit();
}

// The Teen Patti rounds of stores from before every game was kept: one row
// per table and number, its players beside it. They move to the tables of
// all games, keyed by a round id of their own.
void Store::upgradeRounds(Db& db) {
  {
    // New databases have no tp_rounds and leave here. The block finishes the statement before the
    // DROP TABLE below, which SQLite refuses while a query is still open on the connection.
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tp_rounds'");
    if (!s.step()) return;
  }
  // The order matters: the rounds go in first to get their ids, the seats then find those ids by
  // table and game number, and the old tables are dropped once both are copied. Sorting by
  // played_at hands out ids in order of play.
  db.exec(
      "INSERT INTO game_rounds(game, table_id, game_number, played_at) "
      "SELECT 'teenpatti', table_id, game_number, played_at FROM tp_rounds "
      "ORDER BY played_at, table_id, game_number;"
      "INSERT INTO game_round_seats(round_id, seat, user_id, username, coin, card, winner) "
      "SELECT r.id, p.seat, p.user_id, p.username, p.coin, p.card, p.winner "
      "FROM tp_round_players p JOIN game_rounds r ON r.game = 'teenpatti' "
      "AND r.table_id = p.table_id AND r.game_number = p.game_number;"
      "DROP TABLE IF EXISTS tp_round_players;"
      "DROP TABLE tp_rounds;");
}

// Gives existing coins an opening entry in the ledger without changing any player's balance. Every
// amount entered is also added to issued, which is charged to the source at the end.
void Store::upgradeToWallet(Db& db) {
  constexpr const char* kKey = "upgrade:wallet";
  // For balances of 100 and 250, commissions of 40 and one open match with two stakes of 50, this
  // ends at 100 + 250 + 40 + 100 = 490, and the source is set against it with -490.
  std::int64_t issued = 0;
  {
    Stmt s(db, "SELECT id, balance FROM accounts WHERE balance > 0 ORDER BY id");
    while (s.step()) {
      wallet::appendMovement(db.raw(), kKey, wallet::kSource, wallet::playerAccount(s.integer(0)),
                             s.integer(1), wallet::kReasonOpening);
      issued += s.integer(1);
    }
  }
  // kSchema does not create ludo_matches, so querying it without this test would fail on a
  // database that never had it.
  bool legacy = false;
  {
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ludo_matches'");
    legacy = s.step();
  }
  if (legacy) {
    std::int64_t commissions = 0;
    {
      // SUM over no rows is NULL, which COALESCE turns into 0; the house then gets no opening
      // entry.
      Stmt s(db, "SELECT COALESCE(SUM(commission), 0) FROM ludo_matches WHERE state = 'finished'");
      if (s.step()) commissions = s.integer(0);
    }
    if (commissions > 0) {
      wallet::appendMovement(db.raw(), kKey, wallet::kSource, wallet::kHouse, commissions,
                             wallet::kReasonOpening);
      wallet::addToSystem(db.raw(), wallet::kHouse, commissions);
      issued += commissions;
    }
    // Collected before the loop because each pass updates the state of a row in ludo_matches.
    std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> open;  // id, table, fee
    {
      Stmt s(db, "SELECT id, table_id, fee FROM ludo_matches WHERE state = 'open' ORDER BY id");
      while (s.step()) open.emplace_back(s.integer(0), s.text(1), s.integer(2));
    }
    if (!open.empty()) {
      // The node that ran them is gone: an expired one stands for it.
      Stmt s(db,
             "INSERT OR IGNORE INTO wallet_nodes(id, state, lease_until, started_at) "
             "VALUES('before-the-wallet', 'expired', 0, 0)");
      if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot add the upgrade's node");
    }
    for (const auto& [match, table, fee] : open) {
      std::vector<std::int64_t> players;
      {
        Stmt s(db, "SELECT user_id FROM ludo_match_players WHERE match_id = ?1 ORDER BY seat");
        s.bind(1, match);
        while (s.step()) players.push_back(s.integer(0));
      }
      const std::string key = "ludo-match:" + std::to_string(match);
      // The stake is the same for each seat: a fee of 50 with 4 players gives a hold of 200.
      const std::int64_t total = fee * static_cast<std::int64_t>(players.size());
      {
        Stmt s(db,
               "INSERT INTO wallet_holds(key, owner, node, balance, opened_at) "
               "VALUES(?1, ?2, 'before-the-wallet', ?3, 0)");
        s.bind(1, key).bind(2, "ludo match " + std::to_string(match) + " (" + table + ")");
        s.bind(3, total);
        if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot convert a Ludo match");
      }
      // Must be read before the parts are inserted, since a later insert on this connection can
      // replace the last row id.
      const std::int64_t hold = sqlite3_last_insert_rowid(db.raw());
      for (std::int64_t p : players) {
        // A player listed in two seats of one match has a single part holding both stakes, 50 + 50
        // = 100, so the parts still add up to the balance of the hold.
        Stmt s(db,
               "INSERT INTO wallet_hold_parts(hold_id, player, amount) VALUES(?1, ?2, ?3) "
               "ON CONFLICT(hold_id, player) DO UPDATE SET amount = amount + excluded.amount");
        s.bind(1, hold).bind(2, p).bind(3, fee);
        if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot convert a Ludo stake");
      }
      wallet::appendMovement(db.raw(), kKey, wallet::kSource, wallet::holdAccount(hold), total,
                             wallet::kReasonOpening, key);
      issued += total;
      // The old match is closed in the same transaction that opens its hold, so the stake is not
      // counted in both places.
      Stmt s(db, "UPDATE ludo_matches SET state = 'refunded' WHERE id = ?1");
      s.bind(1, match);
      if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot close a Ludo match");
    }
  }
  // Balances the books: the source goes down by exactly what the player, house and hold accounts
  // were given above.
  wallet::addToSystem(db.raw(), wallet::kSource, -issued);
}

Store::~Store() = default;

std::filesystem::path Store::fileIn(const std::filesystem::path& dataDir) {
  if (!std::filesystem::exists(dataDir)) {
    // Missing parents get the default permissions; only the data folder itself is made with 0700.
    if (dataDir.has_parent_path()) std::filesystem::create_directories(dataDir.parent_path());
    // EEXIST is accepted because another process may create the folder between the exists() test
    // and this call.
    if (::mkdir(dataDir.c_str(), 0700) != 0 && errno != EEXIST)
      throw std::runtime_error("cannot create data folder " + dataDir.string());
  }
  return dataDir / "zenvora-server.db";
}

std::string Store::setting(std::string_view key) {
  auto l = pool_.lease();
  Stmt s(*l, "SELECT value FROM settings WHERE key = ?1");
  s.bind(1, key);
  // A stored row wins even when its value is empty; the default is used only when there is no row.
  // A key known to neither gives an empty string.
  if (s.step()) return s.text(0);
  auto it = defaults().find(key);
  return it == defaults().end() ? std::string() : it->second;
}

std::map<std::string, std::string> Store::settings() {
  // Starts from the defaults and lets stored rows overwrite them, so the result also includes
  // stored keys that have no default.
  std::map<std::string, std::string> out(defaults().begin(), defaults().end());
  auto l = pool_.lease();
  Stmt s(*l, "SELECT key, value FROM settings");
  while (s.step()) out[s.text(0)] = s.text(1);
  return out;
}

void Store::setSetting(std::string_view key, std::string_view value) {
  auto l = pool_.lease();
  Stmt s(*l,
         "INSERT INTO settings(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  s.bind(1, key).bind(2, value);
  if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot write setting");
}

// The condition must be a string literal, because it is joined to the text before it by literal
// concatenation. Values belong in ?1 parameters, not in this text.
#define ZV_ACCOUNT_QUERY(where) \
  (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " where)

std::optional<Account> Store::accountById(std::int64_t id) {
  // Built once, on the first call, and shared by all later ones; initialisation of a local static
  // is thread-safe in C++.
  static const std::string sql = ZV_ACCOUNT_QUERY("id = ?1");
  auto l = pool_.lease();
  Stmt s(*l, sql.c_str());
  s.bind(1, id);
  if (s.step()) return readAccount(s);
  return std::nullopt;
}

std::optional<Account> Store::accountByMobile(std::string_view mobile) {
  auto l = pool_.lease();
  {
    // The exact text first: old accounts that share a canonical number each
    // keep the one they were made with.
    static const std::string sql = ZV_ACCOUNT_QUERY("mobile = ?1");
    Stmt s(*l, sql.c_str());
    s.bind(1, mobile);
    if (s.step()) return readAccount(s);
  }
  // Reached only when no account has the exact text, so another spelling of the same number still
  // finds its account. A number without a canonical form ends in nullopt.
  if (auto key = canonicalMobile(mobile)) {
    static const std::string sql = ZV_ACCOUNT_QUERY("mobile_key = ?1");
    Stmt s(*l, sql.c_str());
    s.bind(1, *key);
    if (s.step()) return readAccount(s);
  }
  return std::nullopt;
}

std::optional<Account> Store::accountByUsername(std::string_view username) {
  static const std::string sql = ZV_ACCOUNT_QUERY("username = ?1");
  auto l = pool_.lease();
  Stmt s(*l, sql.c_str());
  s.bind(1, username);
  if (s.step()) return readAccount(s);
  return std::nullopt;
}

std::optional<Account> Store::accountByTokenHash(std::string_view tokenHash) {
  // Accounts without a session store an empty token_hash, so an empty argument would otherwise
  // match one of them.
  if (tokenHash.empty()) return std::nullopt;
  static const std::string sql = ZV_ACCOUNT_QUERY("token_hash = ?1");
  auto l = pool_.lease();
  Stmt s(*l, sql.c_str());
  s.bind(1, tokenHash);
  if (s.step()) return readAccount(s);
  return std::nullopt;
}

#undef ZV_ACCOUNT_QUERY

namespace {
// A coin amount setting; 0 when it is not a number in 0..INT32_MAX.
std::int64_t coinSetting(const std::string& text) {
  std::int64_t v = 0;
  // stoll throws when the text does not start with a number or the number overflows 64 bits; both
  // become 0 here, so a bad setting cannot stop sign-ups.
  try {
    v = std::stoll(text);
  } catch (const std::exception&) {
    return 0;
  }
  return v < 0 || v > std::numeric_limits<std::int32_t>::max() ? 0 : v;
}
}  // namespace

Store::CreateResult Store::createAccount(const NewAccount& in, Account& out) {
  // Each setting() call leases a connection of its own. Reading both before the lease below means
  // this function holds only one at a time.
  const std::int64_t baseBalance = coinSetting(setting(kStartingBalance));
  std::int64_t startingBalance = baseBalance;
  const std::int64_t referralCoin = coinSetting(setting(kReferralCoin));

  auto l = pool_.lease();
  Transaction tx(*l);
  // A number without a canonical form is its own key, so new accounts always have one.
  std::string key = canonicalMobile(in.mobile).value_or(in.mobile);
  {
    // The username is compared as well because a new account takes its mobile number as username,
    // and that column is unique. The check shares the transaction with the insert.
    Stmt s(*l, "SELECT 1 FROM accounts WHERE mobile_key = ?2 OR mobile = ?1 OR username = ?1");
    s.bind(1, in.mobile).bind(2, key);
    if (s.step()) return CreateResult::DuplicateMobile;
  }
  std::int64_t parent = 0;
  if (!in.referralCode.empty()) {
    Stmt s(*l, "SELECT id FROM accounts WHERE referral_code = ?1");
    s.bind(1, in.referralCode);
    if (!s.step()) return CreateResult::UnknownReferral;
    parent = s.integer(0);
    // Capped at the largest balance the column allows: a base of 2147483640 with a referral of 50
    // stops at 2147483647.
    startingBalance = std::min<std::int64_t>(startingBalance + referralCoin,
                                             std::numeric_limits<std::int32_t>::max());
  }
  // A clash of referral codes fails only this INSERT and leaves the transaction usable, so the
  // loop draws a new code and tries again, six inserts in all before it gives up. The low byte of
  // the result is the primary code: 2067, a unique violation, & 0xff is 19, SQLITE_CONSTRAINT.
  for (int attempt = 0;; ++attempt) {
    std::string code = randomCode(8);
    Stmt s(*l,
           "INSERT INTO accounts(name, mobile, username, password_hash, picture, balance, "
           "parent_id, referral_code, mobile_key) VALUES(?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    s.bind(1, in.name).bind(2, in.mobile).bind(3, in.passwordHash).bind(4, in.picture);
    s.bind(5, startingBalance).bind(6, parent).bind(7, code).bind(8, key);
    int rc = s.tryRun();
    if (rc == SQLITE_OK) break;
    // Only the referral code can collide here (mobile was checked in this transaction).
    if ((rc & 0xff) != SQLITE_CONSTRAINT || attempt >= 5)
      throw std::runtime_error(std::string("cannot create account: ") + sqlite3_errmsg(l->raw()));
  }
  std::int64_t id = sqlite3_last_insert_rowid(l->raw());
  const std::string ledgerKey = "account:" + std::to_string(id);
  // Derived from the final balance, so the cap reduces the referral entry and the two entries add
  // up to what was stored. With 5000 and 50 they are 5000 and 50; in the capped case above the
  // referral entry is 7.
  const std::int64_t referral = startingBalance - baseBalance;
  wallet::issue(l->raw(), ledgerKey, id, startingBalance - referral, wallet::kReasonSignup);
  wallet::issue(l->raw(), ledgerKey, id, referral, wallet::kReasonReferral);
  tx.commit();
  // Filled only after the commit, so out is untouched when the function throws or refuses the
  // account.
  out = Account{};
  out.id = id;
  out.name = in.name;
  out.mobile = in.mobile;
  out.username = in.mobile;
  out.picture = in.picture;
  out.balance = static_cast<std::int32_t>(startingBalance);
  out.parentId = parent;
  out.passwordHash = in.passwordHash;
  {
    // Read back because the code that finally succeeded was local to the loop.
    Stmt s(*l, "SELECT referral_code FROM accounts WHERE id = ?1");
    s.bind(1, id);
    if (s.step()) out.referralCode = s.text(0);
  }
  return CreateResult::Created;
}

// Replaces the previous hash. An account has one token_hash, so a new session ends the one before
// it.
void Store::setTokenHash(std::int64_t id, std::string_view tokenHash) {
  auto l = pool_.lease();
  Stmt s(*l, "UPDATE accounts SET token_hash = ?2 WHERE id = ?1");
  s.bind(1, id).bind(2, tokenHash);
  if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot store session");
}

bool Store::changePassword(std::int64_t id, std::string_view passwordHash,
                           std::string_view tokenHash) {
  // An empty hash would match an account without a session and let its password be replaced.
  if (tokenHash.empty()) return false;
  auto l = pool_.lease();
  // The token is compared and cleared in one statement. Of two calls with the same token only the
  // first changes a row; the second finds the token gone and returns false. Clearing it also ends
  // the session.
  Stmt s(*l,
         "UPDATE accounts SET password_hash = ?2, token_hash = '' "
         "WHERE id = ?1 AND token_hash = ?3");
  s.bind(1, id).bind(2, passwordHash).bind(3, tokenHash);
  if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot store password");
  return sqlite3_changes(l->raw()) == 1;
}

bool Store::rehashPassword(std::int64_t id, std::string_view oldHash, std::string_view newHash) {
  auto l = pool_.lease();
  // Writes only if the hash is still the one the caller verified, so a password changed in the
  // meantime is not overwritten by a new hash of the old one.
  Stmt s(*l, "UPDATE accounts SET password_hash = ?3 WHERE id = ?1 AND password_hash = ?2");
  s.bind(1, id).bind(2, oldHash).bind(3, newHash);
  if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot store password");
  return sqlite3_changes(l->raw()) == 1;
}

bool Store::addCoins(std::int64_t id, std::int64_t delta, std::int32_t& newBalance) {
  auto l = pool_.lease();
  // The balance is read, checked and written in one transaction, together with its ledger entry.
  // The refusals below return before anything is written.
  Transaction tx(*l);
  std::int64_t balance = 0;
  {
    Stmt s(*l, "SELECT balance FROM accounts WHERE id = ?1");
    s.bind(1, id);
    if (!s.step()) return false;
    balance = s.integer(0);
  }
  // Both values fit in 32 bits, so the sum cannot overflow 64.
  if (delta < std::numeric_limits<std::int32_t>::min() ||
      delta > std::numeric_limits<std::int32_t>::max())
    return false;
  std::int64_t next = balance + delta;
  // With a balance of 30 and a delta of -50 the result is -20, so the grant is refused rather than
  // cut to 30.
  if (next < 0 || next > std::numeric_limits<std::int32_t>::max()) return false;
  {
    Stmt s(*l, "UPDATE accounts SET balance = ?2 WHERE id = ?1");
    s.bind(1, id).bind(2, next);
    if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot store balance");
  }
  // Grants have no row of their own to take a number from, so a random code tells repeated grants
  // to the same account apart.
  wallet::issue(l->raw(), "grant:" + std::to_string(id) + ":" + randomCode(12), id, delta,
                wallet::kReasonGrant);
  tx.commit();
  newBalance = static_cast<std::int32_t>(next);
  return true;
}

void Store::setPayout(const Payout& p) {
  auto l = pool_.lease();
  // One row per user: a second call replaces all four details, and blanks in p overwrite stored
  // values.
  Stmt s(*l,
         "INSERT INTO payout_details(user_id, name, number, ifsc, mobile) "
         "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(user_id) DO UPDATE SET name = excluded.name, "
         "number = excluded.number, ifsc = excluded.ifsc, mobile = excluded.mobile");
  s.bind(1, p.userId).bind(2, p.name).bind(3, p.number).bind(4, p.ifsc).bind(5, p.mobile);
  if (s.tryRun() != SQLITE_OK)
    throw std::runtime_error(std::string("cannot store payout details: ") +
                             sqlite3_errmsg(l->raw()));
}

std::optional<Payout> Store::payout(std::int64_t userId) {
  auto l = pool_.lease();
  Stmt s(*l, "SELECT name, number, ifsc, mobile FROM payout_details WHERE user_id = ?1");
  s.bind(1, userId);
  if (!s.step()) return std::nullopt;
  return Payout{userId, s.text(0), s.text(1), s.text(2), s.text(3)};
}

namespace {
// Moves a player's coins to or from the source inside the caller's
// transaction; false when the account is missing or the balance would leave
// 0..INT32_MAX.
bool moveIssued(Db& db, std::int64_t id, std::int64_t delta, std::string_view key,
                std::string_view reason) {
  // Nothing moves, so neither an update nor a ledger entry is made, and the caller's row can still
  // be committed.
  if (delta == 0) return true;
  // The range test sits in the WHERE clause, so the check and the change are one step. A missing
  // account and a balance leaving the range both change no row, which is how false is reached
  // below.
  Stmt s(db,
         "UPDATE accounts SET balance = balance + ?2 WHERE id = ?1 AND balance + ?2 BETWEEN 0 AND "
         "2147483647");
  s.bind(1, id).bind(2, delta);
  if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot store balance");
  if (sqlite3_changes(db.raw()) != 1) return false;
  wallet::issue(db.raw(), key, id, delta, reason);
  return true;
}
}  // namespace

bool Store::addPurchase(const Purchase& p) {
  auto l = pool_.lease();
  Transaction tx(*l);
  Stmt s(*l,
         "INSERT INTO purchases(user_id, request_id, payed_amount, payment_date, status) "
         "VALUES(?1, ?2, ?3, ?4, ?5)");
  s.bind(1, p.userId).bind(2, p.requestId).bind(3, std::int64_t{p.payedAmount});
  s.bind(4, p.paymentDate).bind(5, p.status);
  if (s.tryRun() != SQLITE_OK)
    throw std::runtime_error(std::string("cannot store purchase: ") + sqlite3_errmsg(l->raw()));
  // The row id is taken before the balance update and the ledger entry, and makes the ledger key
  // unique to this purchase.
  const std::string key = "purchase:" + std::to_string(sqlite3_last_insert_rowid(l->raw()));
  // The early return skips commit(), so the purchase row inserted above is kept only when its
  // coins were credited. A negative amount is refused, since it would turn the purchase into a
  // withdrawal.
  if (p.coins < 0 || !moveIssued(*l, p.userId, p.coins, key, wallet::kReasonPurchase)) return false;
  tx.commit();
  return true;
}

std::vector<Purchase> Store::purchases(std::int64_t userId) {
  auto l = pool_.lease();
  Stmt s(*l,
         "SELECT request_id, payed_amount, payment_date, status FROM purchases "
         "WHERE user_id = ?1 ORDER BY id");
  s.bind(1, userId);
  std::vector<Purchase> out;
  while (s.step())
    out.push_back(
        {userId, s.text(0), static_cast<std::int32_t>(s.integer(1)), s.text(2), s.text(3)});
  return out;
}

bool Store::addRedemption(const Redemption& r) {
  auto l = pool_.lease();
  Transaction tx(*l);
  Stmt s(*l, "INSERT INTO redemptions(user_id, amount, date, status) VALUES(?1, ?2, ?3, ?4)");
  s.bind(1, r.userId).bind(2, std::int64_t{r.amount}).bind(3, r.date).bind(4, r.status);
  if (s.tryRun() != SQLITE_OK)
    throw std::runtime_error(std::string("cannot store redemption: ") + sqlite3_errmsg(l->raw()));
  const std::string key = "redemption:" + std::to_string(sqlite3_last_insert_rowid(l->raw()));
  // coins is a positive amount to take away, widened to 64 bits before the sign is flipped. As
  // with purchases, a refusal returns before commit(), so no redemption remains for coins the
  // player did not have.
  if (r.coins < 0 ||
      !moveIssued(*l, r.userId, -std::int64_t{r.coins}, key, wallet::kReasonRedemption))
    return false;
  tx.commit();
  return true;
}

std::vector<Redemption> Store::redemptions(std::int64_t userId) {
  auto l = pool_.lease();
  Stmt s(*l, "SELECT amount, date, status FROM redemptions WHERE user_id = ?1 ORDER BY id");
  s.bind(1, userId);
  std::vector<Redemption> out;
  while (s.step())
    out.push_back({userId, static_cast<std::int32_t>(s.integer(0)), s.text(1), s.text(2)});
  return out;
}

void Store::recordRound(const Round& r) {
  auto l = pool_.lease();
  Transaction tx(*l);
  {
    // NULLIF turns an empty playedAt into NULL and COALESCE then takes the current UTC time; a
    // time that was given is stored as it is.
    Stmt s(*l,
           "INSERT INTO game_rounds(game, table_id, game_number, played_at, pot, house) "
           "VALUES(?1, ?2, ?3, COALESCE(NULLIF(?4, ''), datetime('now')), ?5, ?6)");
    s.bind(1, r.game).bind(2, r.tableId).bind(3, r.gameNumber).bind(4, r.playedAt);
    s.bind(5, r.pot).bind(6, r.house);
    if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot store round");
  }
  const std::int64_t id = sqlite3_last_insert_rowid(l->raw());
  // Seats are numbered from 0 in the order of r.players. They are half of the primary key, and
  // round() sorts by them to return the players in the same order.
  std::int64_t seat = 0;
  for (const auto& p : r.players) {
    Stmt s(*l,
           "INSERT INTO game_round_seats(round_id, seat, user_id, username, coin, card, winner) "
           "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    s.bind(1, id).bind(2, seat++).bind(3, p.userId).bind(4, p.username).bind(5, p.coin);
    s.bind(6, p.card).bind(7, std::int64_t{p.winner ? 1 : 0});
    if (s.tryRun() != SQLITE_OK) throw std::runtime_error("cannot store round player");
  }
  tx.commit();
}

std::vector<std::int64_t> Store::rounds(std::string_view game, std::string_view tableId,
                                        std::int64_t userId) {
  auto l = pool_.lease();
  // The index on game, table and number is not unique, so a table may have several rounds with one
  // number; DISTINCT lists that number once.
  Stmt s(*l,
         "SELECT DISTINCT r.game_number FROM game_rounds r JOIN game_round_seats p "
         "ON p.round_id = r.id WHERE r.game = ?1 AND r.table_id = ?2 AND p.user_id = ?3 "
         "ORDER BY r.game_number");
  s.bind(1, game).bind(2, tableId).bind(3, userId);
  std::vector<std::int64_t> out;
  while (s.step()) out.push_back(s.integer(0));
  return out;
}

std::optional<Round> Store::round(std::string_view game, std::string_view tableId,
                                  std::int64_t gameNumber, std::int64_t userId) {
  auto l = pool_.lease();
  Round r;
  std::int64_t id = 0;
  {
    // Only a round in which userId had a seat is found. When a number was used more than once, the
    // highest id wins, which is the round recorded last.
    Stmt s(*l,
           "SELECT r.id, r.played_at, r.pot, r.house FROM game_rounds r "
           "WHERE r.game = ?1 AND r.table_id = ?2 AND r.game_number = ?3 AND EXISTS "
           "(SELECT 1 FROM game_round_seats p WHERE p.round_id = r.id AND p.user_id = ?4) "
           "ORDER BY r.id DESC LIMIT 1");
    s.bind(1, game).bind(2, tableId).bind(3, gameNumber).bind(4, userId);
    if (!s.step()) return std::nullopt;
    id = s.integer(0);
    r.game = std::string(game);
    r.tableId = std::string(tableId);
    r.gameNumber = gameNumber;
    r.playedAt = s.text(1);
    r.pot = s.integer(2);
    r.house = s.integer(3);
  }
  // Loads all seats of the round, not just the asking user's, so the caller receives the cards and
  // coins of the other players too.
  Stmt s(*l,
         "SELECT user_id, username, coin, card, winner FROM game_round_seats "
         "WHERE round_id = ?1 ORDER BY seat");
  s.bind(1, id);
  while (s.step())
    r.players.push_back({s.integer(0), s.text(1), s.integer(2), s.text(3), s.integer(4) != 0});
  return r;
}

std::int64_t Store::accountCount() {
  auto l = pool_.lease();
  Stmt s(*l, "SELECT COUNT(*) FROM accounts");
  return s.step() ? s.integer(0) : 0;
}

std::int64_t Store::ludoFeesHeld() {
  auto l = pool_.lease();
  // Adds up all open holds, whatever key opened them; the COALESCE gives 0 when there are none.
  Stmt s(*l, "SELECT COALESCE(SUM(balance), 0) FROM wallet_holds WHERE state = 'open'");
  return s.step() ? s.integer(0) : 0;
}

std::int64_t Store::ludoCommissions() {
  auto l = pool_.lease();
  // A running balance kept by the wallet, not a sum over matches; it reads as 0 while the house
  // has no row.
  Stmt s(*l, "SELECT balance FROM wallet_system WHERE name = 'house'");
  return s.step() ? s.integer(0) : 0;
}

}  // namespace zv::server
