// The turn flow with scripted dice, in virtual time on a room in memory:
// rolls, offers and moves as the clients see them, turns that run out, and
// whatever a player sends out of turn, in another's name or not offered,
// refused without effect. Every case keeps the coins whole.
#include "ludo_room_fixture.h"

namespace zv::server::ludo::testing {
namespace {

// Builds the message by which a client reports that it has shown a roll. The value travels as
// text, so a roll of 6 is sent as "6".
Json diceRollDone(const std::string& player, int value) {
  return {{"TAG", "DICE_ROLL_DONE"}, {"PLAYER", player}, {"VALUE", std::to_string(value)}};
}
// The "POSITION" is the token's number counted from 1, the same number the offers carry as
// "INDEX", not a place on the track. The steps name the one dice value to spend on it.
Json selectGoti(int token, int steps, const std::string& player) {
  return {{"TAG", "SELECT_GOTI"},
          {"POSITION", std::to_string(token)},
          {"STEPS", std::to_string(steps)},
          {"PLAYER", player}};
}
// An empty optional becomes "(nothing)", so a comparison fails with readable text instead of
// dereferencing a message that never came.
std::string tag(const std::optional<Json>& m) {
  return m ? (*m)["TAG"].get<std::string>() : "(nothing)";
}

// The first player to join gets Red, the second Yellow: Red plays first
// when the script's first draw is 0.
class LudoTurnsTest : public LudoRoomTest {
 protected:
  // The base set-up runs first because the settings need its store. The coins are counted after
  // both players exist, so the sum in TearDown is compared with one that includes their balances.
  void SetUp() override {
    LudoRoomTest::SetUp();
    store_->setSetting(kLudoTurnSeconds, "2");
    a = player();
    b = player();
    before = coins();
  }
  // The room is closed before the count: fees still held by an unfinished match would otherwise be
  // in no player's balance. The count runs before the base class tears down.
  void TearDown() override {
    if (room_) room_->close();  // an open match gives its fees back
    EXPECT_EQ(coins(), before) << "coins created or lost";
    LudoRoomTest::TearDown();
  }
  // Reads c up to its next "TIMER": the decision it waits for is open.
  std::vector<Json> untilTimer(LudoPlayer& c) {
    // The "TIMER" itself is consumed but not returned, so the next call starts with what follows
    // the decision. If messages run out, the test is marked failed and the partial list is
    // returned.
    std::vector<Json> got;
    for (auto m = c.next(); m; m = c.next()) {
      if ((*m)["TAG"] == "TIMER") return got;
      got.push_back(*m);
    }
    ADD_FAILURE() << "no TIMER";
    return got;
  }
  // Reads c up to the "TIMER" of who's next roll.
  std::vector<Json> untilRollOf(LudoPlayer& c, const std::string& who) {
    std::vector<Json> got;
    // This tells whether the message just read was the wanted roll. It is assigned anew for each
    // message, so only a "TIMER" directly after that roll ends the reading; other timers are kept
    // in the list.
    bool rolled = false;
    for (auto m = c.next(); m; m = c.next()) {
      if ((*m)["TAG"] == "TIMER" && rolled) return got;
      got.push_back(*m);
      rolled = (*m)["TAG"] == "DICE_ROLL" && (*m)["PLAYER"] == who;
    }
    ADD_FAILURE() << "no roll of " << who;
    return got;
  }
  static std::vector<std::string> tags(const std::vector<Json>& ms) {
    std::vector<std::string> out;
    for (const auto& m : ms) out.push_back(m["TAG"]);
    return out;
  }

