// PostgreSQL as the store: its address kept out of logs, parameters in its
// spelling, the store's accounts, settings and rounds, migrations run by
// several processes at once, concurrent sign-ups, and the wallet under
// serialization conflicts, a reply lost after a commit, and a restart.
#include "server/postgres/connection.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "pg_server.h"
#include "server/sql/location.h"
#include "server/wallet/wallet_service.h"
#include "wallet_fixture.h"

namespace zv::server::wallet::testing {

// The portable wallet tests (tests/server/wallet/) on this program's server.
const bool kPostgresWired = [] {
  postgresSchemas() = []() -> std::optional<std::string> {
    auto* s = postgres::testing::PgServer::get();
    if (!s) return std::nullopt;
    return s->freshSchemaUri();
  };
  postgresMissing() = postgres::testing::PgServer::why();
  return true;
}();

INSTANTIATE_TEST_SUITE_P(Wallet, WalletTest, ::testing::Values(Backend::Postgres), backendName);

namespace {

using postgres::testing::PgServer;

TEST(PostgresLocation, AUriIsDescribedWithoutItsUserPasswordOrParameters) {
  struct Case {
    const char* uri;
    const char* described;
  };
  const Case cases[] = {
      {"postgres://zv:s3cret@db.example:5433/zenvora", "postgresql db.example:5433/zenvora"},
      {"postgresql://zv@10.0.0.5/zenvora?password=s3cret&sslmode=require",
       "postgresql 10.0.0.5/zenvora"},
      {"postgresql://u:p%40ss@h/db#frag", "postgresql h/db"},
      {"postgresql:///zenvora", "postgresql localhost/zenvora"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(sql::Location::isPostgresUri(c.uri)) << c.uri;
    EXPECT_EQ(sql::Location::postgres(c.uri).describe(), c.described);
  }
  EXPECT_FALSE(sql::Location::isPostgresUri("/var/lib/zenvora/zenvora-server.db"));
  EXPECT_FALSE(sql::Location("data/zenvora-server.db").isPostgres());
}

TEST(PostgresParameters, NumberedParametersBecomeDollarsOutsideQuotedText) {
  EXPECT_EQ(postgres::dollarParameters("a = ?1 AND b = '?2' AND \"c?3\" = ?10 AND d = ?"),
            "a = $1 AND b = '?2' AND \"c?3\" = $10 AND d = ?");
}

class PgStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = PgServer::get();
    if (!server_) GTEST_SKIP() << PgServer::why();
    where_ = sql::Location::postgres(server_->freshSchemaUri());
  }
  PgServer* server_ = nullptr;
  sql::Location where_{std::filesystem::path()};
};

TEST_F(PgStoreTest, AccountsSettingsPayoutsAndPurchasesWorkAsOnTheFile) {
  Store store(where_);
  EXPECT_EQ(store.setting(kStartingBalance), "5000") << "the default";
  store.setSetting(kStartingBalance, "300");
  store.setSetting(kStartingBalance, "400");
  EXPECT_EQ(store.settings().at(std::string(kStartingBalance)), "400");

  Account parent, child, again;
  ASSERT_EQ(store.createAccount({"A", "+9000000001", "h1", "pic", ""}, parent),
            Store::CreateResult::Created);
  EXPECT_EQ(parent.balance, 400);
  EXPECT_EQ(store.createAccount({"A", "09000000001", "h", "", ""}, again),
            Store::CreateResult::DuplicateMobile)
      << "the same number written another way";
  EXPECT_EQ(store.createAccount({"B", "9000000002", "h", "", "NOSUCH"}, again),
            Store::CreateResult::UnknownReferral);
  ASSERT_EQ(store.createAccount({"B", "9000000002", "h2", "", parent.referralCode}, child),
            Store::CreateResult::Created);
  EXPECT_EQ(child.balance, 450);
  EXPECT_EQ(child.parentId, parent.id);
  EXPECT_EQ(store.accountByMobile("9000000001")->id, parent.id);
  EXPECT_EQ(store.accountByUsername("9000000002")->name, "B");

  store.setTokenHash(child.id, "tok");
  EXPECT_EQ(store.accountByTokenHash("tok")->id, child.id);
  EXPECT_FALSE(store.changePassword(child.id, "h3", "other"));
  EXPECT_TRUE(store.changePassword(child.id, "h3", "tok"));
  EXPECT_FALSE(store.accountByTokenHash("tok")) << "a new password ends the session";
  EXPECT_TRUE(store.rehashPassword(child.id, "h3", "h4"));
  EXPECT_FALSE(store.rehashPassword(child.id, "h3", "h5"));

  store.setPayout({parent.id, "A", "123", "IFSC1", "m"});
  store.setPayout({parent.id, "A", "456", "IFSC2", "m"});
  EXPECT_EQ(store.payout(parent.id)->number, "456");
  ASSERT_TRUE(store.addPurchase({parent.id, "REQ-1", 99, "2026-12-01", "1", 500}));
  EXPECT_EQ(store.purchases(parent.id).size(), 1u);
  ASSERT_TRUE(store.addRedemption({child.id, 50, "2026-12-02", "0", 50}));
  EXPECT_FALSE(store.addRedemption({child.id, 5000, "2026-12-02", "0", 5000}));
  std::int32_t now = 0;
  EXPECT_FALSE(store.addCoins(child.id, -100000, now));
  ASSERT_TRUE(store.addCoins(child.id, 25, now));
  EXPECT_EQ(now, 450 - 50 + 25);
  EXPECT_EQ(store.accountCount(), 2);

  auto r = audit(where_);
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? r.integrity : r.problems[0]);
  EXPECT_EQ(r.issued, 400 + 450 + 500 - 50 + 25);
}

