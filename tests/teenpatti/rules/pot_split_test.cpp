// The pot of a show among tied winners: commission, even shares and the
// remainder to the first winner after the dealer.
#include "teenpatti/rules/pot_split.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace zv::teenpatti::rules {
namespace {

// Feeds pots, commission percentages, winner seats and a dealer to splitPot: first a table of
// ordinary splits, then a pot near the 64-bit limit, then arguments it must throw on. Shares are
// expected in the order the winners were passed, so the whole remainder lands on the entry whose
// seat comes soonest after the dealer, wherever it stands in the list.
TEST(TeenPattiPotSplit, TiedWinnersShareEvenlyAndTheRemainderGoesToTheFirstAfterTheDealer) {
  struct Case {
    const char* what;
    std::int64_t pot;
    int percent;
    std::vector<int> winners;
    int dealer, seats;
    std::int64_t commission;
    // Parallel to winners: for {0, 2, 5} with dealer 3 of 6 seats, 1001 gives 333 each and seat 5
    // takes both spare chips, hence 335 in the last place.
    std::vector<std::int64_t> shares;
  } cases[] = {
      {"one winner takes it all", 1000, 0, {3}, 0, 6, 0, {1000}},
      {"two share evenly", 1000, 0, {1, 4}, 0, 6, 0, {500, 500}},
      {"the seat after the dealer takes the odd chip", 1001, 0, {4, 1}, 0, 6, 0, {500, 501}},
      {"round the table: after dealer 4, seat 5 comes before seat 1",
       1001,
       0,
       {1, 5},
       4,
       6,
       0,
       {500, 501}},
      {"the dealer is last after the dealer", 1001, 0, {2, 3}, 2, 6, 0, {500, 501}},
      {"three share, two chips over", 1001, 0, {0, 2, 5}, 3, 6, 0, {333, 333, 335}},
      {"commission first, truncated", 1003, 5, {2}, 0, 6, 50, {953}},
      {"commission, then the split", 999, 10, {0, 1, 2}, 5, 6, 99, {300, 300, 300}},
      {"commission, then a remainder", 1001, 3, {3, 0}, 1, 4, 30, {486, 485}},
      {"a pot smaller than the winners", 2, 0, {0, 1, 2}, 2, 3, 0, {2, 0, 0}},
      {"all to the house", 77, 100, {0, 1}, 0, 2, 77, {0, 0}},
      {"an empty pot", 0, 10, {0, 1}, 0, 2, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PotSplit s = splitPot(c.pot, c.percent, c.winners, c.dealer, c.seats);
    EXPECT_EQ(s.commission, c.commission);
    // Ends the test on a wrong count, because the next check uses it as an iterator offset into
    // shares.
    ASSERT_EQ(s.winners, static_cast<int>(c.winners.size()));
    EXPECT_EQ(std::vector<std::int64_t>(s.shares.begin(), s.shares.begin() + s.winners), c.shares);
    // Sums the whole container, so entries beyond the winner count must be zero too.
    EXPECT_EQ(std::accumulate(s.shares.begin(), s.shares.end(), s.commission), c.pot)
        << "no chip made or lost";
  }
}

TEST(TeenPattiPotSplit, TheCommissionIsExactOnPotsWhoseProductWouldOverflow) {
  // Multiplying this by 7 before dividing would pass INT64_MAX, and a double could not hold the
  // result exactly.
  const std::int64_t pot = INT64_MAX - 6;  // 9223372036854775801
  const PotSplit s = splitPot(pot, 7, std::vector<int>{0}, 0, 6);
  EXPECT_EQ(s.commission, 645636042579834306);  // floor(pot * 7 / 100)
  EXPECT_EQ(s.shares[0], pot - s.commission);
}

TEST(TeenPattiPotSplit, ImpossibleSplitsAreRefused) {
  const std::vector<int> two{0, 1};
  EXPECT_THROW(splitPot(-1, 0, two, 0, 6), std::invalid_argument);
  EXPECT_THROW(splitPot(100, -1, two, 0, 6), std::invalid_argument);
  EXPECT_THROW(splitPot(100, 101, two, 0, 6), std::invalid_argument);
  EXPECT_THROW(splitPot(100, 0, std::vector<int>{}, 0, 6), std::invalid_argument);
  // Seven distinct seats at a table of seven, so neither a duplicate nor a seat out of range
  // accounts for the throw.
  EXPECT_THROW(splitPot(100, 0, std::vector<int>{0, 1, 2, 3, 4, 5, 6}, 0, 7),
               std::invalid_argument);
  EXPECT_THROW(splitPot(100, 0, std::vector<int>{1, 1}, 0, 6), std::invalid_argument);
  // Seats count from 0, so 6 is one past the last of six.
  EXPECT_THROW(splitPot(100, 0, std::vector<int>{6}, 0, 6), std::invalid_argument);
  EXPECT_THROW(splitPot(100, 0, two, 6, 6), std::invalid_argument);
}

}  // namespace
}  // namespace zv::teenpatti::rules
