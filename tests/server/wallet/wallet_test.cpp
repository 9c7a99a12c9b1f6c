// The wallet's operations: holds all or nothing, settles that pay once and
// only when they add up, releases, keys, and the audit over all of them.
#include "server/wallet/wallet.h"

#include <thread>

#include "wallet_fixture.h"

namespace zv::server::wallet::testing {
namespace {

TEST_P(WalletTest, AHoldTakesEveryFeeOrNoneAndSaysWhoCannotPay) {
  const auto a = player(1000), b = player(50), c = player(0);
  // Both b (50 coins) and c (0) fall short of 100, and both are named: the check goes on past the
  // first player who cannot pay.
  auto r = wallet_->hold("h1", "match 1", "n1", {{a, 100}, {b, 100}, {c, 100}});
  EXPECT_EQ(r.outcome, Outcome::Unable);
  EXPECT_EQ(r.unable, (std::vector<std::int64_t>{b, c}));
  EXPECT_EQ(balance(a), 1000) << "nothing taken";
  EXPECT_EQ(wallet_->heldTotal(), 0);
  // b could pay 10 now, but the key h1 keeps its first result, even a refusal. A new attempt with
  // other fees needs a new key, as h2 below.
  auto again = wallet_->hold("h1", "match 1", "n1", {{a, 100}, {b, 10}});
  EXPECT_TRUE(again.repeated);
  EXPECT_EQ(again.outcome, Outcome::Unable) << "the key's first result";

  // b pays exactly what it has, which is allowed and leaves 0.
  ASSERT_TRUE(wallet_->hold("h2", "match 2", "n1", {{a, 100}, {b, 50}}).ok());
  EXPECT_EQ(balance(a), 900);
  EXPECT_EQ(balance(b), 0);
  EXPECT_EQ(wallet_->heldTotal(), 150);
  EXPECT_TRUE(wallet_->hold("h2", "match 2", "n1", {{a, 100}, {b, 50}}).repeated);
  EXPECT_EQ(balance(a), 900) << "a repeated hold takes nothing more";
  // Malformed fees throw instead of returning an outcome: an account listed twice, and a negative
  // fee, which would add coins to the player.
  EXPECT_THROW(wallet_->hold("h3", "m", "n1", {{a, 1}, {a, 1}}), std::invalid_argument);
  EXPECT_THROW(wallet_->hold("h3", "m", "n1", {{a, -1}}), std::invalid_argument);
  EXPECT_TRUE(audited().ok());
}

TEST_P(WalletTest, TheSameSettleKeyTwicePaysOnce) {
  const auto a = player(1000), b = player(1000);
  ASSERT_TRUE(wallet_->hold("h", "match", "n1", {{a, 100}, {b, 100}}).ok());
  // The payouts and the house's share must equal the pot: 180 + 20 = 200, the two fees of 100.
  auto first = wallet_->settle("settle:h", "h", {{a, 180}}, 20);
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first.repeated);
  auto second = wallet_->settle("settle:h", "h", {{a, 180}}, 20);
  EXPECT_TRUE(second.ok());
  EXPECT_TRUE(second.repeated);
  EXPECT_EQ(balance(a), 1080);
  EXPECT_EQ(balance(b), 900);
  EXPECT_EQ(wallet_->systemBalance(kHouse), 20);
  // The amounts add up here too, so the refusal comes from the hold being closed and not from a
  // mismatch.
  EXPECT_EQ(wallet_->settle("another", "h", {{b, 180}}, 20).outcome, Outcome::NotOpen)
      << "a hold is paid out once, whatever the key";
  EXPECT_EQ(wallet_->release("release:h", "h").outcome, Outcome::NotOpen);
  EXPECT_EQ(balance(b), 900);
  auto r = audited();
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.house, 20);
  EXPECT_EQ(r.held, 0);
}

