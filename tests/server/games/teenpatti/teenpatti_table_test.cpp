// The Teen Patti table in virtual time: which rooms are made, buy-ins and
// their refusals, top-ups, tips, standing up and leaving, the private
// table's start and the variation of each round. Every case keeps the chips
// whole.
#include "server/room/logic_choice.h"
#include "teenpatti_room_fixture.h"

namespace zv::server::teenpatti::testing {
namespace {

// Drives one room through scripted players and checks what they are told against what the wallet
// holds. Most cases open a room, seat players with a buy-in, read messages up to a given tag, and
// then compare balances, the amount held and the chips in the newest table record. Reading order
// matters: a message must have been received before recordOf can find it, and draining first keeps
// an older message from passing for the answer to a later request. The property tests need no room
// and call the table parser and the logic chooser directly.
class TpTableTest : public TpRoomTest {
 protected:
  // The last "ROOM_INFO" record of a player in p's messages.
  static std::optional<Json> recordOf(const TpPlayer& p, const TpPlayer& who) {
    // Searches from the newest message back, so the result is the table as last told to p.
    for (auto it = p.seen.rbegin(); it != p.seen.rend(); ++it)
      if ((*it)["TAG"] == "ROOM_INFO") {
        for (const auto& e : (*it)["ROOM_DATA"])
          if (e["PLAYER_ID"] == who.id()) return e;
        // The newest "ROOM_INFO" decides alone: a player missing from it has no seat, and falling
        // back to an older one would report a seat already given up.
        return std::nullopt;
      }
    return std::nullopt;
  }
  std::unique_ptr<TpPlayer> a, b, c;
};

// Both limits follow from the boot on a public table: for 50 the chaal limit is 50 * 128 = 6400
// and the pot limit 50 * 1024 = 51200. A public table has variations only when "VARIATION_TYPE"
// asks for them.
TEST(TpTableProperties, TheClientsPropertySetsMakeTablesAndOthersAreRefused) {
  const auto pub = publicProps(50);
  auto t = teenPattiTable("game", pub);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->boot, 50);
  EXPECT_EQ(t->chaalLimit, 6400);
  EXPECT_EQ(t->potLimit, 51200);
  EXPECT_FALSE(t->privateTable);
  EXPECT_FALSE(t->variations);
  auto variation = pub;
  variation["VARIATION_TYPE"] = "1";
  EXPECT_TRUE(teenPattiTable("game", variation)->variations);
  auto priv = teenPattiTable("teenpatti", privateProps(10, 1280, 10240));
  ASSERT_TRUE(priv);
  EXPECT_TRUE(priv->privateTable);
  EXPECT_TRUE(priv->variations);