  std::unique_ptr<LudoPlayer> a, b;
  std::int64_t before = 0;
};

TEST_F(LudoTurnsTest, ARollOfSixRollsAgainAndTheOffersHoldOnlyUsableValues) {
  // The first argument is the draw that lets Red begin, the list holds the dice in order: a rolls
  // 6, then 3 in the same turn.
  script(0, {6, 3});
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  EXPECT_EQ(tags(untilTimer(*a)), (std::vector<std::string>{"TURN", "DICE_ROLL"}));
  a->say(diceRollDone(a->id(), 6));
  auto got = untilTimer(*a);
  ASSERT_EQ(tags(got),
            (std::vector<std::string>{"STOP_TIMER", "DICE_ROLL_DONE", "TOTAL_DICE", "DICE_ROLL"}));
  EXPECT_EQ(got[3]["VALUE"], "3") << "the six rolls again";
  a->say(diceRollDone(a->id(), 3));
  got = untilTimer(*a);
  ASSERT_EQ(tags(got),
            (std::vector<std::string>{"STOP_TIMER", "DICE_ROLL_DONE", "TOTAL_DICE", "READY_GOTI",
                                      "READY_GOTI", "READY_GOTI", "READY_GOTI"}));
  // Dice gather until rolling stops: the six is not played before the second roll, and both values
  // are then open to use.
  EXPECT_EQ(got[2]["VALUE"], Json::array({"6", "3"}));
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(got[3 + t]["INDEX"], std::to_string(t + 1));
    EXPECT_EQ(got[3 + t]["STEPS"], Json::array({6})) << "a token in the yard opens on the six only";
  }
  a->say(selectGoti(2, 6, a->id()));
  got = untilTimer(*a);
  ASSERT_EQ(tags(got),
            (std::vector<std::string>{"STOP_TIMER", "MOVE_GOTI", "TOTAL_DICE", "READY_GOTI"}));
  // The whole message is compared, so an extra or missing field fails too. Position -1 is the yard
  // and 0 the token's start: the six is spent on opening, not on six steps.
  EXPECT_EQ(got[1], Json({{"TAG", "MOVE_GOTI"},
                          {"PLAYER", a->id()},
                          {"INDEX", "2"},
                          {"LAST_POSITION", "-1"},
                          {"TO_POSITION", "0"}}));
  EXPECT_EQ(got[2]["VALUE"], Json::array({"3"}));
  EXPECT_EQ(got[3]["INDEX"], "2") << "only the opened token can use the three";
  EXPECT_EQ(got[3]["STEPS"], Json::array({3}));
  a->say(selectGoti(2, 3, a->id()));
  got = untilTimer(*a);
  // With 6 and 3 both spent the turn ends. The six had already earned its extra roll when it was
  // rolled, so playing it earns no other.
  EXPECT_EQ(tags(got), (std::vector<std::string>{"STOP_TIMER", "MOVE_GOTI", "TOTAL_DICE", "TURN",
                                                 "DICE_ROLL"}));
  EXPECT_EQ(got[3]["PLAYER"], b->id()) << "no extra roll: the turn passes";
  // b saw the same.
  untilRollOf(*b, b->id());
  EXPECT_EQ(b->count("MOVE_GOTI", a->id()), 2);
  EXPECT_EQ(b->count("DICE_ROLL_DONE", a->id()), 2);
}

TEST_F(LudoTurnsTest, MovesOutOfTurnInAnothersNameOrNotOfferedAreRefusedAndChangeNothing) {
  script(0, {6, 3});
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  untilTimer(*a);  // a's roll of 6 is shown
  // Out of turn, in a's name, with a value not rolled: each refused.
  b->say(diceRollDone(b->id(), 6));
  // Each refusal is awaited in the log before the next message is sent, which ties every reason to
  // its own message. The number in the log counts the refusals of both players together.
  ASSERT_TRUE(logged({"refused from " + b->id(), "no roll of theirs"}));
  b->say(diceRollDone(a->id(), 6));
  ASSERT_TRUE(logged({"refused from " + b->id(), "(2 refused)"}));
  a->say(diceRollDone(a->id(), 5));
  ASSERT_TRUE(logged({"refused from " + a->id(), "value that was not rolled"}));
  a->say(diceRollDone(b->id(), 6));
  ASSERT_TRUE(logged({"refused from " + a->id(), "in another player's name"}));
  a->say(selectGoti(1, 6, a->id()));
  ASSERT_TRUE(logged({"refused from " + a->id(), "no token of theirs is offered"}));
  a->say(diceRollDone(a->id(), 6));
  untilTimer(*a);  // the roll of 3
  a->say(diceRollDone(a->id(), 3));
  untilTimer(*a);  // the offers: every token with the six
  // The dice are 6 and 3 and every token is in the yard, so only a six is playable. Each row
  // breaks the valid choice in some way: 3 was rolled but opens nothing, 5 was not rolled, and
  // tokens end at 4. "1x" must be rejected whole, since reading just its leading digit would give
  // a playable token 1.
  const struct {
    const char* what;
    Json m;
    const char* from;
  } bad[] = {
      {"a value a yard token cannot use", selectGoti(1, 3, a->id()), "a"},
      {"a value not rolled", selectGoti(1, 5, a->id()), "a"},
      {"a token that is not there", selectGoti(5, 6, a->id()), "a"},
      {"no token number", {{"TAG", "SELECT_GOTI"}, {"STEPS", "6"}}, "a"},
      {"a number that is no number",
       {{"TAG", "SELECT_GOTI"}, {"POSITION", "1x"}, {"STEPS", "6"}, {"PLAYER", a->id()}},
       "a"},
      {"in another's name", selectGoti(1, 6, b->id()), "a"},
      {"out of turn", selectGoti(1, 6, b->id()), "b"},
  };
  // Refused so far: two messages from b and three from a. The rows below therefore expect the
  // counts 6 to 12.
  int refused = 5;
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    (std::string(c.from) == "a" ? *a : *b).say(c.m);
    ASSERT_TRUE(logged({"(" + std::to_string(++refused) + " refused)"}));
  }
  // The valid choice still works after all the refusals, which shows that the dice and the offers
  // were left as they were.
  a->say(selectGoti(1, 6, a->id()));
  auto move = b->next("MOVE_GOTI");
  ASSERT_TRUE(move);
  EXPECT_EQ((*move)["INDEX"], "1") << "the first move b sees is the offered one";
  EXPECT_EQ((*move)["TO_POSITION"], "0");
  EXPECT_EQ(b->count("DICE_ROLL_DONE"), 2) << "one for each roll, nothing for the refused";
}

