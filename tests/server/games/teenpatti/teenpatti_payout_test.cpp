// The settlement of a round across the seats' holds: every hold paid out
// whole, each seat's kept chips first, tips to the house, and the pot to
// its winners and the commission.
#include <gtest/gtest.h>

#include <map>

#include "server/games/teenpatti/teenpatti_payout.h"

namespace zv::server::teenpatti {
namespace {

std::map<std::int64_t, std::int64_t> paidByAccount(const std::vector<Settlement>& plan,
                                                   std::int64_t& house) {
  std::map<std::int64_t, std::int64_t> out;
  house = 0;
  for (const auto& st : plan) {
    house += st.house;
    for (const auto& [account, coins] : st.payouts) out[account] += coins;
  }
  return out;
}

TEST(TpPayout, EveryHoldIsPaidOutWholeToTheKeepersTheWinnersAndTheHouse) {
  // Seat 1: buy-in 100 and top-up 50, keeps 90, owes a tip of 10, put 50 in.
  // Seat 2: buy-in 200, keeps 120, put 80 in. The pot of 130: 125 to seat 2,
  // 5 commission.
  const std::vector<SeatMoney> seats = {
      {1, {{"h1", 100}, {"h1b", 50}}, 90, 10, 50},
      {2, {{"h2", 200}}, 120, 0, 80},
  };
  const auto plan = settlements(seats, {{2, 125}}, 5);
  ASSERT_EQ(plan.size(), 3u);
  for (const auto& st : plan) {
    std::int64_t sum = st.house;
    for (const auto& p : st.payouts) {
      EXPECT_GT(p.second, 0);
      sum += p.second;
    }
    const std::int64_t held = st.hold == "h1" ? 100 : st.hold == "h1b" ? 50 : 200;
    EXPECT_EQ(sum, held) << st.hold;
  }
  std::int64_t house = 0;
  const auto paid = paidByAccount(plan, house);
  EXPECT_EQ(paid.at(1), 90);
  EXPECT_EQ(paid.at(2), 120 + 125);
  EXPECT_EQ(house, 10 + 5);
}

TEST(TpPayout, FiguresThatDoNotAddUpAreRefused) {
  EXPECT_THROW(settlements({{1, {{"h", 100}}, 50, 0, 40}}, {{1, 40}}, 0), std::invalid_argument)
      << "a seat's parts short of its hold";
  EXPECT_THROW(settlements({{1, {{"h", 100}}, 60, 0, 40}}, {{1, 30}}, 0), std::invalid_argument)
      << "shares short of the pot";
  EXPECT_THROW(settlements({{1, {{"h", 100}}, 60, 0, 40}}, {{1, 50}}, -10), std::invalid_argument)
      << "a negative commission";
}

}  // namespace
}  // namespace zv::server::teenpatti
