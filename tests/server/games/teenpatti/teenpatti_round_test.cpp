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
  void seatTwo(const TeenPattiTable& t = classic(10, 1280, 10240), std::int64_t chipsB = 1000) {
    a = player(2000);
    b = player(2000);
    open(t);
    a->enter(1000);
    b->enter(chipsB);
    ASSERT_TRUE(b->next("ROOM_BETTING"));
    a->drain();
  }
  // Reads p up to the "ROOM_BETTING" of who's turn; the tags read before it.
  static std::vector<std::string> untilTurnOf(TpPlayer& p, const TpPlayer& who) {
    std::vector<std::string> tags;
    for (auto m = p.next(); m; m = p.next()) {
      if ((*m)["TAG"] == "ROOM_BETTING" && (*m)["PLAYER_ID"] == who.id()) return tags;
      tags.push_back((*m)["TAG"]);
    }
    ADD_FAILURE() << "no turn of " << who.id();
    return tags;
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

bool responded(const std::vector<Json>& ms, const std::string& player) {
  return std::any_of(ms.begin(), ms.end(), [&](const Json& m) {
    return m["TAG"] == "PLAYER_RESPONDED" && m["PLAYER_ID"] == player;
  });
}

// After B's blind bet of 20 it is A's turn: the two amounts A may bet
// follow both players' blind or seen status.
TEST_F(TpRoundTest, TheServerAcceptsExactlyTheTwoOffersOfEachPairOfStatuses) {
  struct Case {
    bool bSeen, aSeen;
    std::int64_t smaller, larger;
  };
  const Case cases[] = {
      {false, false, 20, 40},  // both blind: the stake and twice it
      {false, true, 40, 80},   // previous blind, this one seen: twice the stake
      {true, false, 10, 20},   // previous seen, this one blind: half the stake
      {true, true, 20, 40},    // both seen
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.bSeen) + std::to_string(k.aSeen));
    seatTwo();
    if (k.bSeen) b->see();
    if (k.aSeen) a->see();
    b->bet(20);
    auto turn = a->next("ROOM_BETTING");
    ASSERT_TRUE(turn);
    EXPECT_EQ(num(*turn, "BET_AMOUNT"), 20);
    EXPECT_EQ(num(*turn, "PREVIOUS_PLAYER_STATUS"), k.bSeen ? 2 : 1);
    for (std::int64_t wrong : {k.smaller + 1, k.larger * 2, std::int64_t{0}, std::int64_t{-20}}) {
      a->bet(wrong);
      EXPECT_FALSE(responded(a->drain(), a->id())) << wrong << " accepted";
    }
    a->bet(k.larger);
    auto r = a->next("PLAYER_RESPONDED");
    ASSERT_TRUE(r);
    EXPECT_EQ(num(*r, "BET_AMOUNT"), k.larger);
    room_->close();
    room_.reset();
    EXPECT_EQ(coins(), before_);
  }
  // The smaller amount is the other one accepted.
  seatTwo();
  b->bet(10);
  ASSERT_TRUE(a->next("ROOM_BETTING"));
  a->bet(10);
  EXPECT_TRUE(a->next("PLAYER_RESPONDED"));
}

// Chaal limit 40: a seen player is offered the limit twice, a blind one
// half of it.
TEST_F(TpRoundTest, BetsStopAtTheChaalLimitAndABlindPlayerAtHalfOfIt) {
  seatTwo(classic(10, 40, 10240));
  b->bet(20);
  ASSERT_TRUE(a->next("ROOM_BETTING"));
  a->see();
  a->bet(80);
  EXPECT_FALSE(responded(a->drain(), a->id()));
  a->bet(40);
  untilTurnOf(*b, *b);
  EXPECT_EQ(num(b->seen.back(), "BET_AMOUNT"), 40);
  b->bet(40);
  EXPECT_FALSE(responded(b->drain(), b->id()));
  b->bet(20);
  auto r = b->next("PLAYER_RESPONDED");
  ASSERT_TRUE(r);
  EXPECT_EQ(num(*r, "BET_AMOUNT"), 20);
}

// The client does not count blind turns: at "MAX_BLIND" the server sees
// for the player before its turn, and its hand goes to it alone.
TEST_F(TpRoundTest, APlayerAtTheBlindLimitIsMadeToSeeBeforeItsTurn) {
  decks_.push_back(deckOf({"2S 3H 5D", "AS AH AD"}));
  seatTwo(classic(10, 1280, 10240, 2));
  std::vector<std::string> tags;
  for (int turn = 0; turn < 2; ++turn) {
    b->bet(10);
    untilTurnOf(*a, *a);
    a->bet(10);
    tags = untilTurnOf(*b, *b);
  }
  EXPECT_NE(std::find(tags.begin(), tags.end(), "CARD_SEEN"), tags.end());
  EXPECT_NE(std::find(tags.begin(), tags.end(), "HAND"), tags.end());
  EXPECT_EQ(b->seen.back()["PLAYER_ID"], b->id());
  for (const auto& m : a->drain()) EXPECT_NE(m["TAG"], "HAND");
  // Now seen, B is offered the seen amounts after a blind 10: 20 and 40.
  b->bet(10);
  EXPECT_FALSE(responded(b->drain(), b->id()));
  b->bet(40);
  EXPECT_TRUE(b->next("PLAYER_RESPONDED"));
}