TEST_P(WalletTest, ASettleThatDoesNotAddUpIsRefusedWithNothingMoved) {
  const auto a = player(1000), b = player(1000);
  ASSERT_TRUE(wallet_->hold("h", "match", "n1", {{a, 100}, {b, 100}}).ok());
  struct Case {
    const char* what;
    Amounts payouts;
    std::int64_t house;
  };
  // The pot is 200 in each case, against sums of 179 + 20 = 199, 181 + 20 = 201, 180 + 0 = 180 and
  // 200 + 200 = 400.
  const Case cases[] = {
      {"a coin short", {{a, 179}}, 20},
      {"a coin made", {{a, 181}}, 20},
      {"the house forgotten", {{a, 180}}, 0},
      {"two winners paid the pot each", {{a, 200}, {b, 200}}, 0},
  };
  for (const auto& c : cases) {
    // Each case uses the same key on purpose. A mismatch is not recorded under its key, unlike a
    // hold refused as Unable, so the correct settle after the loop (90 + 90 + 20 = 200) can still
    // use it.
    auto r = wallet_->settle("settle:h", "h", c.payouts, c.house);
    EXPECT_EQ(r.outcome, Outcome::Mismatch) << c.what;
    EXPECT_EQ(balance(a), 900) << c.what;
    EXPECT_EQ(balance(b), 900) << c.what;
    EXPECT_EQ(wallet_->systemBalance(kHouse), 0) << c.what;
    EXPECT_EQ(wallet_->holdInfo("h")->state, "open") << c.what;
  }
  EXPECT_TRUE(wallet_->settle("settle:h", "h", {{a, 90}, {b, 90}}, 20).ok())
      << "a refused settle leaves its key free";
  EXPECT_EQ(balance(a), 990);
  EXPECT_TRUE(audited().ok());
}

TEST_P(WalletTest, AReleaseGivesEveryPartBackOnceTopUpsIncluded) {
  const auto a = player(1000), b = player(1000);
  ASSERT_TRUE(wallet_->hold("seat", "buy-in", "n1", {{a, 300}, {b, 200}}).ok());
  ASSERT_TRUE(wallet_->topUp("top:1", "seat", a, 50).ok());
  EXPECT_TRUE(wallet_->topUp("top:1", "seat", a, 50).repeated);
  // b has 800 left after its part of 200, so 5000 is refused and the hold stays as it was.
  EXPECT_EQ(wallet_->topUp("top:2", "seat", b, 5000).outcome, Outcome::Unable);
  EXPECT_EQ(balance(a), 650);
  // 300 + 200 from the hold and 50 from the one top-up that counted; the repeated and the refused
  // one add nothing.
  EXPECT_EQ(wallet_->holdInfo("seat")->balance, 550);
  EXPECT_TRUE(audited().ok()) << "parts and balance agree while open";

  ASSERT_TRUE(wallet_->release("release:seat", "seat").ok());
  // a gets back its whole part, 300 + 50, on top of the 650 it had left.
  EXPECT_EQ(balance(a), 1000);
  EXPECT_EQ(balance(b), 1000);
  EXPECT_TRUE(wallet_->release("release:seat", "seat").repeated);
  EXPECT_EQ(wallet_->release("again", "seat").outcome, Outcome::NotOpen);
  // 550 is what the hold contained, so only its closed state can refuse this settle.
  EXPECT_EQ(wallet_->settle("settle:seat", "seat", {{a, 550}}, 0).outcome, Outcome::NotOpen);
  EXPECT_EQ(wallet_->topUp("top:3", "seat", a, 1).outcome, Outcome::NotOpen);
  EXPECT_EQ(balance(a), 1000);
  EXPECT_TRUE(audited().ok());
}

TEST_P(WalletTest, AKeyUsedForAnotherOperationOrHoldIsRefused) {
  const auto a = player(1000);
  ASSERT_TRUE(wallet_->hold("h1", "m", "n1", {{a, 10}}).ok());
  ASSERT_TRUE(wallet_->hold("h2", "m", "n1", {{a, 10}}).ok());
  ASSERT_TRUE(wallet_->settle("k", "h1", {{a, 10}}, 0).ok());
  // h2 is open and 10 matches its pot, so nothing but the key, already spent on h1, stands in the
  // way. The release and the hold below show that a key is shared across kinds of operation as
  // well.
  EXPECT_EQ(wallet_->settle("k", "h2", {{a, 10}}, 0).outcome, Outcome::KeyReused);
  EXPECT_EQ(wallet_->release("k", "h2").outcome, Outcome::KeyReused);
  EXPECT_EQ(wallet_->hold("k", "m", "n1", {{a, 10}}).outcome, Outcome::KeyReused);
  EXPECT_EQ(wallet_->holdInfo("h2")->state, "open");
}