TEST_F(PgStoreTest, RoundsAreKeptAndShownOnlyToTheirPlayers) {
  Store store(where_);
  store.recordRound({"teenpatti",
                     "7301",
                     1,
                     "",
                     80,
                     4,
                     {{5, "Asha", 36, "[1,2,3]", true}, {6, "Ravi", -40, "[-1,-1,-1]", false}}});
  store.recordRound(
      {"teenpatti", "7301", 2, "2026-12-01 10:05:00", 20, 0, {{6, "Ravi", 10, "[4,5,6]", true}}});
  store.recordRound({"teenpatti", "7301", 1, "", 10, 0, {{7, "Mia", 10, "[7,8,9]", true}}});
  EXPECT_EQ(store.rounds("teenpatti", "7301", 6), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(store.rounds("teenpatti", "7301", 7), (std::vector<std::int64_t>{1}));
  EXPECT_TRUE(store.rounds("ludo", "7301", 6).empty());
  auto first = store.round("teenpatti", "7301", 1, 5);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->playedAt.size(), 19u) << first->playedAt << ": now, as YYYY-MM-DD HH:MM:SS";
  EXPECT_EQ(first->pot, 80);
  ASSERT_EQ(first->players.size(), 2u);
  EXPECT_TRUE(first->players[0].winner);
  EXPECT_EQ(first->players[1].coin, -40);
  EXPECT_EQ(store.round("teenpatti", "7301", 1, 7)->players.size(), 1u)
      << "a later room with the same id";
  EXPECT_FALSE(store.round("teenpatti", "7301", 2, 5)) << "not a seat of theirs";
  EXPECT_EQ(store.round("teenpatti", "7301", 2, 6)->playedAt, "2026-12-01 10:05:00");
}

