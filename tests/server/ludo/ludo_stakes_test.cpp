// The store's side of Ludo stakes: fees taken all or nothing, the pot paid
// less the commission, refunds of matches left open; the coins add up.
#include "server/store.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zv::server {
namespace {

// Checks fee taking, payouts and refunds directly on a Store in a temporary directory, with no
// server or client running. Tests make accounts with chosen balances, open matches through the
// store, then finish or refund them and read balances and match records back. Held fees and
// commissions count towards the total, so opening, paying and refunding must all leave it
// unchanged.
class LudoStakesTest : public ::testing::Test {
 protected:
  std::int64_t account(std::int64_t balance) {
    // Static, so the numbers given to accounts stay distinct across calls and tests.
    static int n = 0;
    Account a;
    NewAccount in{"P", "92000" + std::to_string(10000 + n++), "x", "", ""};
    EXPECT_EQ(store.createAccount(in, a), Store::CreateResult::Created);
    std::int32_t now = 0;
    // Adds the difference from the starting balance, which is negative when a test asks for less.
    EXPECT_TRUE(store.addCoins(a.id, balance - a.balance, now));
    return a.id;
  }
  std::int64_t balance(std::int64_t id) { return store.accountById(id)->balance; }
  std::int64_t coins() {
    std::int64_t sum = 0;
    // Relies on account ids running from 1 to the account count without gaps.
    for (std::int64_t id = 1; id <= store.accountCount(); ++id) sum += balance(id);
    return sum + store.ludoFeesHeld() + store.ludoCommissions();
  }

  // Declared before the store so that it is destroyed after it.
  zv::test::TempDir dir;
  Store store{Store::fileIn(dir.path())};
};

TEST_F(LudoStakesTest, FeesAreTakenFromEveryPlayerOrFromNone) {
  auto a = account(500), b = account(99), c = account(100);
  std::vector<std::int64_t> unable;
  EXPECT_FALSE(store.openLudoMatch("t", 100, {a, b, c}, unable));
  EXPECT_EQ(unable, (std::vector<std::int64_t>{b}));
  EXPECT_EQ(balance(a), 500);
  EXPECT_EQ(balance(c), 100);
  EXPECT_FALSE(store.openLudoMatch("t", 100, {a, 999}, unable)) << "no such account";
  // The list holds only this call's failures: b from the call before is gone.
  EXPECT_EQ(unable, (std::vector<std::int64_t>{999}));

  auto id = store.openLudoMatch("t", 100, {a, c}, unable);
  ASSERT_TRUE(id);
  EXPECT_TRUE(unable.empty());
  EXPECT_EQ(balance(a), 400);
  EXPECT_EQ(balance(c), 0);
  EXPECT_EQ(store.ludoFeesHeld(), 200);
  // 400 + 99 + 0 in balances and 200 held make the 699 they started with.
  EXPECT_EQ(coins(), 699);
}

TEST_F(LudoStakesTest, TheWinnerGetsThePotLessTheCommissionRoundedDown) {
  struct Case {
    int percent;
    std::int64_t prize, commission;
  } cases[] = {{0, 150, 0}, {10, 135, 15}, {33, 101, 49}, {100, 0, 150}, {250, 0, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    auto a = account(1000), b = account(1000), d = account(1000);
    const std::int64_t before = coins();
    // Commissions add up over the cases, so each is measured from here.
    const std::int64_t kept = store.ludoCommissions();
    std::vector<std::int64_t> unable;
    auto id = store.openLudoMatch("t", 50, {a, b, d}, unable);
    ASSERT_TRUE(id);
    auto prize = store.finishLudoMatch(*id, b, c.percent, {{a, "left"}, {d, "removed"}});
    ASSERT_TRUE(prize);
    EXPECT_EQ(*prize, c.prize);
    EXPECT_EQ(balance(b), 950 + c.prize);
    EXPECT_EQ(balance(a), 950);
    EXPECT_EQ(store.ludoCommissions() - kept, c.commission);
    EXPECT_EQ(coins(), before);
    auto r = store.ludoMatch(*id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state, "finished");
    EXPECT_EQ(r->winnerId, b);
    ASSERT_EQ(r->players.size(), 3u);
    EXPECT_EQ(r->players[0].result, "left");
    EXPECT_EQ(r->players[1].result, "won");
    EXPECT_EQ(r->players[2].result, "removed");
    EXPECT_FALSE(store.finishLudoMatch(*id, b, 0, {})) << "paid once";
  }
}

TEST_F(LudoStakesTest, OpenMatchesAreRefundedOnceAndFinishedOnesNever) {
  auto a = account(1000), b = account(1000);
  std::vector<std::int64_t> unable;
  auto done = store.openLudoMatch("t", 100, {a, b}, unable);
  ASSERT_TRUE(store.finishLudoMatch(*done, a, 0, {}));
  auto open = store.openLudoMatch("t", 300, {a, b}, unable);
  ASSERT_TRUE(open);
  // A winner who did not play throws and leaves the match open, so the refund below still finds
  // it.
  EXPECT_THROW(store.finishLudoMatch(*open, 12345, 0, {}), std::invalid_argument);
  const std::int64_t before = coins();
  EXPECT_EQ(store.refundOpenLudoMatches(), 1);
  // 1000 - 100 + 200 from the finished match, then 300 taken and given back.
  EXPECT_EQ(balance(a), 1100);
  EXPECT_EQ(balance(b), 900);
  EXPECT_EQ(store.ludoMatch(*open)->state, "refunded");
  EXPECT_FALSE(store.finishLudoMatch(*open, a, 0, {})) << "a refunded match pays nobody";
  EXPECT_EQ(store.refundOpenLudoMatches(), 0);
  EXPECT_EQ(coins(), before);
}

}  // namespace
}  // namespace zv::server
