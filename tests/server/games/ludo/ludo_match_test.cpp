// Whole Ludo matches on loopback, played by clients that answer every
// decision at once: the message order each client sees, the result and the
// coins it moves.
#include <set>

#include "ludo_fixture.h"

namespace zv::server::ludo::testing {
namespace {

// Plays every client in its own thread until the result reaches it.
std::vector<std::optional<Json>> playOut(const std::vector<LudoClient*>& cs) {
  std::vector<std::future<std::optional<Json>>> running;
  for (auto* c : cs) {
    c->autoplay = true;
    running.push_back(std::async(std::launch::async, [c] { return c->result(); }));
  }
  std::vector<std::optional<Json>> out;
  for (auto& r : running) out.push_back(r.get());
  return out;
}

TEST_F(LudoServerTest, ATwoPlayerMatchPlaysToTheEndAndPaysTheWinnerThePot) {
  auto a = client(), b = client();
  const std::int64_t before = coins();
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  EXPECT_EQ(balance(*a), 900);
  EXPECT_EQ(balance(*b), 900);
  EXPECT_EQ(store_->ludoFeesHeld(), 200);
  EXPECT_EQ(coins(), before);

  auto results = playOut({a.get(), b.get()});
  ASSERT_TRUE(results[0] && results[1]) << dumpLog();
  const std::string winner = (*results[0])["PLAYER_ID"];
  EXPECT_EQ((*results[1])["PLAYER_ID"], winner);
  EXPECT_EQ((*results[0])["VALUE"], "200");
  LudoClient& w = winner == a->id() ? *a : *b;
  LudoClient& l = winner == a->id() ? *b : *a;
  EXPECT_EQ(balance(w), 1100) << "the pot less its own fee";
  EXPECT_EQ(balance(l), 900);
  auto loss = l.next("LOSS_GAME");
  ASSERT_TRUE(loss) << "the loser is told after the result";
  EXPECT_EQ((*loss)["VALUE"], l.id());
  EXPECT_EQ(w.count("LOSS_GAME"), 0);
  EXPECT_EQ(w.count("GOTI_WIN", w.id()), 4) << "every token home";
  EXPECT_EQ(store_->ludoFeesHeld(), 0);
  EXPECT_EQ(coins(), before);
  EXPECT_TRUE(logged({"won by " + w.id()}));

  // What a client's readers rely on: each "TURN" is followed by a "DICE_ROLL"
  // for that player, each roll shown is relayed with its value, and every
  // move is of the player whose turn it is or of a token it cut.
  std::string turn;
  std::string rolled;
  for (std::size_t i = 0; i < a->seen.size(); ++i) {
    const Json& m = a->seen[i];
    const std::string tag = m["TAG"];
    if (tag == "TURN") {
      turn = m["PLAYER"];
      ASSERT_LT(i + 1, a->seen.size());
      EXPECT_EQ(a->seen[i + 1]["TAG"], "DICE_ROLL");
      EXPECT_EQ(a->seen[i + 1]["PLAYER"], turn);
    } else if (tag == "DICE_ROLL") {
      EXPECT_EQ(m["PLAYER"], turn);
      rolled = m["VALUE"];
    } else if (tag == "DICE_ROLL_DONE") {
      EXPECT_EQ(m["PLAYER"], turn);
      EXPECT_EQ(m["VALUE"], rolled);
    } else if (tag == "MOVE_GOTI" && m["PLAYER"] != turn) {
      EXPECT_EQ(m["TO_POSITION"], "-1") << "only a cut moves another player's token";
    }
  }
  EXPECT_EQ(a->count("DICE_ROLL"), a->count("DICE_ROLL_DONE"));
}

TEST_F(LudoServerTest, AFourPlayerMatchWithOneTokenEachKeepsTheCommission) {
  store_->setSetting(kLudoCommission, "10");
  auto a = client(), b = client(), c = client(), d = client();
  const std::int64_t before = coins();
  ASSERT_TRUE(startMatch({a.get(), b.get(), c.get(), d.get()}, tableProps(50, 4, 1)));
  // The logic gave the four colours.
  std::set<std::string> colors;
  for (auto* x : {a.get(), b.get(), c.get(), d.get()})
    for (auto it = x->seen.rbegin(); it != x->seen.rend(); ++it)
      if ((*it)["TAG"] == "ROOM_INFO") {
        for (const auto& e : (*it)["ROOM_DATA"])
          if (e["PLAYER_ID"] == x->id()) colors.insert(e["COLOR"].get<std::string>());
        break;
      }
  EXPECT_EQ(colors, (std::set<std::string>{"1", "2", "3", "4"}));

  auto results = playOut({a.get(), b.get(), c.get(), d.get()});
  for (auto& r : results) ASSERT_TRUE(r) << dumpLog();
  const std::string winner = (*results[0])["PLAYER_ID"];
  EXPECT_EQ((*results[0])["VALUE"], "180") << "200 less 10 per cent";
  int losers = 0;
  for (auto* x : {a.get(), b.get(), c.get(), d.get()}) {
    if (x->id() == winner) {
      EXPECT_EQ(balance(*x), 1000 - 50 + 180);
    } else {
      EXPECT_EQ(balance(*x), 950);
      EXPECT_TRUE(x->next("LOSS_GAME"));
      ++losers;
    }
  }
  EXPECT_EQ(losers, 3);
  EXPECT_EQ(store_->ludoCommissions(), 20);
  EXPECT_EQ(coins(), before);
}

TEST_F(LudoServerTest, AnotherMatchStartsAtTheSameTableForPlayersWhoAskAgain) {
  auto a = client(), b = client();
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(10, 2, 1)));
  auto first = playOut({a.get(), b.get()});
  ASSERT_TRUE(first[0] && first[1]);
  // Both say hello again in the same room: a new table, new fees.
  for (auto* c : {a.get(), b.get()}) {
    c->autoplay = false;
    c->say({{"TAG", "GAME_REQUEST"}, {"PLAYER_ID", c->id()}});
  }
  ASSERT_TRUE(a->next("START_DEAL"));
  ASSERT_TRUE(b->next("START_DEAL"));
  auto second = playOut({a.get(), b.get()});
  ASSERT_TRUE(second[0] && second[1]);
  EXPECT_EQ(balance(*a) + balance(*b), 2000);
  EXPECT_EQ(store_->ludoFeesHeld(), 0);
}

}  // namespace
}  // namespace zv::server::ludo::testing
