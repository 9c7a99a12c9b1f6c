// Nodes and leases: only an expired node's holds go back, each once; a node
// whose lease was taken over starts nothing new; processes on one folder.
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "server/wallet/wallet_service.h"
#include "wallet_fixture.h"

namespace zv::server::wallet::testing {
namespace {

TEST_F(WalletTest, OnlyTheHoldsOfAnExpiredNodeAreReleasedAndEachOnce) {
  const auto a = player(1000), b = player(1000);
  wallet_->registerNode("n2", 10000);
  ASSERT_TRUE(wallet_->hold("of-n1", "m", "n1", {{a, 100}}).ok());
  ASSERT_TRUE(wallet_->hold("of-n2", "m", "n2", {{b, 100}}).ok());
  clock_ += 6000;
  ASSERT_TRUE(wallet_->renew("n2", 10000));
  EXPECT_TRUE(wallet_->releaseExpired().empty()) << "both leases still run";
  clock_ += 6000;  // n1 is 2 s past its lease, n2 has 4 s left
  EXPECT_EQ(wallet_->releaseExpired(), std::vector<std::string>{"of-n1"});
  EXPECT_TRUE(wallet_->releaseExpired().empty()) << "released once";
  EXPECT_EQ(balance(a), 1000);
  EXPECT_EQ(balance(b), 900) << "a live node's hold stays";
  EXPECT_EQ(wallet_->liveNodes(), std::vector<std::string>{"n2"});

  // n1 comes back from a pause: its lease was taken over.
  EXPECT_FALSE(wallet_->renew("n1", 10000));
  EXPECT_EQ(wallet_->hold("late", "m", "n1", {{a, 100}}).outcome, Outcome::LeaseLost);
  EXPECT_EQ(wallet_->settle("settle:of-n1", "of-n1", {{a, 100}}, 0).outcome, Outcome::NotOpen);
  EXPECT_EQ(balance(a), 1000);
  EXPECT_EQ(wallet_->stopNode("n2"), 1);
  EXPECT_EQ(balance(b), 1000);
  EXPECT_TRUE(audited().ok());
}

TEST_F(WalletTest, AServiceReleasesOnlyExpiredNodesAtItsStartAndItsOwnAtItsStop) {
  const auto a = player(1000), b = player(1000);
  wallet_->registerNode("dead", 10000);  // on the test's clock, long over
  Wallet real(file());
  real.registerNode("live", 60000);
  ASSERT_TRUE(real.hold("live-hold", "m", "live", {{b, 100}}).ok());
  ASSERT_TRUE(wallet_->hold("dead-hold", "m", "dead", {{a, 100}}).ok());
  EXPECT_EQ(balance(a), 900);
  std::vector<std::string> lines;
  ServiceOptions o;
  o.log = [&](const std::string& l) { lines.push_back(l); };
  o.node = "service";
  {
    WalletService service(file(), o);
    EXPECT_EQ(balance(a), 1000) << "an expired node's stake goes back";
    EXPECT_EQ(balance(b), 900) << "a live node's stake stays";
    bool saidLive = false;
    for (const auto& l : lines) saidLive = saidLive || l.find("another node is live") != l.npos;
    EXPECT_TRUE(saidLive);
    ASSERT_TRUE(service.wallet().hold("mine", "m", "service", {{a, 100}}).ok());
    EXPECT_EQ(balance(a), 900);
  }
  EXPECT_EQ(balance(a), 1000) << "a stopping node gives its stakes back";
  EXPECT_EQ(balance(b), 900);
  EXPECT_TRUE(audited().ok());
}

TEST_F(WalletTest, AQueueRunsItsCallsInOrderOffTheCallersThread) {
  const auto a = player(1000);
  WalletService service(file(), {});
  auto q = service.queue();
  const auto caller = std::this_thread::get_id();
  std::vector<int> order;
  std::mutex mu;
  std::atomic<bool> offThread{true};
  for (int i = 0; i < 20; ++i)
    q->run([&, i](Wallet& w) {
      if (std::this_thread::get_id() == caller) offThread = false;
      if (i == 0) w.hold("q", "m", service.node(), {{a, 100}});
      if (i == 19) w.release("release:q", "q");
      std::lock_guard lock(mu);
      order.push_back(i);
    });
  service.stop();
  EXPECT_TRUE(offThread);
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(balance(a), 1000) << "the release came after its hold";
}

// Two processes started at the same instant on a fresh folder both come up:
// the store's migration lock and busy timeout make the second wait.
TEST(WalletStart, TwoStoresOpenedAtOnceOnAFreshFolderBothComeUp) {
  for (int round = 0; round < 5; ++round) {
    zv::test::TempDir dir;
    const auto file = Store::fileIn(dir.path() / "data");
    std::atomic<int> up{0};
    std::vector<std::string> errors(4);
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
      ts.emplace_back([&, i] {
        try {
          Store s(file);
          WalletService w(file, {});
          ++up;
        } catch (const std::exception& e) {
          errors[i] = e.what();
        }
      });
    for (auto& t : ts) t.join();
    EXPECT_EQ(up, 4) << errors[0] << errors[1] << errors[2] << errors[3];
    EXPECT_TRUE(audit(file).ok());
  }
}

// A data folder written by the store before the wallet (fixtures/
// make_legacy_data.cpp wrote it, then sqlite3 .dump): three players, a
// match finished with a commission of 20 and one open with fees of 40 from
// each. It opens and migrates; the audit and the integrity check pass; the
// open match is a hold of an expired node, released at the first start, once.
TEST(WalletUpgrade, ADataFolderFromBeforeTheWalletMigratesAndItsOpenMatchGoesBackOnce) {
  zv::test::TempDir dir;
  const auto file = Store::fileIn(dir.path() / "data");
  {
    std::ifstream in(std::string(ZENVORA_WALLET_FIXTURES) + "/legacy_data.sql");
    ASSERT_TRUE(in) << "fixture missing";
    std::stringstream sql;
    sql << in.rdbuf();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  {
    Store store(file);
    auto r = audit(file);
    EXPECT_TRUE(r.ok()) << (r.problems.empty() ? r.integrity : r.problems[0]);
    EXPECT_EQ(r.integrity, "ok");
    EXPECT_EQ(r.players, 1040 + 860 + 1210);
    EXPECT_EQ(r.held, 120);
    EXPECT_EQ(r.house, 20);
    EXPECT_EQ(r.issued, 3250);
    EXPECT_EQ(r.openHolds, 1);
  }
  for (int start = 0; start < 2; ++start) {
    Store store(file);
    WalletService service(file, {});
    EXPECT_EQ(store.accountById(1)->balance, 1080) << "start " << start;
    EXPECT_EQ(store.accountById(2)->balance, 900);
    EXPECT_EQ(store.accountById(3)->balance, 1250);
    Account a;
    EXPECT_EQ(store.createAccount({"New", "555000" + std::to_string(start + 7), "x", "", ""}, a),
              Store::CreateResult::Created)
        << "the upgraded store takes new accounts";
  }
  auto r = audit(file);
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? r.integrity : r.problems[0]);
  EXPECT_EQ(r.held, 0);
  EXPECT_EQ(r.issued, 3250 + 2 * 5000) << "two new accounts at the starting balance";
}

}  // namespace
}  // namespace zv::server::wallet::testing
