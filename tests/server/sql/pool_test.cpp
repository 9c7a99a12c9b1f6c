// The pool's retries, on a connection whose begin or commit fails as the
// test says: what runs again, how often, and on which connection.
#include "server/sql/pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>

namespace zv::server::sql {
namespace {

using Kind = Error::Kind;

// Fails its next begins and commits with the kinds queued, then works.
struct Script {
  std::deque<std::optional<Kind>> begins, commits;
  int connections = 0, commitsLanded = 0;
  // Connecting fails (the database is away) until then.
  std::chrono::steady_clock::time_point awayUntil;
};

class ScriptedConnection final : public Connection {
 public:
  explicit ScriptedConnection(Script& s) : s_(s) {
    if (std::chrono::steady_clock::now() < s_.awayUntil) throw Error(Kind::Lost, "refused");
    ++s_.connections;
  }
  Dialect dialect() const override { return Dialect::Sqlite; }
  void exec(const char*) override {}
  std::unique_ptr<Cursor> prepare(const char*) override { return nullptr; }
  void begin(Begin) override { failWith(s_.begins, false); }
  void commit() override { failWith(s_.commits, true); }
  void rollback() noexcept override {}
  bool usable() const override { return !broken_; }
  bool hasTable(std::string_view) override { return false; }
  bool hasColumn(std::string_view, std::string_view) override { return false; }
  std::int64_t schemaVersion() override { return 0; }
  void setSchemaVersion(std::int64_t) override {}
  std::vector<std::string> integrityCheck() override { return {"ok"}; }

 private:
  void failWith(std::deque<std::optional<Kind>>& q, bool isCommit) {
    std::optional<Kind> k;
    if (!q.empty()) {
      k = q.front();
      q.pop_front();
    }
    if (!k) return;
    if (*k == Kind::Lost) {
      broken_ = true;
      if (isCommit) ++s_.commitsLanded;  // landed, but the reply was lost
    }
    throw Error(*k, "scripted");
  }
  Script& s_;
  bool broken_ = false;
};

class SqlPoolTest : public ::testing::Test {
 protected:
  // Runs one transaction; the times its work ran, or -1 when it threw.
  int runs(Retry retry) {
    int n = 0;
    try {
      pool_.transact(Begin::Write, retry, [&](Connection&, Transaction& tx) {
        ++n;
        tx.commit();
        return 0;
      });
    } catch (const Error&) {
      return -n;
    }
    return n;
  }
  Script script_;
  Pool pool_{[this] { return std::make_unique<ScriptedConnection>(script_); }};
};

TEST_F(SqlPoolTest, AConflictRunsAgainOnTheSameConnectionUnderEitherRule) {
  script_.commits = {Kind::Conflict, Kind::Conflict};
  EXPECT_EQ(runs(Retry::BeforeCommit), 3);
  EXPECT_EQ(script_.connections, 1) << "a conflict leaves the connection sound";
  script_.begins = {Kind::Conflict};
  EXPECT_EQ(runs(Retry::Always), 1);
  EXPECT_EQ(pool_.retries(), 3u);
}

TEST_F(SqlPoolTest, ABreakBeforeTheCommitRunsAgainOnANewConnectionUnderEitherRule) {
  script_.begins = {Kind::Lost, Kind::Lost};
  EXPECT_EQ(runs(Retry::BeforeCommit), 1);
  EXPECT_EQ(script_.connections, 3) << "each broken one dropped";
}

TEST_F(SqlPoolTest, ABreakDuringTheCommitRunsAgainOnlyWorkThatMayRunTwice) {
  script_.commits = {Kind::Lost};
  EXPECT_EQ(runs(Retry::BeforeCommit), -1) << "the caller hears that it may have landed";
  script_.commits = {Kind::Lost};
  EXPECT_EQ(runs(Retry::Always), 2);
  EXPECT_EQ(script_.commitsLanded, 2);
}

TEST_F(SqlPoolTest, OtherErrorsAndEndlessConflictsReachTheCaller) {
  script_.begins = {Kind::Constraint};
  EXPECT_EQ(runs(Retry::Always), 0);
  script_.commits.assign(100, Kind::Conflict);
  EXPECT_EQ(runs(Retry::Always), -40) << "forty tries, then the conflict is the caller's";
}

TEST_F(SqlPoolTest, AStatementOutsideATransactionRunsAgainAfterABreakOnlyWhenItMayRunTwice) {
  int n = 0;
  auto breakOnce = [&](Connection& c) {
    if (++n == 1) {
      c.begin(Begin::Write);  // scripted to break
    }
    return n;
  };
  script_.begins = {Kind::Lost};
  EXPECT_EQ(pool_.run(Retry::Always, breakOnce), 2);
  n = 0;
  script_.begins = {Kind::Lost};
  EXPECT_THROW(pool_.run(Retry::BeforeCommit, breakOnce), Error);
}

// A database restart takes seconds: a call whose connection broke tries new
// ones for a window from the first break (ten seconds unless told), then the
// break is the caller's.
TEST_F(SqlPoolTest, ABrokenConnectionIsTriedAgainForTheWholeWindowThenReachesTheCaller) {
  using namespace std::chrono;
  const auto start = steady_clock::now();
  script_.awayUntil = start + 4s;  // away for 4 s from the first try
  EXPECT_EQ(runs(Retry::Always), 1) << "it ran once the database was back";
  EXPECT_GE(steady_clock::now() - start, 4s);

  Pool brief([this] { return std::make_unique<ScriptedConnection>(script_); }, 300ms);
  script_.awayUntil = steady_clock::now() + 1h;
  const auto gone = steady_clock::now();
  int n = 0;
  EXPECT_THROW(brief.run(Retry::Always, [&](Connection&) { return ++n; }), Error);
  EXPECT_EQ(n, 0);
  const auto waited = steady_clock::now() - gone;
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 3s) << "given up once the window had passed";
}

}  // namespace
}  // namespace zv::server::sql