  // One refusal: a property set that is otherwise accepted, with a single key changed or removed,
  // so that the refusal can be put down to that key or to the owner.
  struct Bad {
    const char* why;
    const char* owner;
    const char* key;
    const char* value;  // nullptr: the key removed
  };
  // With a boot of 10 the public limits must be 1280 and 10240, so 1000 and 100 both miss. The
  // private row fails because 20000 is above its pot limit of 10240.
  const Bad bad[] = {
      {"chaal limit off the stake rule", "game", "MAX_BET_AMOUNT", "1000"},
      {"pot limit off the stake rule", "game", "PORT_LIMIT", "100"},
      {"no boot", "game", "BOOT_AMOUNT", nullptr},
      {"boot 0", "game", "BOOT_AMOUNT", "0"},
      {"boot not a number", "game", "BOOT_AMOUNT", "ten"},
      {"no blind limit", "game", "MAX_BLIND", nullptr},
      {"blind limit 0", "game", "MAX_BLIND", "0"},
      {"seats on a public table", "game", "USER_LIMIT", "6"},
      {"challenge not a boolean", "game", "CHALLENGE", "yes"},
      {"variation out of range", "game", "VARIATION_TYPE", "9"},
      {"private without a variation", "teenpatti", "VARIATION_TYPE", nullptr},
      {"private seats above six", "teenpatti", "USER_LIMIT", "7"},
      {"private chaal limit above the pot", "teenpatti", "MAX_BET_AMOUNT", "20000"},
      {"another owner", "ludo", "GAME_TYPE", "2"},
  };
  for (const Bad& k : bad) {
    // The owner picks the starting set, since the two kinds of table need different keys; the
    // "ludo" row starts from the public one. The copy is fresh for each row, so changes do not add
    // up.
    auto p = std::string(k.owner) == "teenpatti" ? privateProps(10, 1280, 10240) : publicProps(10);
    if (k.value)
      p[k.key] = k.value;
    else
      p.erase(k.key);
    EXPECT_FALSE(teenPattiTable(k.owner, p)) << k.why;
  }
}

TEST(TpTableProperties, TheAutoChooserGivesBothTeenPattiOwnersThisLogic) {
  auto choose = room::chooseLogic("auto");
  ASSERT_TRUE(choose);
  auto pub = choose("game", publicProps(10));
  auto priv = choose("teenpatti", privateProps(10, 1280, 10240));
  // A dynamic_cast of a null pointer gives null, so these two lines also prove that a logic was
  // made at all.
  EXPECT_TRUE(dynamic_cast<TeenPattiLogic*>(pub.get()));
  EXPECT_TRUE(dynamic_cast<TeenPattiLogic*>(priv.get()));
  auto off = publicProps(10);
  off["MAX_BET_AMOUNT"] = "5";
  EXPECT_FALSE(choose("game", off)) << "a room whose properties fit no table is not made";
}

// The chips leave the account when the seat is given: 3000 - 1200 = 1800 stay in the balance and
// 1200 are held.
TEST_F(TpTableTest, ABuyInMovesTheChipsIntoAHoldAndASecondRequestTakesNoMore) {
  a = player(3000);
  open(publicProps());
  a->enter(1200);
  auto relayed = a->next("GAME_REQUEST");
  ASSERT_TRUE(relayed);
  EXPECT_EQ(str(*relayed, "PLAYER_ID"), a->id());
  EXPECT_FALSE(str(*relayed, "DISPLAY_NAME").empty());
  ASSERT_TRUE(a->next("ROOM_INFO"));
  auto rec = recordOf(*a, *a);
  ASSERT_TRUE(rec);
  EXPECT_EQ(num(*rec, "TOTAL_COINS"), 1200);
  EXPECT_EQ(num(*rec, "TABLE_POS"), 0);
  EXPECT_EQ(num(*rec, "PLAYER_STATUS"), 6);
  EXPECT_EQ(balance(*a), 1800);
  EXPECT_EQ(held(), 1200);
  // The 1800 left would cover another 1200, so an unchanged balance shows that the seat already
  // taken stops the request, not a lack of chips.
  a->say({{"TAG", "GAME_REQUEST"}, {"TOTAL_COINS", "1200"}});
  ASSERT_TRUE(a->next("ROOM_INFO"));
  EXPECT_EQ(balance(*a), 1800);
  EXPECT_EQ(held(), 1200);
}

// The refusals are 1500 asked of a balance of 1000, and 5 against a boot of 10; text and a
// negative number get the same reason as too small an amount.
TEST_F(TpTableTest, ARefusedBuyInAnswersWithTheTableAndTheWatchingStatus) {
  struct Case {
    const char* chips;
    const char* line;  // part of the reason shown
  };
  for (const Case& k : {Case{"1500", "Enough Balance"}, Case{"5", "at least the boot"},
                        Case{"many", "at least the boot"}, Case{"-20", "at least the boot"}}) {
    SCOPED_TRACE(k.chips);
    a = player(1000);
    open(publicProps());
    // Enters the room only, without a buy-in, so that the request below is the first one and
    // carries this case's own chips.
    room_->enter(a->id());
    a->say({{"TAG", "GAME_REQUEST"}, {"DISPLAY_NAME", "a"}, {"TOTAL_COINS", k.chips}});
    // Reads without a tag, which pins the order: the table with no seats comes first, then the
    // status with the reason.
    auto info = a->next();
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["TAG"], "ROOM_INFO");
    EXPECT_TRUE((*info)["ROOM_DATA"].empty());
    auto status = a->next();
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["TAG"], "PLAYER_STATUS_CHANGE");
    EXPECT_EQ(str(*status, "PLAYER_ID"), a->id());
    EXPECT_EQ(num(*status, "PLAYER_STATUS"), 8);
    EXPECT_NE(str(*status, "ROOM_MESSAGE").find(k.line), std::string::npos)
        << str(*status, "ROOM_MESSAGE");
    EXPECT_EQ(balance(*a), 1000);
    EXPECT_EQ(held(), 0);
    // Each case opens its own room for a new player, so the old room is closed and dropped before
    // the next turn of the loop.
    room_->close();
    room_.reset();
  }
}