TEST_P(WalletTest, TheAuditFindsABalanceChangedBesideTheLedgerAndTheLedgerCannotBeRewritten) {
  const auto a = player(1000);
  ASSERT_TRUE(wallet_->hold("h", "m", "n1", {{a, 10}}).ok());
  auto before = audited();
  ASSERT_TRUE(before.ok());
  EXPECT_EQ(before.issued, 1000);
  // The hold only moves coins: 990 with the player, 10 held and 0 with the house still make the
  // 1000 issued.
  EXPECT_EQ(before.players + before.held + before.house, 1000);
  {
    auto c = connection();
    // There is one account, so this puts exactly 5 coins into a balance with no ledger entry, the
    // surplus that total reports below.
    c->exec("UPDATE accounts SET balance = balance + 5");
    EXPECT_THROW(c->exec("UPDATE wallet_ledger SET amount = amount + 5"), std::runtime_error);
    EXPECT_THROW(c->exec("DELETE FROM wallet_ledger"), std::runtime_error);
    // TRUNCATE is tried on PostgreSQL only, since SQLite has no such statement. In PostgreSQL it
    // does not fire row-level DELETE triggers, so the refused DELETE above does not cover it.
    if (GetParam() == Backend::Postgres) {
      EXPECT_THROW(c->exec("TRUNCATE wallet_ledger"), std::runtime_error);
    }
  }
  auto after = audited();
  EXPECT_FALSE(after.ok());
  ASSERT_FALSE(after.problems.empty());
  EXPECT_NE(after.problems[0].find("player:"), std::string::npos) << after.problems[0];
  EXPECT_EQ(after.total, 5);
}

// Coins that enter and leave: sign-up and referral coins, a grant (either
// way), a purchase and a redemption that carry coins; the audit's total
// follows them exactly.
TEST_P(WalletTest, CoinsThatComeAndGoAreInTheLedgerFromTheSource) {
  // The settings have to be in place before the accounts are created, because the coins are given
  // at sign-up: the child gets 500 + 70 = 570.
  store_->setSetting(kStartingBalance, "500");
  store_->setSetting(kReferralCoin, "70");
  Account parent, child;
  ASSERT_EQ(store_->createAccount({"A", "5550101", "x", "", ""}, parent),
            Store::CreateResult::Created);
  ASSERT_EQ(store_->createAccount({"B", "5550102", "x", "", parent.referralCode}, child),
            Store::CreateResult::Created);
  EXPECT_EQ(child.balance, 570);
  std::int32_t now = 0;
  ASSERT_TRUE(store_->addCoins(parent.id, 30, now));
  ASSERT_TRUE(store_->addCoins(child.id, -20, now));
  // The child has 550 at this point, and a deduction beyond the balance is refused whole instead
  // of stopping at 0.
  EXPECT_FALSE(store_->addCoins(child.id, -10000, now));
  ASSERT_TRUE(store_->addPurchase({parent.id, "REQ-1", 99, "2024-01-01", "1", 400}));
  ASSERT_TRUE(store_->addRedemption({child.id, 150, "2024-01-02", "1", 150}));
  EXPECT_FALSE(store_->addRedemption({child.id, 150, "2024-01-02", "1", 100000}));
  EXPECT_EQ(store_->redemptions(child.id).size(), 1u) << "a refused redemption is not recorded";
  auto r = audited();
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems[0]);
  // The sum is 1330: the parent ends with 500 + 30 + 400 = 930 and the child with 570 - 20 - 150 =
  // 400. The refused calls leave no trace in it, and with no holds and no house share the players
  // own all of it.
  EXPECT_EQ(r.issued, 500 + 570 + 30 - 20 + 400 - 150);
  EXPECT_EQ(r.players, r.issued);
}

// Many games at once on the same players: the totals hold.
TEST_P(WalletTest, ConcurrentHoldsAndSettlesKeepTheTotals) {
  std::vector<std::int64_t> ps;
  for (int i = 0; i < 6; ++i) ps.push_back(player(1000));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const std::string key = "h" + std::to_string(t) + "-" + std::to_string(i);
        // Neighbouring indices modulo 6 always name two different players, so no hold lists an
        // account twice, which would throw inside the thread. For t = 1 and i = 5 they are ps[0]
        // and ps[1]. Threads overlap on the same players, while the keys stay distinct through t
        // and i.
        const auto x = ps[(t + i) % 6], y = ps[(t + i + 1) % 6];
        if (!wallet_->hold(key, "m", "n1", {{x, 10}, {y, 10}}).ok()) continue;
        // Nine of a thread's 25 rounds release (i = 0, 3, ... 24) and the other 16 settle the pot
        // of 20 as 18 + 2. The winner is x when i is odd and y when it is even.
        if (i % 3 == 0)
          wallet_->release("r:" + key, key);
        else
          wallet_->settle("s:" + key, key, {{i % 2 ? x : y, 18}}, 2);
      }
    });
  for (auto& t : threads) t.join();
  auto r = audited();
  EXPECT_TRUE(r.ok());
  // Held coins are left out of the sum on purpose: each successful hold was released or settled,
  // so one left open would show as less than 6 * 1000.
  EXPECT_EQ(r.players + r.house, 6000);
  EXPECT_GT(r.house, 0);
}

}  // namespace
}  // namespace zv::server::wallet::testing
