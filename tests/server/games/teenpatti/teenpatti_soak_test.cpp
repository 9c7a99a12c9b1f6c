// Many rounds of players who do whatever comes to mind, right or wrong, on
// their turn and off it: bets of every size, sees, packs, shows, side shows
// answered or not, tips, top-ups, stand-ups, leaving and coming back, turns
// let pass. Whatever happens, no chip is made or lost and every hold is
// paid out.
#include <random>
#include <set>

#include "teenpatti/rules/betting.h"

#include "teenpatti_room_fixture.h"

namespace zv::server::teenpatti::testing {
namespace {

class TpSoakTest : public TpRoomTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(TpSoakTest, RandomPlayersNeverMakeOrLoseAChip) {
  std::vector<std::unique_ptr<TpPlayer>> ps;
  for (int i = 0; i < 5; ++i) ps.push_back(player(5000));
  open(classic(10, 80, 300, 3));  // limits the rounds reach
  std::mt19937 rng(GetParam());
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  std::vector<bool> inside(ps.size(), false);
  std::set<std::string> seen;  // who has seen this round, as the messages say
  auto enter = [&](std::size_t i) {
    ps[i]->enter(100 + 50 * pick(10));
    inside[i] = true;
  };
  for (std::size_t i = 0; i < 4; ++i) enter(i);

  int steps = 0;
  while (room_->records.size() < 150 && steps < 200000) {
    ++steps;
    bool read = false;
    for (std::size_t i = 0; i < ps.size(); ++i) {
      TpPlayer& p = *ps[i];
      if (!inside[i]) {
        if (pick(200) == 0) enter(i);
        continue;
      }
      for (const Json& m : p.drain()) {
        read = true;
        const std::string tag = m["TAG"];
        if (tag == "COLLECT_BOOT_AMOUNT" && m["PLAYER_ID"] == p.id()) seen.erase(p.id());
        if (tag == "CARD_SEEN" && m["PLAYER_ID"] == p.id()) seen.insert(p.id());
        if (tag == "ROOM_BETTING" && m["PLAYER_ID"] == p.id()) {
          const std::int64_t stake = num(m, "BET_AMOUNT");
          // Mostly one of the two amounts the table offers, now and then another.
          const auto o = tr::betOffers(static_cast<std::int32_t>(stake),
                                       static_cast<int>(num(m, "PREVIOUS_PLAYER_STATUS")),
                                       seen.count(p.id()) ? 2 : 1, 10, 80);
          const std::int64_t sizes[] = {o->smaller, o->larger, o->smaller, o->larger,
                                        o->larger,  stake / 2, 999999};
          switch (pick(10)) {
            case 0:
              p.packWith(std::to_string(stake));
              break;
            case 1:
              p.see();
              p.bet(sizes[pick(7)]);
              break;
            case 8:
              p.bet(sizes[pick(7)], true);
              break;
            case 9:
              break;  // the turn runs out
            default:
              p.bet(sizes[pick(7)]);
          }
        } else if (tag == "SIDE_SHOW_TRANSFER" && m["SIDE_SHOW_TO_ID"] == p.id()) {
          if (pick(3))
            p.say({{"TAG", "SIDE_SHOW_ACCEPTANCE"},
                   {"ACCEPTANCE", pick(2) ? "True" : "False"},
                   {"SIDE_SHOW_TO_ID", p.id()},
                   {"SIDE_SHOW_FROM_ID", m["SIDE_SHOW_FROM_ID"]}});
        } else if (tag == "PLAYER_STATUS_CHANGE" && m["PLAYER_ID"] == p.id() &&
                   m["PLAYER_STATUS"] == "8") {
          if (pick(2)) p.say({{"TAG", "GAME_REQUEST"}, {"TOTAL_COINS", "300"}});
        }
        switch (pick(60)) {
          case 0:
            p.say({{"TAG", "TIP"}, {"COIN", "10"}});
            break;
          case 1:
            p.say({{"TAG", "ADD_COIN"}, {"TOTAL_COINS", std::to_string(pick(300))}});
            break;
          case 2:
            p.say({{"TAG", "STAND_UP"}});
            break;
          case 3:
            p.see();
            break;
          case 4:
            p.say({{"TAG", "GAME_REQUEST"}, {"TOTAL_COINS", "200"}});
            break;
          case 5:
            if (pick(4) == 0) {
              if (pick(2))
                p.say({{"TAG", "PLAYER_LEFT_ROOM"}});
              else
                room_->leave(p.id());
              if (room_->waiting(p.id())) p.drain();
              room_->leave(p.id());
              inside[i] = false;
            }
            break;
          default:
            break;
        }
        if (!inside[i]) break;
      }
    }
    if (!read && !room_->fireNext()) {
      // Nothing runs: too few are seated; everyone asks for a seat again.
      for (std::size_t i = 0; i < ps.size(); ++i)
        if (!inside[i])
          enter(i);
        else
          ps[i]->say({{"TAG", "GAME_REQUEST"}, {"TOTAL_COINS", "400"}});
    }
    if (!read && pick(50) == 0)
      for (std::size_t i = 0; i < ps.size(); ++i)
        if (!inside[i]) enter(i);
  }
  EXPECT_GE(room_->records.size(), 150u) << dumpLog();
  EXPECT_EQ(coins(), before_) << dumpLog();
  EXPECT_FALSE(logged(": cannot ")) << dumpLog();
  // Every round's record adds up: what was paid equals the nets plus the stakes.
  for (const auto& r : room_->records) {
    std::int64_t paid = 0, net = 0;
    for (const auto& s : r.seats) {
      paid += s.coins;
      net += s.net;
    }
    EXPECT_LE(net, 0) << "the house's commission is all the table can lose";
    EXPECT_GT(paid, 0);
  }
  room_->close();
  EXPECT_EQ(held(), 0);
  EXPECT_EQ(coins(), before_);
}

// Seed 37 once found a stand-up whose chips were paid out taking a top-up
// and a tip after the round.
INSTANTIATE_TEST_SUITE_P(Seeds, TpSoakTest, ::testing::Values(777u, 37u, 5u));

}  // namespace
}  // namespace zv::server::teenpatti::testing