// Six buy-ins of 100 make up the 600 held. The seventh player has 1000 and could pay, so only the
// missing seat refuses it, and its balance stays whole.
TEST_F(TpTableTest, ASeventhPlayerFindsTheTableFull) {
  std::vector<std::unique_ptr<TpPlayer>> ps;
  for (int i = 0; i < 7; ++i) ps.push_back(player(1000));
  open(publicProps());
  for (int i = 0; i < 6; ++i) ps[static_cast<std::size_t>(i)]->enter(100);
  ps[6]->enter(100);
  auto status = ps[6]->next("PLAYER_STATUS_CHANGE");
  ASSERT_TRUE(status);
  EXPECT_EQ(num(*status, "PLAYER_STATUS"), 8);
  EXPECT_EQ(str(*status, "ROOM_MESSAGE"), "This table is full.");
  EXPECT_EQ(balance(*ps[6]), 1000);
  EXPECT_EQ(held(), 600);
}

TEST_F(TpTableTest, ATopUpOfNothingIsRefusedAndOneBetweenRoundsAddsToTheChips) {
  a = player(2000);
  open(publicProps());
  a->enter(1000);
  a->drain();
  // A refused top-up is answered with "ROOM_INFO" too; waiting for it makes recordOf read the
  // table as it stands after the request, not before.
  for (const char* bad : {"0", "-5", "x"}) {
    a->say({{"TAG", "ADD_COIN"}, {"TOTAL_COINS", bad}, {"PLAYER_ID", a->id()}});
    ASSERT_TRUE(a->next("ROOM_INFO"));
    EXPECT_EQ(num(*recordOf(*a, *a), "TOTAL_COINS"), 1000) << bad;
  }
  // After the buy-in the account has 2000 - 1000 = 1000 left, so 5000 cannot be covered and
  // nothing is taken, not even a part.
  a->say({{"TAG", "ADD_COIN"}, {"TOTAL_COINS", "5000"}, {"PLAYER_ID", a->id()}});
  ASSERT_TRUE(a->next("ROOM_INFO"));
  EXPECT_EQ(num(*recordOf(*a, *a), "TOTAL_COINS"), 1000) << "above the balance";
  // 300 moves from the account to the seat: the chips go to 1300 and the balance to 700, which
  // together are still 2000.
  a->say({{"TAG", "ADD_COIN"}, {"TOTAL_COINS", "300"}, {"PLAYER_ID", a->id()}});
  ASSERT_TRUE(a->next("ROOM_INFO"));
  EXPECT_EQ(num(*recordOf(*a, *a), "TOTAL_COINS"), 1300);
  EXPECT_EQ(balance(*a), 700);
  EXPECT_EQ(held(), 1300);
}