TEST_F(LudoTurnsTest, AFloodOfRollsShownIsRelayedOnce) {
  script(0, {3, 2});
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  untilTimer(*a);
  // The first report completes the roll; the other 49 of the 50 find no roll waiting for them.
  for (int i = 0; i < 50; ++i) a->say(diceRollDone(a->id(), 3));
  ASSERT_TRUE(logged({"refused from " + a->id(), "(49 refused)"}));
  // A three opens nothing: b's turn, with b's roll.
  auto got = untilRollOf(*b, b->id());
  EXPECT_EQ(b->count("DICE_ROLL_DONE", a->id()), 1);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back()["TAG"], "DICE_ROLL");
  EXPECT_EQ(got.back()["PLAYER"], b->id());
  EXPECT_EQ(got.back()["VALUE"], "2");
}

TEST_F(LudoTurnsTest, ThreeSixesForfeitTheTurn) {
  script(0, {6, 6, 6, 4});
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  for (int i = 0; i < 3; ++i) {
    untilTimer(*a);
    a->say(diceRollDone(a->id(), 6));
  }
  auto got = untilTimer(*a);
  EXPECT_EQ(tags(got), (std::vector<std::string>{"STOP_TIMER", "DICE_ROLL_DONE", "TOTAL_DICE",
                                                 "TURN", "DICE_ROLL"}));
  // Three sixes in a row empty the dice before anything is offered, so the turn passes without a
  // move. The 4 in the script is b's roll.
  EXPECT_EQ(got[2]["VALUE"], Json::array()) << "the sixes are gone";
  EXPECT_EQ(got[3]["PLAYER"], b->id());
  EXPECT_EQ(a->count("READY_GOTI"), 0);
}

// Red (a) and Yellow (b), one token each. a goes 0 -> 11 -> 27; b opens on
// its start (track cell 26) and steps onto 27, where a stands alone: a cut,
// and b rolls once more. Then both play out the match.
TEST_F(LudoTurnsTest, ATokenLandingOnALoneOpponentCutsItAndEarnsARoll) {
  // The dice by turn: a rolls 6, 6, 5, opens with a six and goes 6 + 5 to 11; b's 1 opens nothing;
  // a's 6, 6, 4 add 16 and reach 27; b's 6 opens and its 1 makes the cut. The final 2 is the roll
  // b earns by it.
  script(0, {6, 6, 5, 1, 6, 6, 4, 6, 1, 2});
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2, 1)));
  a->autoplay = b->autoplay = true;
  ASSERT_TRUE(a->result());
  ASSERT_TRUE(b->result());
  const auto& seen = b->seen;
  // A cut is sent as a move of the victim's token to -1, directly after the move that caused it,
  // hence the look at the message before.
  auto cut = std::find_if(seen.begin(), seen.end(), [&](const Json& m) {
    return m["TAG"] == "MOVE_GOTI" && m["PLAYER"] == a->id() && m["TO_POSITION"] == "-1";
  });
  ASSERT_NE(cut, seen.end());
  EXPECT_EQ((*cut)["LAST_POSITION"], "27");
  ASSERT_GT(cut - seen.begin(), 0);
  EXPECT_EQ((*(cut - 1))["PLAYER"], b->id());
  EXPECT_EQ((*(cut - 1))["LAST_POSITION"], "0");
  EXPECT_EQ((*(cut - 1))["TO_POSITION"], "1");
  std::vector<std::string> after;
  for (auto it = cut + 1; it != seen.end() && after.size() < 3; ++it) after.push_back((*it)["TAG"]);
  EXPECT_EQ(after, (std::vector<std::string>{"TOTAL_DICE", "DICE_ROLL", "TIMER"}))
      << "another roll of the same turn, no TURN between";
}

