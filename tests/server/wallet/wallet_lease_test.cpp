// Nodes and leases: only an expired node's holds go back, each once; a node
// whose lease was taken over starts nothing new; the service's start, stop
// and queues. On every backend.
#include <mutex>
#include <thread>

#include "server/wallet/wallet_service.h"
#include "wallet_fixture.h"

namespace zv::server::wallet::testing {
namespace {

TEST_P(WalletTest, OnlyTheHoldsOfAnExpiredNodeAreReleasedAndEachOnce) {
  const auto a = player(1000), b = player(1000);
  wallet_->registerNode("n2", 10000);
  ASSERT_TRUE(wallet_->hold("of-n1", "m", "n1", {{a, 100}}).ok());
  ASSERT_TRUE(wallet_->hold("of-n2", "m", "n2", {{b, 100}}).ok());
  // Both leases were taken at 1,000,000 for 10,000 ms. The renewal at 1,006,000 carries n2 to
  // 1,016,000 while n1 still ends at 1,010,000, so the second jump, to 1,012,000, falls between
  // the two.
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
  // The release has already closed this hold. Paying it out now would give the same 100 coins back
  // twice.
  EXPECT_EQ(wallet_->settle("settle:of-n1", "of-n1", {{a, 100}}, 0).outcome, Outcome::NotOpen);
  EXPECT_EQ(balance(a), 1000);
  // stopNode returns how many holds it gave back, here the one n2 still had, without waiting for
  // its lease to end.
  EXPECT_EQ(wallet_->stopNode("n2"), 1);
  EXPECT_EQ(balance(b), 1000);
  EXPECT_TRUE(audited().ok());
}

TEST_P(WalletTest, AServiceReleasesOnlyExpiredNodesAtItsStartAndItsOwnAtItsStop) {
  const auto a = player(1000), b = player(1000);
  wallet_->registerNode("dead", 10000);  // on the test's clock, long over
  // This wallet is given no clock by the test, so the lease of "live" does not start at the
  // fixture's 1,000,000. wallet_ stays on that frozen clock, where "dead" still has its lease and
  // can place a hold.
  Wallet real(where());
  real.registerNode("live", 60000);
  ASSERT_TRUE(real.hold("live-hold", "m", "live", {{b, 100}}).ok());
  ASSERT_TRUE(wallet_->hold("dead-hold", "m", "dead", {{a, 100}}).ok());
  EXPECT_EQ(balance(a), 900);
  std::vector<std::string> lines;
  ServiceOptions o;
  // The log callback keeps a reference to lines, which therefore has to outlive the service.
  o.log = [&](const std::string& l) { lines.push_back(l); };
  o.node = "service";
  {
    // The inner block matters: the constructor releases the expired node's hold, and the
    // destructor at the closing brace gives back "mine". The balances after the block depend on
    // that destructor having run.
    WalletService service(where(), o);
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

TEST_P(WalletTest, AQueueRunsItsCallsInOrderOffTheCallersThread) {
  const auto a = player(1000);
  WalletService service(where(), {});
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
  // The queued calls refer to order, mu and offThread, which are declared after the service and so
  // are destroyed before it. Stopping here finishes the calls while those still exist, and lets
  // the checks below read order without the lock.
  service.stop();
  EXPECT_TRUE(offThread);
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(balance(a), 1000) << "the release came after its hold";
}

}  // namespace
}  // namespace zv::server::wallet::testing