TEST_F(TpTableTest, ATopUpIsAllowedOnTheOwnTurnAndRefusedOnAnothers) {
  a = player(2000);
  b = player(2000);
  open(publicProps());
  a->enter(1000);
  b->enter(1000);
  ASSERT_TRUE(b->next("ROOM_BETTING"));  // B plays first
  // Drops the table messages received so far, so that the next "ROOM_INFO" A reads comes after its
  // top-up request.
  a->drain();
  a->say({{"TAG", "ADD_COIN"}, {"TOTAL_COINS", "100"}});
  ASSERT_TRUE(a->next("ROOM_INFO"));
  // The 1000 bought in less the boot of 10; an accepted top-up would show 1090.
  EXPECT_EQ(num(*recordOf(*a, *a), "TOTAL_COINS"), 990);
  b->say({{"TAG", "ADD_COIN"}, {"TOTAL_COINS", "100"}});
  ASSERT_TRUE(b->next("ROOM_INFO"));
  // 1000 - 10 + 100 = 1090 at the table, and 2000 - 1000 - 100 = 900 in the account.
  EXPECT_EQ(num(*recordOf(*b, *b), "TOTAL_COINS"), 1090);
  EXPECT_EQ(balance(*b), 900);
  // The turn goes on with the added chips.
  b->bet(20);
  auto r = b->next("PLAYER_RESPONDED");
  ASSERT_TRUE(r);
  EXPECT_EQ(num(*r, "TOTAL_COINS"), 1070);
}

TEST_F(TpTableTest, TipsGoToTheHouseAndTheProfitIsTheAsker) {
  a = player(2000);
  b = player(2000);
  open(publicProps());
  // The commissions are compared as a difference, so the check does not depend on what the house
  // had before.
  const std::int64_t house = store_->ludoCommissions();
  a->enter(1000);
  // B only watches and asks for no seat, so no round takes a boot from A and the tip is all that
  // changes its chips.
  room_->enter(b->id());
  a->drain();
  a->say({{"TAG", "TIP"}, {"PLAYER_ID", a->id()}, {"COIN", "10"}});
  auto tip = b->next("TIP");
  ASSERT_TRUE(tip);
  EXPECT_EQ(str(*tip, "PLAYER_ID"), a->id());
  // The second tip is not taken: the chips stay at 1000 - 10 = 990, where a tip of 50 would leave
  // 940.
  a->say({{"TAG", "TIP"}, {"PLAYER_ID", a->id()}, {"COIN", "50"}});
  auto info = a->next("ROOM_INFO");
  ASSERT_TRUE(info);
  EXPECT_EQ(num(*recordOf(*a, *a), "TOTAL_COINS"), 990) << "the real chips after one tip";
  a->say({{"TAG", "MY_PROFIT"}, {"PLAYER_ID", a->id()}});
  auto profit = a->next("PROFIT_LOSS");
  ASSERT_TRUE(profit);
  EXPECT_EQ(num(*profit, "VALUE"), -10);
  // The profit is for the one who asked; B, in the same room, must not receive it.
  for (const auto& m : b->drain()) EXPECT_NE(m["TAG"], "PROFIT_LOSS");
  a->say({{"TAG", "STAND_UP"}, {"PLAYER_ID", a->id()}});
  auto stood = a->next("PLAYER_STATUS_CHANGE");
  ASSERT_TRUE(stood);
  EXPECT_EQ(num(*stood, "PLAYER_STATUS"), 8);
  // Standing up outside a round pays out at once: the 1000 never bought in plus the 990 left at
  // the table. The missing 10 is the tip the house now has.
  EXPECT_EQ(balance(*a), 1990);
  EXPECT_EQ(store_->ludoCommissions() - house, 10);
  EXPECT_EQ(held(), 0);
}

