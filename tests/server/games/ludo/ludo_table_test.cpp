// Before the deal and around it, through the room server: who is seated,
// colours, the fees taken at the deal, newcomers during a match and rooms
// that are no table. Chat's pace is tested in virtual time
// (ludo_table_room_test.cpp).
#include <map>

#include "ludo_fixture.h"

namespace zv::server::ludo::testing {
namespace {

using Colors = std::map<std::string, std::string>;  // player -> "COLOR"

// The seats of c's next "ROOM_INFO".
Colors nextColors(LudoClient& c) {
  Colors out;
  auto m = c.next("ROOM_INFO");
  // ADD_FAILURE marks the test failed without leaving the helper, which has to return a value. The
  // empty map then tells callers that the messages ended.
  if (!m) {
    ADD_FAILURE() << "no ROOM_INFO";
    return out;
  }
  for (const auto& e : (*m)["ROOM_DATA"]) out[e["PLAYER_ID"]] = e["COLOR"];
  return out;
}
// The seats of c's next "ROOM_INFO" with n of them.
Colors nextTable(LudoClient& c, std::size_t n) {
  // Tables of another size are read and dropped. An empty one also ends the loop: it is what
  // nextColors gives when no message comes, and waiting on for n seats would then never finish.
  for (;;) {
    Colors seats = nextColors(c);
    if (seats.size() == n || seats.empty()) return seats;
  }
}
Json color(int c) {
  return {{"TAG", "COLOR_SELECTION"}, {"COLOR", std::to_string(c)}};
}

class LudoTableTest : public LudoServerTest {
 protected:
  // Every account starts with 1000 coins, and coins only change hands. The
  // wallet stops first: a match the stop cut short is released on its
  // workers, and counting while that runs reads half a move.
  void TearDown() override {
    server_.reset();
    wallet_->stop();
    // Coins the test took away are gone from the store, so they come off the total: three accounts
    // with granted at 950 must still add up to 2050.
    EXPECT_EQ(coins(), 1000 * store_->accountCount() - granted) << "coins created or lost";
    LudoServerTest::TearDown();
  }
  std::int64_t granted = 0;  // taken from players by the test itself
};

TEST_F(LudoTableTest, AColourIsOnesOwnOnceTakenAndEveryChoiceIsAnsweredWithTheTable) {
  auto a = client(), b = client(), c = client(), d = client();
  a->confirmColors = b->confirmColors = false;
  std::string room = a->create(tableProps(100, 4), 4);
  ASSERT_TRUE(a->enter(room));
  // "-1" is the colour of a seat that has not chosen yet.
  EXPECT_EQ(nextColors(*a), (Colors{{a->id(), "-1"}}));
  a->say(color(1));
  EXPECT_EQ(nextColors(*a), (Colors{{a->id(), "1"}}));
  a->say(color(3));
  EXPECT_EQ(nextColors(*a), (Colors{{a->id(), "1"}})) << "a second colour is refused";
  ASSERT_TRUE(b->enter(room));
  EXPECT_EQ(nextColors(*b), (Colors{{a->id(), "1"}, {b->id(), "-1"}}));
  b->say(color(1));
  EXPECT_EQ(nextColors(*b), (Colors{{a->id(), "1"}, {b->id(), "-1"}})) << "a colour taken";
  b->say(color(7));
  EXPECT_EQ(nextColors(*b), (Colors{{a->id(), "1"}, {b->id(), "-1"}})) << "no colour at all";
  b->say(color(2));
  EXPECT_EQ(nextColors(*b), (Colors{{a->id(), "1"}, {b->id(), "2"}}));
  // Full: the two colours left go to the two who did not choose.
  ASSERT_TRUE(c->enter(room));
  ASSERT_TRUE(d->enter(room));
  // Skips the tables d may see with fewer seats. The check below compares sets because either of c
  // and d may get 3 or 4, while two equal colours would leave a set of one and fail.
  Colors full = nextTable(*d, 4);
  ASSERT_EQ(full.size(), 4u);
  EXPECT_EQ((std::set<std::string>{full[c->id()], full[d->id()]}),
            (std::set<std::string>{"3", "4"}));
  for (auto* x : {c.get(), d.get()}) ASSERT_TRUE(x->next("START_DEAL"));
  ASSERT_TRUE(a->next("START_DEAL"));
  // The first "ROOM_INFO" a read shows it still without a colour, so the check starts at the
  // second. a entered first and is expected at index 0 throughout.
  bool chosen = false;
  for (const auto& m : a->seen) {
    if (m["TAG"] != "ROOM_INFO") continue;
    if (chosen) {
      EXPECT_EQ(m["ROOM_DATA"][0]["COLOR"], "1") << "Red stays a's";
    }
    chosen = true;
  }
  EXPECT_TRUE(logged({"refused from " + a->id(), "a second colour (3)"}));
  EXPECT_TRUE(logged({"refused from " + b->id(), "a colour taken (1)"}));
  for (auto* x : {a.get(), b.get(), c.get(), d.get()}) EXPECT_EQ(balance(*x), 900);
}

TEST_F(LudoTableTest, APrivateTableOfTwoGivesTheSecondPlayerTheOppositeColour) {
  auto a = client(), b = client();
  a->confirmColors = false;
  std::string room = a->create(tableProps(100, 2, 4, 2), 2);
  ASSERT_TRUE(a->enter(room));
  a->say(color(2));
  // Each choice is answered with the table; b comes once a's is in.
  Colors seen;
  // Reads on until the table shows a's choice, since the first one may still hold "-1". The empty
  // test comes first so that a stream that ended stops the loop.
  do seen = nextColors(*a);
  while (!seen.empty() && seen[a->id()] != "2");
  ASSERT_EQ(seen[a->id()], "2");
  ASSERT_TRUE(b->enter(room));
  Colors full;
  do full = nextColors(*b);
  while (!full.empty() && full[b->id()] == "-1");
  EXPECT_EQ(full[b->id()], "4") << "Blue faces Green";
  ASSERT_TRUE(b->next("START_DEAL")) << "a chose, b confirmed: the deal";
}

TEST_F(LudoTableTest, APlayerWhoCannotPayIsToldThePriceAndNotSeated) {
  auto poor = client(), b = client(), c = client();
  std::int32_t left = 0;
  // Leaves 50 coins, less than the fee of 100, before the player enters the room.
  ASSERT_TRUE(store_->addCoins(std::stoll(poor->id()), -950, left));
  granted = 950;
  std::string room = b->create(tableProps(100, 2), 3);
  ASSERT_TRUE(poor->enter(room));
  auto price = poor->next("ROOM_PRICE");
  ASSERT_TRUE(price);
  EXPECT_EQ(*price, Json({{"TAG", "ROOM_PRICE"}, {"PLAYER_ID", poor->id()}, {"VALUE", "100"}}));
  ASSERT_TRUE(b->enter(room));
  // Only b is listed although poor entered first, so the seat is still free for c and the match
  // can start.
  EXPECT_EQ(nextColors(*b), (Colors{{b->id(), "-1"}}));
  ASSERT_TRUE(c->enter(room));
  ASSERT_TRUE(c->next("START_DEAL"));
  EXPECT_EQ(balance(*poor), 50);
  EXPECT_EQ(balance(*b), 900);
  EXPECT_EQ(poor->count("ROOM_INFO"), 0) << "not at the table";
}

TEST_F(LudoTableTest, TheFeesAreTakenAllOrNothingAtTheDeal) {
  auto a = client(), b = client(), c = client();
  std::string room = a->create(tableProps(100, 2), 3);
  ASSERT_TRUE(a->enter(room));
  // Reading this first makes sure a got its seat while it could still pay; the shortage must show
  // up at the deal, not at the door.
  ASSERT_TRUE(a->next("ROOM_INFO"));
  // a spends its coins elsewhere before the table is full.
  std::int32_t left = 0;
  ASSERT_TRUE(store_->addCoins(std::stoll(a->id()), -950, left));
  granted = 950;
  ASSERT_TRUE(b->enter(room));
  auto price = a->next("ROOM_PRICE");
  ASSERT_TRUE(price) << dumpLog();
  EXPECT_EQ(balance(*a), 50);
  EXPECT_EQ(balance(*b), 1000) << "b paid nothing for a table that did not start";
  // b may first be shown the table of two, which nextTable passes over. Comparing the size again
  // catches the empty map of a stream that ended.
  EXPECT_EQ(nextTable(*b, 1).size(), 1u) << "b waits alone";
  ASSERT_TRUE(c->enter(room));
  ASSERT_TRUE(b->next("START_DEAL"));
  EXPECT_EQ(balance(*b), 900);
  EXPECT_EQ(balance(*c), 900);
  // Two fees of 100, from b and c; nothing of a's is held.
  EXPECT_EQ(store_->ludoFeesHeld(), 200);
}

TEST_F(LudoTableTest, AHelloInAnotherPlayersNameSeatsNobody) {
  auto a = client(), b = client();
  std::string room = a->create(tableProps(100, 2), 2);
  ASSERT_TRUE(a->enter(room));
  ASSERT_TRUE(b->enter(room, false));
  b->say({{"TAG", "GAME_REQUEST"}, {"PLAYER_ID", a->id()}});
  ASSERT_TRUE(logged({"refused from " + b->id(), "GAME_REQUEST for another player"}));
  b->say({{"TAG", "GAME_REQUEST"}, {"PLAYER_ID", b->id()}});
  // The first table b is shown already has both seats, so the refused hello brought it none and
  // did not spoil the proper one.
  Colors seats = nextColors(*b);
  EXPECT_EQ(seats.size(), 2u);
  EXPECT_TRUE(seats.count(b->id()));
}

TEST_F(LudoTableTest, AMemberWhoSaysHelloDuringAMatchHearsNothingOfItAndIsSeatedAfter) {
  auto a = client(), b = client(), late = client();
  std::string room = a->create(tableProps(100, 2), 3);
  for (auto* x : {a.get(), b.get()}) ASSERT_TRUE(x->enter(room));
  // The deal proves both seats are taken. Entering earlier, late could get a seat before b does.
  ASSERT_TRUE(a->next("START_DEAL"));
  ASSERT_TRUE(late->enter(room));
  // The hello has to be handled while the match is on; after a leaves, late would simply be seated
  // and the test would prove nothing.
  ASSERT_TRUE(logged({late->id() + " waits for the next table"}));
  a->say({{"TAG", "LEAVE_GAME"}});
  ASSERT_TRUE(b->result());
  // Takes the very next message whatever its tag, so that anything relayed from the match would be
  // caught here.
  auto first = late->next();
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["TAG"], "ROOM_INFO") << "nothing of the match before it";
  EXPECT_EQ((*first)["ROOM_DATA"].size(), 1u);
  EXPECT_EQ((*first)["ROOM_DATA"][0]["PLAYER_ID"], late->id());
}

TEST_F(LudoTableTest, RoomsWhosePropertiesDescribeNoTableAreNotMade) {
  auto a = client();
  struct Case {
    const char* what;
    Json props;
    bool made;
  } cases[] = {
      {"the lobby's table", tableProps(100, 2), true},
      {"a free table", tableProps(0, 4), true},
      {"a token count out of range plays four", tableProps(100, 2, 9), true},
      {"five seats", tableProps(100, 5), false},
      {"one seat", tableProps(100, 1), false},
      {"a negative fee", tableProps(-5, 2), false},
      {"a fee that is no number",
       [] {
         // Starts from valid properties and changes the fee alone, so nothing else can be the
         // reason for the refusal.
         Json p = tableProps(100, 2);
         p["ENTRY_FEE"] = "ten";
         return p;
       }(),
       false},
      {"no fee", Json({{"USER_LIMIT", "2"}}), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty room name means the room was not made. The second argument stays 2 for every case,
    // so only the properties decide.
    EXPECT_EQ(!a->create(c.props, 2).empty(), c.made);
  }
}

}  // namespace
}  // namespace zv::server::ludo::testing
