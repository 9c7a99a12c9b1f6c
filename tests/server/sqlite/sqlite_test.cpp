/*
 * Exercises the SQLite wrapper on a real database file in a temporary folder that belongs to one
 * test. Statements run through Stmt, whose columns are read only after step() has returned true.
 * The tests cover how opening, constraint errors, abandoned transactions and pooled connections
 * behave.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "server/sqlite/db.h"
#include "server/sqlite/pool.h"
#include "support/temp_dir.h"

namespace zv::server::sqlite {
namespace {

constexpr OpenOptions kCreate{.create = true, .busyTimeoutMs = 100};
constexpr OpenOptions kExisting{.create = false, .busyTimeoutMs = 100};

class SqliteTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir_.path() / "t.db"; }
  zv::test::TempDir dir_;
};

TEST_F(SqliteTest, AMissingFileOpensOnlyWhenTheOptionsCreateIt) {
  EXPECT_THROW(Db(file(), kExisting), std::runtime_error);
  // The refused open must leave no empty file behind, or a later open without create would find
  // one.
  EXPECT_FALSE(std::filesystem::exists(file()));
  { Db created(file(), kCreate); }
  EXPECT_TRUE(std::filesystem::exists(file()));
  Db again(file(), kExisting);
  // SQLite keeps WAL mode in the database file itself, so it still shows after the first
  // connection has closed.
  Stmt s(again, "PRAGMA journal_mode");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.text(0), "wal");
}

TEST_F(SqliteTest, RunThrowsOnAConstraintWhileTryRunReturnsTheCode) {
  Db db(file(), kCreate);
  db.exec("CREATE TABLE t(name TEXT UNIQUE)");
  static constexpr const char* kInsert = "INSERT INTO t(name) VALUES(?1)";
  EXPECT_EQ(Stmt(db, kInsert).bind(1, "a").tryRun(), SQLITE_OK);
  // SQLite's extended codes hold the primary code in the low byte: a UNIQUE violation can come as
  // 2067 (19 + 8 * 256), which the mask turns into 19, SQLITE_CONSTRAINT.
  EXPECT_EQ(Stmt(db, kInsert).bind(1, "a").tryRun() & 0xff, SQLITE_CONSTRAINT);
  EXPECT_THROW(Stmt(db, kInsert).bind(1, "a").run(), std::runtime_error);
  // The cached statement is reset after each failure and still works.
  Stmt(db, kInsert).bind(1, "b").run();
  Stmt n(db, "SELECT count(*) FROM t");
  ASSERT_TRUE(n.step());
  EXPECT_EQ(n.integer(0), 2);
}

TEST_F(SqliteTest, ATransactionLeftByAnExceptionRollsBack) {
  Db db(file(), kCreate);
  db.exec("CREATE TABLE t(v INTEGER)");
  try {
    Transaction tx(db);
    Stmt(db, "INSERT INTO t(v) VALUES(1)").run();
    throw std::runtime_error("abandoned");
  } catch (const std::runtime_error&) {
  }
  {
    // SQLite refuses a BEGIN inside an open transaction, so this also needs the abandoned one to
    // be closed. Had its row survived, the text below would hold both values.
    Transaction tx(db);
    Stmt(db, "INSERT INTO t(v) VALUES(2)").run();
    tx.commit();
  }
  Stmt s(db, "SELECT group_concat(v) FROM t");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.text(0), "2");
}

// A temporary table lives on one connection only, so it tells them apart.
TEST_F(SqliteTest, ALeaseGivesItsConnectionBackAndConcurrentLeasesGetTheirOwn) {
  Pool pool(file(), kCreate);
  auto hasMine = [](Db& db) {
    Stmt s(db, "SELECT count(*) FROM temp.sqlite_master WHERE name = 'mine'");
    return s.step() && s.integer(0) == 1;
  };
  // This lease is a temporary that ends with the statement, so its connection is back in the pool
  // before the next lease.
  pool.lease()->exec("CREATE TEMP TABLE mine(x)");
  auto again = pool.lease();
  EXPECT_TRUE(hasMine(*again));
  auto other = pool.lease();
  EXPECT_FALSE(hasMine(*other));
}

}  // namespace
}  // namespace zv::server::sqlite