TEST_F(TpTableTest, ALeaverInARoundPacksIsAnnouncedAndGetsItsChipsBackAfterTheRound) {
  a = player(2000);
  b = player(2000);
  c = player(2000);
  open(publicProps());
  a->enter(1000);
  b->enter(1000);
  c->enter(1000);
  ASSERT_TRUE(b->next("ROOM_BETTING"));
  b->bet(20);
  // Clears A's messages, so that the tags gathered below start with what B's leaving caused.
  a->drain();
  room_->leave(b->id());
  std::vector<std::string> tags;
  for (const auto& m : a->drain()) tags.push_back(m["TAG"]);
  ASSERT_GE(tags.size(), 4u);
  // Only the first four tags are compared, because the round goes on and more messages may follow
  // them.
  EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.begin() + 4),
            (std::vector<std::string>{"PLAYER_RESPONDED", "LAST_ACTION", "PLAYER_STATUS_CHANGE",
                                      "PLAYER_LEFT_ROOM"}));
  EXPECT_EQ(balance(*b), 1000) << "its chips are in the round until it ends";
  // C plays, A packs: C wins; B's seat leaves with what it had left.
  c->next("ROOM_BETTING");
  c->bet(20);
  ASSERT_TRUE(a->next("ROOM_BETTING"));
  a->packWith("0");
  ASSERT_TRUE(c->next("WINNER_PLAYER"));
  // B staked the boot of 10 and a bet of 20, so 970 of its 1000 come back on top of the 1000 in
  // the account. They are already there when the winner is announced.
  EXPECT_EQ(balance(*b), 2000 - 30);
  ASSERT_TRUE(a->next("START_NEW_GAME"));
  auto info = a->next("ROOM_INFO");
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)["ROOM_DATA"].size(), 2u);
  ASSERT_EQ(room_->records.size(), 1u);
  // Seats in the record follow the order of entering here, so index 1 is B. The leaver stays in
  // the round's record although the table lists only two players afterwards.
  EXPECT_EQ(room_->records[0].seats[1].result, "left");
}

TEST_F(TpTableTest, StandingUpInARoundWaitsForItsEnd) {
  a = player(2000);
  b = player(2000);
  open(publicProps());
  a->enter(1000);
  b->enter(1000);
  ASSERT_TRUE(b->next("ROOM_BETTING"));
  // Sent while it is B's turn. A's balance does not move, and A is still asked to bet below: the
  // wish is kept until the round is over.
  a->say({{"TAG", "STAND_UP"}});
  EXPECT_EQ(balance(*a), 1000);
  b->bet(10);
  ASSERT_TRUE(a->next("ROOM_BETTING"));
  a->bet(10);
  ASSERT_TRUE(b->next("ROOM_BETTING"));
  b->packWith("10");
  ASSERT_TRUE(a->next("WINNER_PLAYER"));
  ASSERT_TRUE(a->next("START_NEW_GAME"));
  auto stood = a->next("PLAYER_STATUS_CHANGE");
  ASSERT_TRUE(stood);
  EXPECT_EQ(str(*stood, "PLAYER_ID"), a->id());
  EXPECT_EQ(num(*stood, "PLAYER_STATUS"), 8);
  // Each player staked a boot of 10 and a bet of 10, so A takes a pot of 40, of which 20 was B's.
  EXPECT_EQ(balance(*a), 2000 + 20);
  // Watching, it may sit again with a new buy-in.
  a->drain();
  a->say({{"TAG", "GAME_REQUEST"}, {"TOTAL_COINS", "500"}});
  ASSERT_TRUE(a->next("ROOM_INFO"));
  // Exactly the new buy-in: the earlier chips were paid out and do not come back to the seat.
  EXPECT_EQ(num(*recordOf(*a, *a), "TOTAL_COINS"), 500);
}

TEST_F(TpTableTest, APrivateTableStartsWhenItsHostSaysAndTheDealerPicksTheVariation) {
  a = player(2000);
  b = player(2000);
  open(privateProps(10, 1280, 10240), "teenpatti");
  a->enter(1000);
  a->drain();
  // With one player seated the start is refused, and the reason comes in the message of a
  // "ROOM_INFO".
  a->say({{"TAG", "START_GAME"}});
  auto alone = a->next("ROOM_INFO");
  ASSERT_TRUE(alone);
  EXPECT_NE(str(*alone, "ROOM_MESSAGE").find("two players"), std::string::npos);
  b->enter(1000);
  // Two players are seated from here on, yet 30 seconds of virtual time collect no boot.
  room_->advance(30s);
  EXPECT_EQ(a->count("COLLECT_BOOT_AMOUNT"), 0) << "a private table waits for its host";
  b->say({{"TAG", "START_GAME"}});
  EXPECT_TRUE(logged("START_GAME from another than the host"));
  a->say({{"TAG", "START_GAME"}});
  auto ask = b->next("ASK_VARIATION");
  ASSERT_TRUE(ask);
  EXPECT_EQ(str(*ask, "PLAYER_ID"), a->id()) << "the first dealer";
  // B answers first but is not the dealer who was asked. Were its answer taken, the variation
  // announced would be 2 and not A's 3.
  b->say({{"TAG", "VARIATION_TYPE"}, {"PLAYER_ID", b->id()}, {"VARATION", "2"}});
  a->say({{"TAG", "VARIATION_TYPE"}, {"PLAYER_ID", a->id()}, {"VARATION", "3"}});
  auto v = b->next("GAME_VARIATION");
  ASSERT_TRUE(v);
  EXPECT_EQ(num(*v, "VALUE"), 3);
  ASSERT_TRUE(b->next("COLLECT_BOOT_AMOUNT"));
}

