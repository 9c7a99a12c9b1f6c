// The database files and folder: who may read them, and databases made
// before mobile numbers were canonical.
#include "server/accounts/store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <sstream>

#include "server/accounts/credentials.h"
#include "server/admin.h"
#include "test_support.h"

namespace zv::server {
namespace {

// Keeps the permission bits only. If stat fails, the test fails with the path, and the zeroed
// struct gives mode 0, which matches no mode expected here.
mode_t modeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST(StoreFiles, AMissingDataFolderIsCreatedOwnerOnlyAndAnExistingOneKeepsItsMode) {
  testing::TempDir tmp;
  auto fresh = tmp.path() / "made" / "nested";
  // Asking for the file's path is enough to make the folder, parents included; no Store is opened
  // here.
  Store::fileIn(fresh);
  EXPECT_EQ(modeOf(fresh), 0700u);

  auto shared = tmp.path() / "shared";
  // The mode of a newly created folder depends on the umask, so chmod sets the one the test
  // compares with.
  std::filesystem::create_directories(shared);
  ::chmod(shared.c_str(), 0755);
  std::ostringstream out, err;
  ASSERT_EQ(runAdmin({"--data", shared.string(), "settings"}, out, err), 0) << err.str();
  EXPECT_EQ(modeOf(shared), 0755u) << "even a read-only admin command changed the folder";
  Store store(Store::fileIn(shared));
  EXPECT_EQ(modeOf(shared), 0755u);
}

TEST(StoreFiles, EveryDatabaseFileIsOwnerOnlyEvenWhenAnExistingDatabaseWasNot) {
  testing::TempDir tmp;
  auto dir = tmp.path() / "modes";
  std::filesystem::create_directories(dir);
  auto file = Store::fileIn(dir);
  {
    // An existing database that someone made readable by all.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // SQLite puts nothing in the file until there is something to store, so the table makes it a
    // real database before its mode is loosened.
    sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ::chmod(file.c_str(), 0644);
  }
  Store store(file);
  // The store must stay open during the checks below: SQLite normally removes the -wal and -shm
  // files when the last connection closes.
  store.setSetting(kStopReason, "written");  // the -wal and -shm files hold data now
  // The empty suffix stands for the database file itself, which has to go from 0644 to 0600.
  for (const char* suffix : {"", "-wal", "-shm"})
    EXPECT_EQ(modeOf(file.string() + suffix), 0600u) << suffix;

  // The same rule where neither folder nor file exists beforehand.
  auto freshFile = Store::fileIn(tmp.path() / "new");
  Store fresh(freshFile);
  fresh.setSetting(kStopReason, "written");
  for (const char* suffix : {"", "-wal", "-shm"})
    EXPECT_EQ(modeOf(freshFile.string() + suffix), 0600u) << suffix;
}

TEST(StoreMigration, OldAccountsGetCanonicalNumbersAndOldDuplicatesStillLogIn) {
  testing::TempDir tmp;
  auto dir = tmp.path() / "legacy";
  // Also creates the folder, which sqlite3_open would not do for a missing one.
  auto file = Store::fileIn(dir);
  {
    // The accounts table as it was, with one number held three ways.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // UNIQUE compares the text, so three spellings of one number could live side by side here. In
    // canonical form they collide, and only one row can hold the result.
    const char* sql =
        "CREATE TABLE accounts(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
        "mobile TEXT NOT NULL UNIQUE, username TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, "
        "picture TEXT NOT NULL DEFAULT '', balance INTEGER NOT NULL DEFAULT 0, "
        "parent_id INTEGER NOT NULL DEFAULT 0, referral_code TEXT NOT NULL UNIQUE, "
        "token_hash TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL DEFAULT (datetime('now')));"
        "INSERT INTO accounts(name, mobile, username, password_hash, referral_code) VALUES"
        "('First', '9000000001', '9000000001', 'h1', 'R1'),"
        "('Second', '+9000000001', '+9000000001', 'h2', 'R2'),"
        "('Third', '09000000001', '09000000001', 'h3', 'R3'),"
        "('Other', '+5550001', '+5550001', 'h4', 'R4');";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // The migration runs in the constructor, so the lookups below already see its outcome.
  Store store(file);
  // The oldest holds the canonical number; the others keep their exact one.
  EXPECT_EQ(store.accountByMobile("009000000001")->name, "First");
  EXPECT_EQ(store.accountByMobile("9000000001")->name, "First");
  // An exact match goes before the canonical one: this spelling finds Second although it reduces
  // to First's number. A spelling that no row holds, such as 009000000001 above, falls back to the
  // canonical owner.
  EXPECT_EQ(store.accountByMobile("+9000000001")->name, "Second");
  EXPECT_EQ(store.accountByMobile("09000000001")->name, "Third");
  // This number had no rival, so the account stored as +5550001 answers to the bare digits as
  // well.
  EXPECT_EQ(store.accountByMobile("5550001")->name, "Other");

  Account a;
  // The clash is found on the canonical number: the old row was written with a plus sign, the new
  // request without.
  EXPECT_EQ(store.createAccount({"New", "5550001", "h", "", ""}, a),
            Store::CreateResult::DuplicateMobile);
  EXPECT_EQ(store.createAccount({"New", "5550002", "h", "", ""}, a), Store::CreateResult::Created);
  Store again(file);  // opening twice migrates nothing twice
  // Four old accounts and the one created above; the refused duplicate left no row.
  EXPECT_EQ(again.accountCount(), 5);
}

TEST(StoreMigration, TeenPattiRoundsOfAnOlderStoreMoveToTheRoundsOfEveryGame) {
  testing::TempDir tmp;
  auto file = Store::fileIn(tmp.path() / "rounds");
  {
    Store made(file);  // today's schema, then the round tables as they were
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Setting user_version to 1 presents the file as an older store. Round 1 has two players and
    // round 2 only one, so the lists per player must differ.
    const char* sql =
        "DROP TABLE game_round_seats; DROP TABLE game_rounds; PRAGMA user_version = 1;"
        "CREATE TABLE tp_rounds(table_id TEXT NOT NULL, game_number INTEGER NOT NULL, "
        "played_at TEXT NOT NULL DEFAULT (datetime('now')), PRIMARY KEY (table_id, game_number));"
        "CREATE TABLE tp_round_players(table_id TEXT NOT NULL, game_number INTEGER NOT NULL, "
        "seat INTEGER NOT NULL, user_id INTEGER NOT NULL, username TEXT NOT NULL, "
        "coin INTEGER NOT NULL, card TEXT NOT NULL, winner INTEGER NOT NULL DEFAULT 0, "
        "PRIMARY KEY (table_id, game_number, seat));"
        "INSERT INTO tp_rounds(table_id, game_number, played_at) VALUES"
        "('7301', 1, '2026-12-01 10:00:00'), ('7301', 2, '2026-12-01 10:05:00');"
        "INSERT INTO tp_round_players VALUES"
        "('7301', 1, 0, 5, 'Asha', 40, '[\"1\",\"2\",\"3\"]', 1),"
        "('7301', 1, 1, 6, 'Ravi', -40, '[\"-1\",\"-1\",\"-1\"]', 0),"
        "('7301', 2, 0, 6, 'Ravi', 10, '[\"4\",\"5\",\"6\"]', 1);";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  Store store(file);
  // User 5 sat in round 1 only, user 6 in both, and the numbers come in ascending order.
  EXPECT_EQ(store.rounds("teenpatti", "7301", 5), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(store.rounds("teenpatti", "7301", 6), (std::vector<std::int64_t>{1, 2}));
  auto r = store.round("teenpatti", "7301", 1, 6);
  ASSERT_TRUE(r);
  // The old time is carried over; a row written with the column's default would show the moment of
  // the move instead.
  EXPECT_EQ(r->playedAt, "2026-12-01 10:00:00");
  ASSERT_EQ(r->players.size(), 2u);
  // Players come in seat order: Asha from seat 0, Ravi from seat 1.
  EXPECT_EQ(r->players[0].username, "Asha");
  EXPECT_EQ(r->players[0].coin, 40);
  EXPECT_TRUE(r->players[0].winner);
  // The cards pass through as the same JSON text, not parsed and written anew.
  EXPECT_EQ(r->players[1].card, R"(["-1","-1","-1"])");

  Store again(file);  // opening twice moves nothing twice
  EXPECT_EQ(again.round("teenpatti", "7301", 1, 5)->players.size(), 2u);
  EXPECT_EQ(again.rounds("teenpatti", "7301", 6).size(), 2u);
}

}  // namespace
}  // namespace zv::server