// A connection's own defaults (a name, time limits) give way to the URI's.
TEST_F(PgStoreTest, AConnectionsDefaultsGiveWayToTheUris) {
  auto setting = [](const std::string& uri, const char* name) {
    postgres::Connection c(uri);
    sql::Stmt s(c, "SELECT current_setting(?1)");
    s.bind(1, name);
    return s.step() ? s.text(0) : "";
  };
  EXPECT_EQ(setting(where_.uri, "application_name"), "zenvora-server");
  EXPECT_EQ(setting(where_.uri + "&application_name=node-7", "application_name"), "node-7");
  EXPECT_EQ(setting(where_.uri, "search_path"), where_.uri.substr(where_.uri.rfind("%3D") + 3))
      << "the URI's own options kept";
}

// Nodes started at the same instant on an empty database all come up: the
// migration's lock makes the others wait, and none migrates twice.
TEST_F(PgStoreTest, StoresOpenedAtOnceOnAnEmptyDatabaseAllComeUpAndMigrateOnce) {
  std::atomic<int> up{0};
  std::vector<std::string> errors(4);
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&, i] {
      try {
        Store s(where_);
        WalletService w(where_, {});
        ++up;
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(up, 4) << errors[0] << errors[1] << errors[2] << errors[3];
  auto c = postgres::Connection(where_.uri);
  EXPECT_EQ(c.schemaVersion(), 2);
  sql::Stmt s(c, "SELECT COUNT(*) FROM wallet_system");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.integer(0), 2) << "the system accounts once";
  EXPECT_TRUE(audit(where_).ok());
}

// Sign-ups of one number at once: serializable transactions that lose run
// again and find the account made.
TEST_F(PgStoreTest, SignUpsOfOneNumberAtOnceMakeOneAccount) {
  Store store(where_);
  std::atomic<int> created{0}, duplicate{0};
  std::vector<std::string> errors(6);
  std::vector<std::thread> ts;
  for (int i = 0; i < 6; ++i)
    ts.emplace_back([&, i] {
      try {
        Account a;
        const auto r = store.createAccount({"Same", "9111111111", "h", "", ""}, a);
        (r == Store::CreateResult::Created ? created : duplicate)++;
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(duplicate, 5) << errors[0] << errors[1] << errors[2];
  EXPECT_EQ(store.accountCount(), 1);
  EXPECT_TRUE(audit(where_).ok());
}

// Every pooled connection dies with a server restart: the next read runs
// again on a new one, and so does a write that broke before its commit.
TEST_F(PgStoreTest, AfterAServerRestartTheNextCallsConnectAfresh) {
  Store store(where_);
  Account a;
  ASSERT_EQ(store.createAccount({"A", "9222222222", "h", "", ""}, a), Store::CreateResult::Created);
  ASSERT_TRUE(server_->restart());
  ASSERT_TRUE(store.accountById(a.id));
  EXPECT_EQ(store.accountById(a.id)->name, "A");
  ASSERT_TRUE(server_->restart());
  std::int32_t now = 0;
  EXPECT_TRUE(store.addCoins(a.id, 5, now));
  EXPECT_EQ(now, 5005);
  EXPECT_TRUE(audit(where_).ok());
}

class PgWalletTest : public WalletFileTest {
 protected:
  Backend backend() const override { return Backend::Postgres; }
  void TearDown() override { postgres::setTestHooks({}); }
  std::int64_t ledgerRows(std::string_view key) {
    auto c = connection();
    sql::Stmt s(*c, "SELECT COUNT(*) FROM wallet_ledger WHERE key = ?1");
    s.bind(1, key);
    return s.step() ? s.integer(0) : -1;
  }
};

// Both settles read the open hold before either commits; the second to
// write loses (a serialization failure), runs again once, and finds the
// first one's result under the key.
TEST_F(PgWalletTest, TwoSettlesOfOneHoldAtOnceConflictAndThePotIsPaidOnce) {
  const auto a = player(1000), b = player(1000);
  ASSERT_TRUE(wallet_->hold("h", "match", "n1", {{a, 100}, {b, 100}}).ok());
  std::mutex mu;
  std::condition_variable cv;
  int arrived = 0;
  std::atomic<int> begins{0};
  postgres::TestHooks hooks;
  hooks.afterBegin = [&](sql::Connection& c) {
    ++begins;
    c.exec("SELECT 1");  // the transaction's snapshot, taken now
    std::unique_lock lock(mu);
    ++arrived;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= 2; });
  };
  postgres::setTestHooks(hooks);
  Result results[2];
  std::thread other([&] { results[1] = wallet_->settle("settle:h", "h", {{a, 180}}, 20); });
  results[0] = wallet_->settle("settle:h", "h", {{a, 180}}, 20);
  other.join();
  postgres::setTestHooks({});
  EXPECT_TRUE(results[0].ok());
  EXPECT_TRUE(results[1].ok());
  EXPECT_NE(results[0].repeated, results[1].repeated) << "one paid, the other heard of it";
  EXPECT_EQ(begins, 3) << "the loser ran again, once";
  EXPECT_EQ(balance(a), 1080);
  EXPECT_EQ(balance(b), 900);
  EXPECT_EQ(wallet_->systemBalance(kHouse), 20);
  EXPECT_EQ(ledgerRows("settle:h"), 2) << "a payout and a commission, once";
  EXPECT_TRUE(audited().ok());
}

// The server commits, then the connection breaks before the reply: the
// wallet runs the settle again on a new connection and its key answers.
// The store's grant has no key: it is not run again, and says so.
TEST_F(PgWalletTest, ACommitWhoseReplyIsLostIsAnsweredByItsKeyAndNeverPaidTwice) {
  const auto a = player(1000), b = player(1000);
  ASSERT_TRUE(wallet_->hold("h", "match", "n1", {{a, 100}, {b, 100}}).ok());
  std::atomic<int> cuts{0};
  postgres::TestHooks hooks;
  hooks.cutAfterCommit = [&] { return cuts++ == 0; };
  postgres::setTestHooks(hooks);
  const auto r = wallet_->settle("settle:h", "h", {{a, 180}}, 20);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.repeated) << "the retry heard the first commit's result";
  EXPECT_EQ(cuts, 1) << "the retry found the key and committed nothing";

  cuts = 0;
  std::int32_t now = 0;
  EXPECT_THROW(store_->addCoins(b, 5, now), sql::Error) << "a grant that may have landed";
  postgres::setTestHooks({});
  EXPECT_EQ(balance(a), 1080);
  EXPECT_EQ(balance(b), 905) << "the grant landed once";
  EXPECT_EQ(ledgerRows("settle:h"), 2);
  EXPECT_TRUE(audited().ok());
}