TEST_F(TpTableTest, AVariationAnsweredWithOneOrNotAtAllIsDrawnAndAJokerTravelsWithTheCards) {
  a = player(2000);
  b = player(2000);
  auto props = publicProps();
  props["VARIATION_TYPE"] = "1";
  open(props);
  a->enter(1000);
  b->enter(1000);
  ASSERT_TRUE(a->next("ASK_VARIATION"));
  // Set after the question and before the answer, so that the draws planned here are used for this
  // variation and its joker.
  draws_ = {2, 7};  // variation 2 + 2 = 4 (Joker), joker card 7
  a->say({{"TAG", "VARIATION_TYPE"}, {"VARATION", "1"}});
  auto v = b->next("GAME_VARIATION");
  ASSERT_TRUE(v);
  EXPECT_EQ(num(*v, "VALUE"), 4);
  auto cards = b->next("CARDS_INFO");
  ASSERT_TRUE(cards);
  for (const auto& e : (*cards)["CARD_DATA"]) EXPECT_EQ(str(e, "JOKER_CARD"), "7");
  // Next round: nobody answers; after the wait one is drawn.
  ASSERT_TRUE(b->next("ROOM_BETTING"));
  // B packs on its first turn, which ends the round with A as the only player left and brings on
  // the next question.
  b->packWith("10");
  // A draw of 0 gives variation 0 + 2 = 2, by the same shift as in the first round.
  draws_ = {0};  // Muflis
  auto ask = a->next("ASK_VARIATION");
  ASSERT_TRUE(ask);
  // The player asked is the dealer, and the deal has moved on to B.
  EXPECT_EQ(str(*ask, "PLAYER_ID"), b->id());
  auto drawn = a->next("GAME_VARIATION");
  ASSERT_TRUE(drawn);
  EXPECT_EQ(num(*drawn, "VALUE"), 2);
}

TEST_F(TpTableTest, AClassicTableIgnoresTheVariationItsClientsSendUnasked) {
  a = player(2000);
  b = player(2000);
  open(publicProps());
  a->enter(1000);
  // Sent before any round and without a question. The round still announces variation 1, and B is
  // never sent "ASK_VARIATION".
  a->say({{"TAG", "VARIATION_TYPE"}, {"VARATION", "1"}});
  b->enter(1000);
  auto v = b->next("GAME_VARIATION");
  ASSERT_TRUE(v);
  EXPECT_EQ(num(*v, "VALUE"), 1);
  EXPECT_EQ(b->count("ASK_VARIATION"), 0);
}

TEST_F(TpTableTest, WithoutAStoreTheTablePlaysForNothing) {
  // There are no accounts behind these players, so there are no balances to add up.
  checkCoins_ = false;
  open(publicProps(), "game", false);
  // Made directly with plain names, since there is no store to open accounts in.
  TpPlayer x(*this, "x"), y(*this, "y");
  x.enter(500);
  y.enter(500);
  auto turn = y.next("ROOM_BETTING");
  ASSERT_TRUE(turn);
  EXPECT_EQ(num(*turn, "TOTAL_COINS"), 490);
  y.packWith("10");
  auto won = x.next("WINNER_PLAYER");
  ASSERT_TRUE(won);
  // The pot is the two boots of 10; the amount sent along with the pack is not added to it.
  EXPECT_EQ(num(*won, "TOTAL_BET_AMOUNT"), 20);
}

}  // namespace
}  // namespace zv::server::teenpatti::testing
