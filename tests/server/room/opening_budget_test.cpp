// The opening budget's choice of whom to close when it is full, on a clock
// of the test's own: refused over an address's share; only connections
// that waited the minimum go, an address holding more first, else the
// oldest of all, but not for an address that lost a place lately.
#include "server/room/opening_budget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv::server::room {
namespace {

using namespace std::chrono_literals;

class OpeningBudgetTest : public ::testing::Test {
 protected:
  // A waiting connection: its ticket, and whether it was told to close.
  struct Waiter {
    std::string address;
    OpeningBudget::Ticket ticket;
    std::shared_ptr<bool> evicted = std::make_shared<bool>(false);
  };
  std::unique_ptr<Waiter> arrive(const std::string& address, std::chrono::milliseconds at) {
    auto w = std::make_unique<Waiter>();
    w->address = address;
    w->ticket = budget_.take(address, t0_ + at);
    if (w->ticket) w->ticket.onEvicted([flag = w->evicted] { *flag = true; });
    return w;
  }

  OpeningBudget budget_{{4, 3, 1000ms}};
  OpeningBudget::Clock::time_point t0_ = OpeningBudget::Clock::now();
};

TEST_F(OpeningBudgetTest, AnAddressOverItsShareIsRefusedAndClosesNobody) {
  std::vector<std::unique_ptr<Waiter>> in;
  for (int i = 0; i < 3; ++i) in.push_back(arrive("10.0.0.1", 0ms));
  in.push_back(arrive("10.0.0.2", 0ms));
  auto over = arrive("10.0.0.1", 5000ms);  // all are old, the budget is full
  EXPECT_FALSE(over->ticket);
  for (auto& w : in) EXPECT_FALSE(*w->evicted);
  EXPECT_EQ(budget_.refusals(), 1u);
  EXPECT_EQ(budget_.evictions(), 0u);
  EXPECT_EQ(budget_.open(), 4u);
}

TEST_F(OpeningBudgetTest, WhenFullTheChoiceFollowsTheAddressesShares) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> waiting;  // address, arrival (ms), in order
    std::string newcomer;
    int at;
    int closed;  // index into waiting, -1: the newcomer is refused
  };
  const Case cases[] = {
      {"an address holding two more gives up its oldest before an older lone one",
       {{"a", 0}, {"b", 1}, {"b", 2}, {"b", 3}},
       "c",
       1010,
       1},
      {"the crowd gives up its place before a lone player older than it",
       {{"p", 0}, {"b", 500}, {"b", 600}, {"c", 700}},
       "d",
       1600,
       1},
      {"an address holding two more, all of them young: the oldest of all once old",
       {{"p", 0}, {"b", 900}, {"b", 950}, {"c", 960}},
       "d",
       1500,
       0},
      {"an address holding two more, nobody old enough: refused (a handshake is kept)",
       {{"p", 0}, {"b", 1}, {"b", 2}, {"c", 3}},
       "d",
       900,
       -1},
      {"level shares: the oldest of all once it has waited the minimum",
       {{"a", 0}, {"b", 10}, {"c", 20}, {"d", 30}},
       "e",
       1000,
       0},
      {"level shares, none old enough: refused (a handshake under way is kept)",
       {{"a", 0}, {"b", 10}, {"c", 20}, {"d", 30}},
       "e",
       999,
       -1},
      {"an address holding one more than the newcomer's is level: refused while young",
       {{"a", 10}, {"b", 0}, {"b", 20}, {"c", 30}},
       "a",
       500,
       -1},
      {"the newcomer's own oldest goes when it is the oldest of all",
       {{"a", 0}, {"a", 10}, {"b", 20}, {"b", 30}},
       "a",
       1005,
       0},
  };
  for (const auto& c : cases) {
    OpeningBudget budget({4, 3, 1000ms});
    std::vector<std::shared_ptr<bool>> evicted;
    std::vector<OpeningBudget::Ticket> tickets;
    for (const auto& [address, ms] : c.waiting) {
      tickets.push_back(budget.take(address, t0_ + std::chrono::milliseconds(ms)));
      ASSERT_TRUE(tickets.back()) << c.what;
      evicted.push_back(std::make_shared<bool>(false));
      tickets.back().onEvicted([flag = evicted.back()] { *flag = true; });
    }
    auto newcomer = budget.take(c.newcomer, t0_ + std::chrono::milliseconds(c.at));
    EXPECT_EQ(static_cast<bool>(newcomer), c.closed >= 0) << c.what;
    EXPECT_EQ(newcomer.madeRoom(), c.closed >= 0) << c.what;
    for (std::size_t i = 0; i < evicted.size(); ++i)
      EXPECT_EQ(*evicted[i], static_cast<int>(i) == c.closed) << c.what << ": waiting " << i;
    EXPECT_EQ(budget.open(), 4u) << c.what;
    EXPECT_EQ(budget.evictions(), c.closed >= 0 ? 1u : 0u) << c.what;
    EXPECT_EQ(budget.refusals(), c.closed >= 0 ? 0u : 1u) << c.what;
  }
}

TEST_F(OpeningBudgetTest, AnAddressThatLostAPlaceLatelyTakesNoStaleOneAtLevelShares) {
  std::vector<std::unique_ptr<Waiter>> in;
  for (const char* a : {"a", "b", "c", "d"}) in.push_back(arrive(a, 0ms));
  in.push_back(arrive("e", 1000ms));  // closes a
  ASSERT_TRUE(in.back()->ticket);
  EXPECT_TRUE(*in[0]->evicted);
  // a comes back: b, c and d are stale, but a re-opening crowd is refused them.
  EXPECT_FALSE(budget_.take("a", t0_ + 1100ms));
  // A player from elsewhere is not; nor is a once it is forgotten.
  in.push_back(arrive("p", 1100ms));
  EXPECT_TRUE(in.back()->ticket);
  EXPECT_TRUE(*in[1]->evicted);
  in.push_back(arrive("a", 11000ms));
  EXPECT_TRUE(in.back()->ticket);
  EXPECT_TRUE(*in[2]->evicted);
  EXPECT_EQ(budget_.refusals(), 1u);
  EXPECT_EQ(budget_.evictions(), 3u);
}

TEST_F(OpeningBudgetTest, AnEvictedPlaceIsGivenBackOnceAndALateListenerIsToldAtOnce) {
  // e's place goes before e has said how to close it.
  OpeningBudget::Ticket e = budget_.take("e", t0_);
  ASSERT_TRUE(e);
  std::vector<std::unique_ptr<Waiter>> in;
  for (const char* a : {"a", "b", "c"}) in.push_back(arrive(a, 10ms));
  auto f = arrive("f", 2000ms);
  ASSERT_TRUE(f->ticket);
  bool told = false;
  e.onEvicted([&] { told = true; });
  EXPECT_TRUE(told);
  EXPECT_EQ(budget_.open(), 4u);
  e.release();  // its place is f's now
  EXPECT_EQ(budget_.open(), 4u);
  auto g = arrive("g", 2000ms);  // a, the oldest now
  ASSERT_TRUE(g->ticket);
  EXPECT_TRUE(*in[0]->evicted);
  EXPECT_FALSE(*in[1]->evicted);
  in.clear();  // a (evicted), b and c go
  EXPECT_EQ(budget_.open(), 2u);
  EXPECT_EQ(budget_.evictions(), 2u);
  EXPECT_EQ(budget_.refusals(), 0u);
}

}  // namespace
}  // namespace zv::server::room
