// The two amounts a turn offers: by the statuses of the player and of the one
// before, the boot, the chaal limit and the blind player's half limit.
#include "teenpatti/rules/betting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace zv::teenpatti::rules {
namespace {

// Checks the amounts offered on a turn in three ways: a table of worked cases, a sweep over many
// stakes for rules that must hold throughout, and stakes near the end of the int range. betOffers
// turns the stake, the two statuses, the boot and the limit into two offers and the plain chaal,
// or gives nothing when doubling would overflow. blindLimit gives the cap that the chaal keeps to.
constexpr int B = kStatusBlind, S = kStatusSeen;

TEST(TeenPattiBetting, TheOffersFollowTheStatusesTheBootAndTheLimits) {
  struct Case {
    const char* what;
    int stake, previous, self, boot, limit;
    // The larger offer can be below the smaller. A blind player at stake 300 under limit 400 gets
    // 300 as the smaller, while the larger and the chaal stop at 200.
    int smaller, larger, chaal;
  } cases[] = {
      {"both blind: the stake and twice it", 20, B, B, 10, 1000, 20, 40, 20},
      {"both seen: the stake and twice it", 30, S, S, 10, 1000, 30, 60, 30},
      {"blind before seen: twice the stake", 20, B, S, 10, 1000, 40, 80, 40},
      {"seen before blind: half the stake", 40, S, B, 10, 1000, 20, 40, 20},
      {"seen before blind: half, truncated", 25, S, B, 10, 1000, 12, 24, 12},
      {"the boot is the floor", 20, B, B, 50, 1000, 50, 100, 50},
      {"the boot lifts a halved stake", 30, S, B, 20, 1000, 20, 40, 20},
      {"seen: twice the chaal may pass the limit", 300, S, S, 10, 400, 300, 600, 300},
      {"seen at the limit: the limit alone", 400, S, S, 10, 400, 400, 400, 400},
      {"seen above the limit: the limit alone", 300, B, S, 10, 400, 400, 400, 400},
      {"blind under half the limit", 150, B, B, 10, 400, 150, 300, 150},
      {"blind at half the limit", 200, B, B, 10, 400, 200, 200, 200},
      {"blind above half: the larger and the chaal stop at half", 300, B, B, 10, 400, 300, 200,
       200},
      {"blind above the limit", 500, B, B, 10, 400, 400, 200, 200},
      {"blind, odd limit: half truncated", 300, B, B, 10, 401, 300, 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto o = betOffers(c.stake, c.previous, c.self, c.boot, c.limit);
    // Stops here when there are no offers, because the next lines dereference the result.
    ASSERT_TRUE(o);
    EXPECT_EQ(*o, (BetOffers{c.smaller, c.larger, c.chaal}));
    EXPECT_TRUE(o->offers(c.smaller));
    EXPECT_TRUE(o->offers(c.larger));
  }
}

TEST(TeenPattiBetting, ThePlainChaalIsAlwaysOneOfTheTwoOffers) {
  for (int previous : {B, S})
    for (int self : {B, S})
      for (int boot : {5, 10, 100})
        for (int limit : {80, 1280, 1281})
          for (int stake = 0; stake <= 3000; stake += 7) {
            const auto o = betOffers(stake, previous, self, boot, limit);
            ASSERT_TRUE(o);
            EXPECT_TRUE(o->offers(o->chaal)) << stake << " " << previous << " " << self;
            // The floor is the boot unless the limit is lower still: boot 100 under limit 80 only
            // promises 80.
            EXPECT_GE(o->smaller, std::min(boot, limit)) << "never below the boot under the limit";
            EXPECT_LE(o->chaal, blindLimit(self, limit));
          }
}

TEST(TeenPattiBetting, AStakeThatWouldOverflowGivesNoOffers) {
  // 1073741824 is 2 to the power 30, so the doubling for a seen player after a blind one gives one
  // more than INT_MAX.
  EXPECT_FALSE(betOffers(1'073'741'824, B, S, 10, INT_MAX));
  // Here the stake itself fits, but the larger offer, twice the stake, does not.
  EXPECT_FALSE(betOffers(1'073'741'824, B, B, 10, INT_MAX));
  // Halving comes first: 536870912 and its double both fit, so offers are made.
  EXPECT_TRUE(betOffers(1'073'741'824, S, B, 10, INT_MAX));
  EXPECT_EQ(blindLimit(B, 1281), 640);
  EXPECT_EQ(blindLimit(S, 1281), 1281);
}

}  // namespace
}  // namespace zv::teenpatti::rules