TEST_F(LudoTurnsTest, APlayerWhoLetsThreeTurnsRunOutIsRemovedAndLoses) {
  store_->setSetting(kLudoTurnSeconds, "0.3");
  // A three never opens a token, so each turn is a single roll. The turns go a, b, a, b, a, and
  // a's third miss removes it.
  script(0, {3, 3, 3, 3, 3, 3, 3});
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  b->autoplay = true;
  const auto dealt = room_->now();
  auto removed = a->next("REMOVE_PLAYER");
  ASSERT_TRUE(removed) << dumpLog();
  EXPECT_EQ((*removed)["PLAYER"], a->id());
  EXPECT_EQ(a->count("TURN", a->id()), 3);
  EXPECT_EQ(a->count("DICE_ROLL_DONE", a->id()), 3) << "the logic showed each roll itself";
  // The two bounds enclose 0.9 s to 1.2 s: three of a's turns ran out, and b's turns did not use
  // up a fourth.
  EXPECT_GE(room_->now() - dealt, 3 * 300ms) << "three turns of 0.3 s ran out";
  EXPECT_LT(room_->now() - dealt, 4 * 300ms) << "b played at once";
  auto loss = a->next("LOSS_GAME");
  ASSERT_TRUE(loss);
  EXPECT_EQ((*loss)["VALUE"], a->id());
  auto won = b->result();
  ASSERT_TRUE(won);
  EXPECT_EQ((*won)["PLAYER_ID"], b->id());
  // Each player paid a fee of 100 and the winner receives both: 1000 - 100 = 900, and 1000 - 100 +
  // 200 = 1100.
  EXPECT_EQ(balance(*a), 900);
  EXPECT_EQ(balance(*b), 1100);
}

TEST_F(LudoTurnsTest, LeavingTheGameIsALossConfirmedByLeaveTable) {
  script(1, {2});
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  untilTimer(*b);
  a->say({{"TAG", "LEAVE_GAME"}});
  auto loss = a->next("LOSS_GAME");
  ASSERT_TRUE(loss);
  EXPECT_EQ((*loss)["VALUE"], a->id());
  // Reading without a tag takes the very next message, so anything sent between the loss and the
  // "LEAVE_TABLE" would fail here.
  EXPECT_EQ(tag(a->next()), "LEAVE_TABLE") << "the loss first, then the way out";
  auto left = b->next("LEAVE_TABLE");
  ASSERT_TRUE(left);
  EXPECT_EQ((*left)["PLAYER"], a->id());
  auto won = b->result();
  ASSERT_TRUE(won);
  EXPECT_EQ((*won)["PLAYER_ID"], b->id());
  EXPECT_EQ((*won)["VALUE"], "200");
  EXPECT_EQ(balance(*a), 900);
  EXPECT_EQ(balance(*b), 1100);
  // No fee may stay held once the winner is paid, even though the match ended by a player leaving.
  EXPECT_EQ(store_->ludoFeesHeld(), 0);
  ASSERT_EQ(room_->records.size(), 1u) << "the match is recorded";
  const auto& g = room_->records.front();
  EXPECT_EQ(g.game, "ludo");
  EXPECT_FALSE(g.hold.empty());
  ASSERT_EQ(g.seats.size(), 2u);
  // Seats are matched by user, so their order in the record does not matter. The player who quit
  // is recorded as "left".
  for (const auto& s : g.seats) EXPECT_EQ(s.result, s.user == b->id() ? "won" : "left") << s.user;
}

}  // namespace
}  // namespace zv::server::ludo::testing