TEST_F(TpRoundTest, ThePotLimitEndsTheRoundInAShowOfEveryHandLeft) {
  decks_.push_back(deckOf({"2S 3H 5D", "AS AH AD"}));
  seatTwo(classic(10, 1280, 50));
  b->bet(20);
  ASSERT_TRUE(a->next("ROOM_BETTING"));
  a->bet(20);  // the pot is 60
  ASSERT_TRUE(b->next("POT_LIMIT_REACHED"));
  std::vector<std::string> revealed;
  for (auto m = b->next(); m && (*m)["TAG"] != "WINNER_PLAYER"; m = b->next())
    if ((*m)["TAG"] == "CARDS_INFO_NEW") revealed.push_back((*m)["PLAYER_ID"]);
  EXPECT_EQ(revealed.size(), 2u);
  const Json& won = b->seen.back();
  EXPECT_EQ(str(won, "PLAYER_ID"), a->id());
  EXPECT_EQ(str(won, "TYPE"), "SHOW");
  EXPECT_EQ(num(won, "TOTAL_BET_AMOUNT"), 60);
  ASSERT_EQ(room_->records.size(), 1u);
  EXPECT_EQ(room_->records[0].seats[0].cards, "[12,25,38]");
  EXPECT_EQ(room_->records[0].seats[1].cards, "[0,14,29]");
  EXPECT_EQ(room_->records[0].seats[1].result, "lost");
}

TEST_F(TpRoundTest, TwoLeftAShowRevealsBothHandsAndTheBestWins) {
  decks_.push_back(deckOf({"QS KS AS", "AH AD AC"}));
  seatTwo();
  b->see();
  b->bet(20, true);  // seen after a blind 10: 20 or 40
  ASSERT_TRUE(a->next("PLAYER_ASKED_FOR_SHOW"));
  int shown = 0;
  for (auto m = a->next(); m && (*m)["TAG"] != "WINNER_PLAYER"; m = a->next())
    shown += (*m)["TAG"] == "CARDS_INFO_NEW";
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(str(a->seen.back(), "PLAYER_ID"), a->id()) << "a trail beats a pure sequence";
  EXPECT_EQ(num(a->seen.back(), "TOTAL_BET_AMOUNT"), 40);
}

// Boot 10 and pot limit 30 with three players: a show at once. A and C
// tie; 5% of 30 is 1 chip, and of the 29 left the odd chip goes to C, the
// tied player first after the dealer (A).
TEST_F(TpRoundTest, ATieSplitsThePotWithTheRemainderToTheFirstTiedAfterTheDealer) {
  store_->setSetting(kTeenPattiCommission, "5");
  decks_.push_back(deckOf({"2S 3H 5D", "AH KD 9C", "AS KH 9D"}));  // B, C, A
  a = player(2000);
  b = player(2000);
  c = player(2000);
  open(classic(10, 20, 30));
  const std::int64_t house = store_->ludoCommissions();
  a->enter(1000);
  b->enter(1000);
  c->enter(1000);
  ASSERT_TRUE(a->next("POT_LIMIT_REACHED"));
  std::map<std::string, std::int64_t> won;
  for (auto m = a->next(); m && (*m)["TAG"] != "START_NEW_GAME"; m = a->next())
    if ((*m)["TAG"] == "WINNER_PLAYER") won[str(*m, "PLAYER_ID")] = num(*m, "TOTAL_BET_AMOUNT");
  EXPECT_EQ(won, (std::map<std::string, std::int64_t>{{a->id(), 14}, {c->id(), 15}}));
  EXPECT_EQ(store_->ludoCommissions() - house, 1);
  EXPECT_EQ(held(), 1004 + 990 + 1005);
}