// A restart of the server under running games: the calls that were cut run
// again on new connections once it is back; none is paid twice.
TEST_F(PgWalletTest, AServerRestartUnderRunningGamesLosesNoCoinAndPaysNothingTwice) {
  std::vector<std::int64_t> ps;
  for (int i = 0; i < 4; ++i) ps.push_back(player(1000));
  std::atomic<bool> go{true};
  std::atomic<int> settled{0}, failed{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 2; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; go && i < 400; ++i) {
        const std::string key = "g" + std::to_string(t) + "-" + std::to_string(i);
        const auto x = ps[(t + i) % 4], y = ps[(t + i + 1) % 4];
        try {
          if (!wallet_->hold(key, "m", "n1", {{x, 10}, {y, 10}}).ok()) continue;
          if (wallet_->settle("s:" + key, key, {{x, 18}}, 2).ok()) ++settled;
        } catch (const std::exception& e) {
          ++failed;  // past the retries: the hold stays open, its coins in it
          ADD_FAILURE() << e.what();
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(PgServer::get()->restart());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  go = false;
  for (auto& t : ts) t.join();
  EXPECT_GT(settled, 0);
  EXPECT_EQ(failed, 0) << "every call outlasted the restart";
  auto r = audited();
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems[0]);
  EXPECT_EQ(r.players + r.held + r.house, 4000);
  EXPECT_EQ(r.house, 2 * settled);
}

}  // namespace
}  // namespace zv::server::wallet::testing
