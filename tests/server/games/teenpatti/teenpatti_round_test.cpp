// A Teen Patti round in virtual time as its clients see it: the boot, the
// deal with no card on the wire before its owner sees, turns and the two
// offered amounts, packs, shows, the pot limit, the tie split and the
// payout and record of the round. Every case keeps the chips whole.
#include "teenpatti_room_fixture.h"

namespace zv::server::teenpatti::testing {
namespace {

class TpRoundTest : public TpRoomTest {
 protected:
  // A and B sit with 1000 chips each (A at chair 0, the first dealer; B at
  // chair 1 plays first); reads both up to B's first "ROOM_BETTING".
  void seatTwo(const room::Properties& props = publicProps(), std::int64_t chipsB = 1000) {
    a = player(2000);
    b = player(2000);
    open(props);
    a->enter(1000);
    b->enter(chipsB);
    ASSERT_TRUE(b->next("ROOM_BETTING"));
    a->drain();
  }
  std::unique_ptr<TpPlayer> a, b, c;
};

bool hasOwnCards(const Json& m) {
  auto codes = [](const Json& arr) {
    return std::any_of(arr.begin(), arr.end(), [](const Json& v) { return v != "-1"; });
  };
  const std::string tag = m["TAG"];
  if (tag == "HAND" || tag == "CARDS_INFO_NEW") return true;
  if (tag == "ROOM_INFO")
    for (const auto& e : m["ROOM_DATA"])
      if (codes(e["CARD_PLAYER_ARRAY"])) return true;
  if (tag == "CARDS_INFO")
    for (const auto& e : m["CARD_DATA"])
      if (codes(e["CARD_PLAYER_ARRAY"])) return true;
  return false;
}

TEST_F(TpRoundTest, ARoundBootsDealsHiddenCardsAndTheLastPlayerLeftWinsThePot) {
  decks_.push_back(deckOf({"2S 3H 5D", "AS AH AD"}));  // B's hand, then A's
  seatTwo();
  // What B read up to its turn, in order.
  std::vector<std::string> tags;
  for (const auto& m : b->seen) tags.push_back(m["TAG"]);
  const std::vector<std::string> expected = {
      "ROOM_INFO",           "GAME_REQUEST", "ROOM_INFO",           "GAME_VARIATION",
      "COLLECT_BOOT_AMOUNT", "LAST_ACTION",  "COLLECT_BOOT_AMOUNT", "LAST_ACTION",
      "ROOM_INFO",           "CARDS_INFO",   "ROOM_BETTING"};
  // B's own seat request comes after A's was relayed; B reads from its seat.
  ASSERT_GE(tags.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(tags.end() - 8, tags.end()),
            std::vector<std::string>(expected.end() - 8, expected.end()));
  for (const auto& s : b->senders) EXPECT_EQ(s, "");
  for (const auto& m : b->seen) EXPECT_FALSE(hasOwnCards(m)) << m.dump();

  const Json& boot = b->seen[tags.size() - 7];
  ASSERT_EQ(boot["TAG"], "COLLECT_BOOT_AMOUNT");
  EXPECT_EQ(num(boot, "TOTAL_COINS"), 1000) << "the chips before the boot";
  EXPECT_EQ(num(boot, "BOOT_AMOUNT"), 10);
  const Json& cards = b->seen[tags.size() - 2];
  ASSERT_EQ(cards["CARD_DATA"].size(), 2u);
  for (const auto& e : cards["CARD_DATA"]) EXPECT_EQ(str(e, "JOKER_CARD"), "-1");
  const Json& turn = b->seen.back();
  EXPECT_EQ(str(turn, "PLAYER_ID"), b->id());
  EXPECT_EQ(num(turn, "BET_AMOUNT"), 10);
  EXPECT_EQ(num(turn, "TOTAL_COINS"), 990);
  EXPECT_EQ(str(turn, "PREVIOUS_PLAYER_ID"), a->id());
  EXPECT_EQ(num(turn, "TOTAL_ACTIVE_PLAYERS"), 2);
  EXPECT_TRUE(room_->records.empty()) << "nothing recorded before the winner";

  b->bet(20);
  auto responded = a->next("PLAYER_RESPONDED");
  ASSERT_TRUE(responded);
  EXPECT_EQ(str(*responded, "ACCEPTANCE"), "True");
  EXPECT_EQ(num(*responded, "BET_AMOUNT"), 20);
  EXPECT_EQ(num(*responded, "BET_COIN"), 30);
  EXPECT_EQ(num(*responded, "TOTAL_COINS"), 970);
  EXPECT_EQ(num(*responded, "TOTAL_BET_AMOUNT"), 40);
  ASSERT_TRUE(a->next("ROOM_BETTING"));
  a->packWith("20");
  auto won = b->next("WINNER_PLAYER");
  ASSERT_TRUE(won);
  EXPECT_EQ(str(*won, "PLAYER_ID"), b->id());
  EXPECT_EQ(str(*won, "TYPE"), "DIRECT");
  EXPECT_EQ(num(*won, "TOTAL_BET_AMOUNT"), 40);
  for (const auto& m : b->seen) EXPECT_NE(m["TAG"], "CARDS_INFO_NEW") << "no reveal";

  ASSERT_EQ(room_->records.size(), 1u);
  const auto& r = room_->records.front();
  EXPECT_EQ(r.game, "teenpatti");
  EXPECT_EQ(r.number, 1);
  ASSERT_EQ(r.seats.size(), 2u);
  EXPECT_EQ(r.seats[0].user, a->id());
  EXPECT_EQ(r.seats[0].result, "packed");
  EXPECT_EQ(r.seats[0].net, -10);
  EXPECT_EQ(r.seats[0].cards, "[-1,-1,-1]");
  EXPECT_EQ(r.seats[1].result, "won");
  EXPECT_EQ(r.seats[1].coins, 40);
  EXPECT_EQ(r.seats[1].net, 10);
  EXPECT_EQ(r.seats[1].name, "Player" + std::to_string(std::stoll(b->id()) - 1));

  // After the pause the next round starts with the dealer moved on; the
  // chips held are the seats' chips after the round.
  ASSERT_TRUE(b->next("START_NEW_GAME"));
  EXPECT_EQ(held(), 990 + 1010);
  EXPECT_EQ(balance(*a), 1000);
  EXPECT_EQ(balance(*b), 1000);
  auto second = a->next("ROOM_BETTING");
  ASSERT_TRUE(second);
  EXPECT_EQ(str(*second, "PLAYER_ID"), a->id()) << "dealer B: A plays first";
}

TEST_F(TpRoundTest, APlayersOwnCardsTravelOnlyInItsHandAfterItsRequest) {
  decks_.push_back(deckOf({"2S 3H 5D", "AS AH AD"}));
  seatTwo();
  a->see();
  auto hand = a->next("HAND");
  ASSERT_TRUE(hand);
  EXPECT_EQ((*hand)["CARD_PLAYER_ARRAY"], Json::array({"12", "25", "38"}));
  for (const auto& m : b->drain()) {
    EXPECT_NE(m["TAG"], "HAND");
    EXPECT_FALSE(hasOwnCards(m)) << m.dump();
  }
  EXPECT_EQ(b->count("CARD_SEEN"), 1);
  // A's own table view now carries its cards, B's still none.
  a->say({{"TAG", "GAME_REQUEST"}, {"TOTAL_COINS", "1000"}});
  auto info = a->next("ROOM_INFO");
  ASSERT_TRUE(info);
  for (const auto& e : (*info)["ROOM_DATA"])
    EXPECT_EQ(e["CARD_PLAYER_ARRAY"][0] == "-1", e["PLAYER_ID"] != a->id());
  // "MY_CARD" with made-up codes is answered with the real hand or nothing.
  b->say({{"TAG", "MY_CARD"}, {"CARD_PLAYER_ARRAY", {12, 25, 38}}, {"PLAYER_ID", b->id()}});
  EXPECT_TRUE(b->drain().empty());
  a->say({{"TAG", "MY_CARD"}, {"CARD_PLAYER_ARRAY", {0, 1, 2}}, {"PLAYER_ID", a->id()}});
  auto again = a->next("HAND");
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["CARD_PLAYER_ARRAY"], Json::array({"12", "25", "38"}));
}

}  // namespace
}  // namespace zv::server::teenpatti::testing