TEST_F(TpRoundTest, MessagesInAnotherPlayersNameOrOutOfTurnAreRefused) {
  seatTwo();
  a->say({{"TAG", "BET_ACCEPTANCE"},
          {"ACCEPTANCE", "True"},
          {"PLAYER_ID", b->id()},
          {"BET_AMOUNT", "10"},
          {"SIDE_SHOW_REQUEST", "False"}});
  b->say({{"TAG", "BET_ACCEPTANCE"},
          {"ACCEPTANCE", "True"},
          {"PLAYER_ID", a->id()},
          {"BET_AMOUNT", "10"},
          {"SIDE_SHOW_REQUEST", "False"}});
  a->bet(10);  // not A's turn
  b->say({{"TAG", "CARD_SHOW_REQUEST"}, {"PLAYER_ID", a->id()}});
  EXPECT_TRUE(a->drain().empty());
  EXPECT_TRUE(b->drain().empty());
  EXPECT_TRUE(logged("in another player's name"));
  EXPECT_TRUE(logged("out of turn"));
  // Booleans in any letter case, numbers as text.
  b->say({{"TAG", "BET_ACCEPTANCE"},
          {"ACCEPTANCE", "TRUE"},
          {"BET_AMOUNT", "10"},
          {"SIDE_SHOW_REQUEST", "false"}});
  EXPECT_TRUE(b->next("PLAYER_RESPONDED"));
}

TEST_F(TpRoundTest, ABetAboveTheChipsIsRefusedAndAPackIgnoresItsStaleAmount) {
  seatTwo(classic(10, 1280, 10240), 15);  // 5 chips left after the boot
  b->bet(10);
  EXPECT_FALSE(responded(b->drain(), b->id()));
  EXPECT_TRUE(logged("above the player's chips"));
  b->packWith("999999");
  auto r = b->next("PLAYER_RESPONDED");
  ASSERT_TRUE(r);
  EXPECT_EQ(str(*r, "ACCEPTANCE"), "False");
  EXPECT_EQ(num(*r, "TOTAL_COINS"), 5);
  EXPECT_EQ(num(*r, "TOTAL_BET_AMOUNT"), 20);
  auto status = b->next("PLAYER_STATUS_CHANGE");
  ASSERT_TRUE(status);
  EXPECT_EQ(num(*status, "PLAYER_STATUS"), 4);
  auto won = b->next("WINNER_PLAYER");
  ASSERT_TRUE(won);
  EXPECT_EQ(str(*won, "PLAYER_ID"), a->id());
  // B cannot pay the next boot: it sits out, shown as out of chips.
  ASSERT_TRUE(b->next("START_NEW_GAME"));
  auto info = b->next("ROOM_INFO");
  ASSERT_TRUE(info);
  for (const auto& e : (*info)["ROOM_DATA"])
    if (e["PLAYER_ID"] == b->id()) {
      EXPECT_EQ(str(e, "PLAYER_STATUS"), "3");
    }
}

// A turn lasts 20 s and a grace; then the player packs, shown as timed out.
TEST_F(TpRoundTest, AnExpiredTurnPacksThePlayerAndThreeInARowStandItUp) {
  seatTwo();
  room_->advance(21900ms);
  EXPECT_EQ(b->drain().size(), 0u);
  room_->advance(200ms);
  auto status = a->next("PLAYER_STATUS_CHANGE");
  ASSERT_TRUE(status);
  EXPECT_EQ(str(*status, "PLAYER_ID"), b->id());
  EXPECT_EQ(num(*status, "PLAYER_STATUS"), 7);
  ASSERT_TRUE(a->next("WINNER_PLAYER"));
  // Round 2: A (after the dealer B) bets and B lets its turn pass again;
  // round 3: B first, and a third miss.
  auto turn = a->next("ROOM_BETTING");
  ASSERT_TRUE(turn);
  ASSERT_EQ(str(*turn, "PLAYER_ID"), a->id());
  a->bet(10);
  ASSERT_TRUE(a->next("WINNER_PLAYER"));
  ASSERT_TRUE(a->next("WINNER_PLAYER"));
  EXPECT_EQ(room_->records.size(), 3u);
  ASSERT_TRUE(a->next("START_NEW_GAME"));
  auto stood = a->next("PLAYER_STATUS_CHANGE");
  ASSERT_TRUE(stood);
  EXPECT_EQ(str(*stood, "PLAYER_ID"), b->id());
  EXPECT_EQ(num(*stood, "PLAYER_STATUS"), 8);
  EXPECT_EQ(balance(*b), 2000 - 30);
  room_->advance(60s);
  EXPECT_EQ(room_->records.size(), 3u) << "no round with one player";
}

// Three players, all seen; B chaals and C asks B for a side show.
class TpSideShowTest : public TpRoundTest {
 protected:
  void askSideShow(const char* handB, const char* handC) {
    decks_.push_back(deckOf({handB, handC, "2C 4D 7H"}));  // B, C, A
    a = player(2000);
    b = player(2000);
    c = player(2000);
    open(publicProps());
    a->enter(1000);
    b->enter(1000);
    c->enter(1000);
    ASSERT_TRUE(b->next("ROOM_BETTING"));
    for (auto* p : {a.get(), b.get(), c.get()}) p->see();
    b->bet(10);
    ASSERT_TRUE(c->next("ROOM_BETTING"));
    c->bet(10, true);
    auto transfer = b->next("SIDE_SHOW_TRANSFER");
    ASSERT_TRUE(transfer);
    EXPECT_EQ(str(*transfer, "SIDE_SHOW_FROM_ID"), c->id());
    EXPECT_EQ(str(*transfer, "SIDE_SHOW_TO_ID"), b->id());
    a->drain();
    c->drain();
  }
  void answer(const std::string& accept) {
    b->say({{"TAG", "SIDE_SHOW_ACCEPTANCE"},
            {"ACCEPTANCE", accept},
            {"SIDE_SHOW_TO_ID", b->id()},
            {"SIDE_SHOW_FROM_ID", c->id()}});
  }
  // Who packed on the way to A's turn, from A's messages.
  std::vector<std::string> packedBeforeAsTurn() {
    std::vector<std::string> out;
    for (auto m = a->next(); m && (*m)["TAG"] != "ROOM_BETTING"; m = a->next())
      if ((*m)["TAG"] == "PLAYER_STATUS_CHANGE" && (*m)["PLAYER_STATUS"] == "4")
        out.push_back((*m)["PLAYER_ID"]);
    return out;
  }
};

TEST_F(TpSideShowTest, AnAcceptedSideShowShowsTheTwoHandsToTheTwoAndTheWeakerPacks) {
  struct Case {
    const char *handB, *handC;
    bool cPacks;
  };
  for (const Case& k : {Case{"2S 3H 5D", "KS KH 4C", false}, Case{"KS KH 4C", "2S 3H 5D", true},
                        Case{"KS KH 4C", "KD KC 4H", true}}) {
    SCOPED_TRACE(std::string(k.handB) + " / " + k.handC);
    askSideShow(k.handB, k.handC);
    answer("True");
    auto toC = c->next("CARDS_INFO_NEW");
    ASSERT_TRUE(toC);
    EXPECT_EQ(str(*toC, "PLAYER_ID"), b->id());
    auto toB = b->next("CARDS_INFO_NEW");
    ASSERT_TRUE(toB);
    EXPECT_EQ(str(*toB, "PLAYER_ID"), c->id());
    EXPECT_EQ(packedBeforeAsTurn(), std::vector<std::string>{k.cPacks ? c->id() : b->id()});
    EXPECT_EQ(a->count("CARDS_INFO_NEW"), 0) << "the side show is the two players' only";
    EXPECT_EQ(a->count("SIDE_SHOW_CARD_SHOW"), 1);
    answer("True");  // a second answer changes nothing
    EXPECT_TRUE(logged("no side show is asked"));
    room_->close();
    room_.reset();
    EXPECT_EQ(coins(), before_);
  }
}

TEST_F(TpSideShowTest, ADeclinedOrUnansweredSideShowPacksNobodyAndPlayGoesOn) {
  for (bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "declined" : "unanswered");
    askSideShow("2S 3H 5D", "KS KH 4C");
    if (answered) answer("False");
    auto declined = a->next("PLAYER_DECLINED_SIDE_SHOW");
    ASSERT_TRUE(declined);
    auto turn = a->next("ROOM_BETTING");
    ASSERT_TRUE(turn);
    EXPECT_EQ(str(*turn, "PLAYER_ID"), a->id());
    EXPECT_EQ(num(*turn, "TOTAL_ACTIVE_PLAYERS"), 3);
    EXPECT_EQ(a->count("CARDS_INFO_NEW") + b->count("CARDS_INFO_NEW"), 0);
    for (const auto& m : a->seen)
      EXPECT_FALSE(m["TAG"] == "PLAYER_STATUS_CHANGE" && m["PLAYER_STATUS"] != "2") << m.dump();
    room_->close();
    room_.reset();
    EXPECT_EQ(coins(), before_);
  }
}

TEST_F(TpSideShowTest, ASideShowNeedsBothPlayersSeen) {
  a = player(2000);
  b = player(2000);
  c = player(2000);
  open(publicProps());
  a->enter(1000);
  b->enter(1000);
  c->enter(1000);
  ASSERT_TRUE(b->next("ROOM_BETTING"));
  b->bet(10);  // B stays blind
  ASSERT_TRUE(c->next("ROOM_BETTING"));
  c->see();
  c->bet(20, true);
  for (const auto& m : b->drain()) EXPECT_NE(m["TAG"], "SIDE_SHOW_TRANSFER");
  EXPECT_TRUE(logged("unless both players have seen"));
}
}  // namespace
}  // namespace zv::server::teenpatti::testing
