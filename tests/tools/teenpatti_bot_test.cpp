// The Teen Patti bot against a scripted room service: matchmaking with the
// table client's property set, the buy-in, its turns and choices, the
// protocol errors it counts, stopping after the round, and the filler.
#include "tools/bots/teenpatti_bot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/headless/fakes.h"

namespace zv::bots::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Plays the room service's part for one bot: a test answers the bot's calls with result(),
// delivers table messages with recv(), and compares what the bot called and sent. Each of these
// runs the event loop briefly, so the bot has reacted before the next check. Most rounds are built
// in the same order, seat() to buy in, dealt() to begin the round and seeWith() to play blind
// turns until the bot holds a known hand. The counters belong to the fixture and not to the bot,
// so they add up when a test makes a second one.
constexpr const char* kDomain = "http://127.0.0.1:8080/app/index.php";

class TeenPattiBotTest : public ::testing::Test {
 protected:
  // Replaces any earlier bot; the loop, the fake room and the counters stay. The default balance
  // of 5000 is well above the 1280 needed to buy in at boot 10.
  void make(TeenPattiBotConfig::Mode mode = TeenPattiBotConfig::Mode::Matchmaker,
            std::int64_t balance = 5000) {
    TeenPattiBotConfig c;
    c.mode = mode;
    c.table.boot = 10;
    c.table.domain = kDomain;
    c.thinkSeconds = 0;
    // Longer than the 10 ms a plain settle() runs, so a test decides when the filler asks again by
    // settling for longer.
    c.fillerPollSeconds = 0.05;
    c.lonelySeconds = 0.1;
    BotIdentity me{"17", "t0k3n", "9000000017", "Bot 1", "3", balance};
    bot = std::make_unique<TeenPattiBot>(loop, stats, fleet, rounds, c, me, room);
  }
  // Runs the loop for real time, not a simulated clock: a timer due later than d does not fire in
  // this call.
  void settle(std::chrono::milliseconds d = 10ms) { loop.run(BotLoop::Clock::now() + d, nullptr); }
  void result(const std::string& op, int code, const std::string& arg = "") {
    // A failed assertion leaves this helper only; the test itself carries on, without the loop
    // having run.
    ASSERT_FALSE(room.result(op, code, arg));
    settle();
  }
  // An empty sender marks a message from the room itself. The same kind of message under a
  // player's id is counted as unexpected.
  void recv(const std::string& json, const std::string& sender = "") {
    room.receive(sender, json);
    settle();
  }
  // Connected, in room 58, the buy-in sent and the seat shown; all forgotten.
  void seat() {
    make();
    bot->start();
    settle();
    result("connect", 0);
    result("joinorcreate", 0, "58");
    result("subscribe", 0, "58");
    recv(roomInfo(1280, 6));
    // Emptying both records lets a test compare exactly what the bot does after this point.
    room.takeCalls();
    room.takeSent();
  }
  // The bot and Ravi (23) seated; the bot with chips and status.
  static std::string roomInfo(int chips, int status, const std::string& myCards = "-1") {
    return R"({"TAG":"ROOM_INFO","ROOM_MESSAGE":"","MAX_BET_AMOUNT":"1280","PORT_LIMIT":"10240","BOOT_AMOUNT":"10","ROOM_DATA":[)"
           R"({"PLAYER_ID":"23","DISPLAY_NAME":"Ravi","PROFILE_PIC":"1","TABLE_POS":"0","TOTAL_COINS":"900","BET_COIN":"0","PLAYER_STATUS":"6","LAST_ACTION":"","CARD_PLAYER_ARRAY":["-1","-1","-1"],"ON_SIDE_SHOW":"False"},)"
           R"({"PLAYER_ID":"17","DISPLAY_NAME":"Bot 1","PROFILE_PIC":"3","TABLE_POS":"1","TOTAL_COINS":")" +
           std::to_string(chips) + R"(","BET_COIN":"0","PLAYER_STATUS":")" +
           std::to_string(status) + R"(","LAST_ACTION":"","CARD_PLAYER_ARRAY":[")" + myCards +
           R"(","-1","-1"],"ON_SIDE_SHOW":"False"}]})";
  }
  // A round begun: both booted, cards dealt face down.
  void dealt() {
    recv(
        R"({"TAG":"COLLECT_BOOT_AMOUNT","PLAYER_ID":"23","TOTAL_COINS":"900","BOOT_AMOUNT":"10","TOTAL_BET_AMOUNT":"10","ROOM_MESSAGE":""})");
    recv(
        R"({"TAG":"COLLECT_BOOT_AMOUNT","PLAYER_ID":"17","TOTAL_COINS":"1280","BOOT_AMOUNT":"10","TOTAL_BET_AMOUNT":"20","ROOM_MESSAGE":""})");
    recv(
        R"({"TAG":"CARDS_INFO","ROOM_MESSAGE":"","CARD_DATA":[{"PLAYER_ID":"23","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["-1","-1","-1"]},{"PLAYER_ID":"17","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["-1","-1","-1"]}]})");
  }
  // previousStatus is that of the player before: with 1 (blind) a bot that has seen its cards pays
  // twice the stake, with 2 (seen) the stake itself.
  static std::string betting(const std::string& player, int stake, int previousStatus,
                             int active = 2) {
    return R"({"TAG":"ROOM_BETTING","PLAYER_ID":")" + player + R"(","BET_AMOUNT":")" +
           std::to_string(stake) +
           R"(","TOTAL_COINS":"1270","PREVIOUS_PLAYER_ID":"23",)"
           R"("PREVIOUS_PLAYER_STATUS":")" +
           std::to_string(previousStatus) + R"(","TOTAL_ACTIVE_PLAYERS":")" +
           std::to_string(active) + R"(","ROOM_MESSAGE":""})";
  }
  // BET_COIN is 30 whatever the bet, and feeInPlay() is checked against that figure.
  static std::string responded(const std::string& player, bool accepted, int bet) {
    return R"({"TAG":"PLAYER_RESPONDED","PLAYER_ID":")" + player + R"(","ACCEPTANCE":")" +
           (accepted ? "True" : "False") + R"(","BET_AMOUNT":")" + std::to_string(bet) +
           R"(","BET_COIN":"30","TOTAL_COINS":"1250","TOTAL_BET_AMOUNT":"60","ROOM_MESSAGE":""})";
  }
  // Plays the bot's blind turns until it asks to see, each answered; then its hand.
  void seeWith(const std::string& hand, int stake, int previousStatus, int active = 2) {
    // The bot may bet blind on turns 0 and 1 and must ask to see by turn 2; a third blind bet
    // fails the check at the end of the loop, so the bound of 4 is not reached.
    for (int turn = 0; turn < 4; ++turn) {
      recv(betting("17", stake, previousStatus, active));
      // Taking the messages each turn means that, after the hand arrives, the record holds just
      // the bot's answer to it.
      auto sent = room.takeSent();
      ASSERT_EQ(sent.size(), 1u);
      auto m = Json::parse(sent[0]);
      if (m["TAG"] == "CARD_SHOW_REQUEST") break;
      ASSERT_EQ(m["TAG"], "BET_ACCEPTANCE") << sent[0];
      EXPECT_EQ(m["ACCEPTANCE"], "True");
      EXPECT_EQ(m["BET_AMOUNT"], std::to_string(std::max(stake, 10)));  // the blind's smaller offer
      recv(responded("17", true, stake));
      ASSERT_LT(turn, 2) << "still blind after two turns";
    }
    recv(R"({"TAG":"CARD_SEEN","PLAYER_ID":"17","ROOM_MESSAGE":""})");
    // The rank of card n is n mod 13 plus 2, with 14 for the ace: 5, 16 and 26 give 7, 5 and 2.
    recv(R"({"TAG":"HAND","PLAYER_ID":"17","CARD_PLAYER_ARRAY":)" + hand + "}");
  }
  // Empties the record too. With nothing sent it gives a null value, whose fields compare unequal
  // to the expected text, so the test fails without crashing.
  Json lastSent() {
    auto sent = room.takeSent();
    return sent.empty() ? Json() : Json::parse(sent.back());
  }

  BotLoop loop;
  BotStats stats;
  // Ids of the fleet's own bots; Ravi's 23 is not among them.
  std::set<std::string> fleet{"17", "24"};
  std::map<std::string, std::int64_t> rounds;
  // Built on the loop's queue, so it must be declared after the loop.
  FakeRoomService room{loop.queue()};
  // Declared last and so destroyed first, while the loop, counters and room it was given still
  // exist.
  std::unique_ptr<TeenPattiBot> bot;
};

TEST_F(TeenPattiBotTest, FindsAPublicTableWithTheTableClientsPropertiesAndBuysInAtTheChaalLimit) {
  make();
  bot->start();
  settle();
  // The join does not appear yet: it waits for the connect result.
  EXPECT_EQ(room.takeCalls(),
            (std::vector<std::string>{"initialize 00000000000000000000 127.0.0.1 12317",
                                      "setRecoveryAllowance 100", "connect 17 <auth>"}));
  result("connect", 0);
  result("joinorcreate", 0, "58 created");
  result("subscribe", 0, "58");
  // The properties are compared as text, so key order and numbers written as strings count. At
  // boot 10 the bet limit is 128 boots, 1280, and the pot limit 1024 boots, 10240.
  EXPECT_EQ(
      room.takeCalls(),
      (std::vector<std::string>{
          R"(joinOrCreateRoom teenPatti game 6 {"BOOT_AMOUNT":"10","DOMAIN":")" +
              std::string(kDomain) +
              R"(","GAME_TYPE":"2","MAX_BET_AMOUNT":"1280","MAX_BLIND":"4","PORT_LIMIT":"10240","USER_TYPE":"0"})",
          "subscribeRoom 58", "sendChat"}));
  EXPECT_EQ(
      room.takeSent(),
      (std::vector<std::string>{
          R"({"TAG":"GAME_REQUEST","DISPLAY_NAME":"Bot 1","PROFILE_PIC":"3","TOTAL_COINS":"1280","IS_GUEST":"False"})"}));
  // Sending the buy-in only makes it Seated; it counts as Playing once the room's own message
  // shows it with chips.
  EXPECT_EQ(bot->state(), TeenPattiBot::State::Seated);
  recv(roomInfo(1280, 6));
  EXPECT_EQ(bot->state(), TeenPattiBot::State::Playing);
  EXPECT_EQ(bot->chips(), 1280);
  // The sample after the check is evaluated only on failure, so an empty list does no harm when
  // there are no errors.
  EXPECT_EQ(stats.protocolErrors(), 0) << stats.samples.front();
}

TEST_F(TeenPattiBotTest, ABalanceNotAboveTheChaalLimitBuysNothingAndARefusedBuyInLeaves) {
  // Exactly the limit of 1280: the balance must be above it, so equality already means no buy-in.
  make(TeenPattiBotConfig::Mode::Matchmaker, 1280);
  bot->start();
  settle();
  result("connect", 0);
  result("joinorcreate", 0, "58");
  result("subscribe", 0, "58");
  EXPECT_TRUE(room.takeSent().empty());
  EXPECT_EQ(stats.refusals, 1);
  EXPECT_EQ(room.takeCalls().back(), "disconnect");

  make();
  bot->start();
  settle();
  result("connect", 0);
  result("joinorcreate", 0, "58");
  result("subscribe", 0, "58");
  room.takeCalls();
  auto refused = roomInfo(0, 8);
  // 17 is the length of the empty ROOM_MESSAGE pair being replaced, quotes and colon included.
  refused.replace(refused.find(R"("ROOM_MESSAGE":"")"), 17,
                  R"("ROOM_MESSAGE":"Your balance is too low for this table.")");
  recv(refused);
  // 2 and not 1, because the first bot's refusal is still in the shared counters.
  EXPECT_EQ(stats.refusals, 2);
  EXPECT_EQ(room.takeCalls().back(), "disconnect") << "not left waiting at the table";
}

TEST_F(TeenPattiBotTest, BetsTheBlindOfferThenSeesAndPacksAWeakHand) {
  seat();
  dealt();
  recv(betting("23", 10, 1));
  EXPECT_TRUE(room.takeSent().empty()) << "not its turn";
  // 7, 5 and 2 of mixed suits: a high card below the queen.
  seeWith(R"(["5","16","26"])", 10, 1);
  auto pack = lastSent();
  EXPECT_EQ(pack["TAG"], "BET_ACCEPTANCE");
  EXPECT_EQ(pack["ACCEPTANCE"], "False");
  EXPECT_EQ(pack["SIDE_SHOW_REQUEST"], "False");
  // The amount goes out even with a pack: stake 10 after a blind player gives 20.
  EXPECT_EQ(pack["BET_AMOUNT"], "20") << "seen after a blind player: twice the stake";
  recv(responded("17", false, 20));
  EXPECT_EQ(bot->feeInPlay(), 30);
  EXPECT_EQ(stats.packs, 1);
  EXPECT_EQ(stats.sees, 1);
  EXPECT_EQ(stats.protocolErrors(), 0) << stats.samples.front();
}

TEST_F(TeenPattiBotTest, AGoodHandAsksForTheShowWithTwoLeftAndASideShowAfterASeenPlayer) {
  seat();
  dealt();
  seeWith(R"(["12","25","38"])", 10, 1);  // three aces
  auto show = lastSent();
  // With two players left the same SIDE_SHOW_REQUEST field asks for the show; with three it asks
  // for a side show.
  EXPECT_EQ(show["SIDE_SHOW_REQUEST"], "True");
  EXPECT_EQ(show["ACCEPTANCE"], "True");
  EXPECT_EQ(show["BET_AMOUNT"], "20");
  EXPECT_EQ(stats.shows, 1);

  seat();
  dealt();
  seeWith(R"(["0","13","30"])", 40, 2, 3);  // a pair of twos, three in the round
  auto sideShow = lastSent();
  EXPECT_EQ(sideShow["SIDE_SHOW_REQUEST"], "True");
  EXPECT_EQ(sideShow["BET_AMOUNT"], "40") << "seen after seen: the stake";
  EXPECT_EQ(stats.protocolErrors(), 0) << stats.samples.front();
}

TEST_F(TeenPattiBotTest, AnswersASideShowWithAPairOrBetterAndDeclinesLess) {
  // 0 and 13 are both twos, a pair. 12, 24 and 35 are ace, king and jack, which is still only a
  // high card.
  for (const auto& [hand, accept] : std::vector<std::pair<std::string, std::string>>{
           {R"(["0","13","30"])", "True"}, {R"(["12","24","35"])", "False"}}) {
    seat();
    dealt();
    seeWith(hand, 10, 1, 3);
    // Drops the bot's move on its own turn, so that the answer to the side show stands alone.
    room.takeSent();
    recv(
        R"({"TAG":"SIDE_SHOW_TRANSFER","SIDE_SHOW_FROM_ID":"23","SIDE_SHOW_TO_ID":"17","ROOM_MESSAGE":""})");
    EXPECT_EQ(room.takeSent(),
              (std::vector<std::string>{R"({"TAG":"SIDE_SHOW_ACCEPTANCE","ACCEPTANCE":")" + accept +
                                        R"(","SIDE_SHOW_TO_ID":"17","SIDE_SHOW_FROM_ID":"23"})"}))
        << hand;
  }
}

TEST_F(TeenPattiBotTest, CountsWhatTheTableScreenWouldNotExpect) {
  seat();
  recv(R"({"TAG":"NO_SUCH_TAG"})");
  recv(R"({"TAG":"ROOM_BETTING","PLAYER_ID":"17"})", "23");  // a game message under a player
  recv("not json");
  EXPECT_EQ(stats.unexpected, 3);
  dealt();
  // Its own cards before it asked to see them, in either message.
  recv(
      R"({"TAG":"CARDS_INFO","ROOM_MESSAGE":"","CARD_DATA":[{"PLAYER_ID":"17","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["4","5","6"]}]})");
  // The card is face up in the room's message this time, which brings the count from 4 to 5.
  recv(roomInfo(1270, 1, "4"));
  EXPECT_EQ(stats.unexpected, 5);
  recv(R"({"TAG":"CARDS_INFO","CARD_DATA":[{"PLAYER_ID":"17","CARD_PLAYER_ARRAY":["-1"]}]})");
  EXPECT_EQ(stats.unexpected, 6) << "no JOKER_CARD";
  // The server acting for it: its turn ran out.
  recv(responded("17", false, 10));
  // A pack the bot did not send counts as a refusal and leaves the unexpected count at 6.
  EXPECT_EQ(stats.refusals, 1);
  recv(R"({"TAG":"PLAYER_LEFT_ROOM","PLAYER_ID":"17"})");
  EXPECT_EQ(stats.unexpected, 7);
}

TEST_F(TeenPattiBotTest, StoppedInARoundItPlaysItOutCountsItOnceAndLeaves) {
  seat();
  dealt();
  EXPECT_EQ(stats.matchesStarted, 1);
  bot->stop();
  // stop() during a round does not leave at once; the bot stays until the winner is known.
  EXPECT_EQ(bot->state(), TeenPattiBot::State::Playing);
  recv(
      R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"17","TOTAL_BET_AMOUNT":"20","TYPE":"DIRECT","ROOM_MESSAGE":""})");
  recv(
      R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"23","TOTAL_BET_AMOUNT":"0","TYPE":"DIRECT","ROOM_MESSAGE":""})");
  EXPECT_EQ(stats.matchesFinished, 1) << "two winners, one round";
  EXPECT_EQ(stats.wins, 1);
  // 1280 less the boot of 10 plus the pot of 20.
  EXPECT_EQ(bot->chips(), 1290);
  EXPECT_EQ(room.takeSent().back(), R"({"TAG":"PLAYER_LEFT_ROOM","PLAYER_ID":"17"})");
  EXPECT_EQ(room.takeCalls().back(), "disconnect");
  result("disconnect", 0);
  // Leaving is complete only when the disconnect has been answered.
  EXPECT_TRUE(bot->stopped());
  EXPECT_EQ(stats.protocolErrors(), 0) << stats.samples.front();
}

TEST_F(TeenPattiBotTest, AFillerJoinsAnyPublicTableAndBuysInAtItsStake) {
  make(TeenPattiBotConfig::Mode::Filler);
  bot->start();
  settle();
  result("connect", 0);
  // A filler asks by game type alone, without a boot, so a table of another stake than its
  // configured 10 matches too.
  EXPECT_EQ(room.takeCalls().back(), R"(joinRoomWithProperties {"GAME_TYPE":"2"})");
  result("join", 4);  // no table waits: it asks again later
  // 100 ms covers the 50 ms poll, so the repeated request has gone out by now.
  settle(100ms);
  EXPECT_EQ(room.takeCalls().back(), R"(joinRoomWithProperties {"GAME_TYPE":"2"})");
  result("join", 0, "61");
  result("subscribe", 0, "61");
  // The join result carries just the room id, so the filler must fetch the table's properties
  // before it can buy in.
  EXPECT_EQ(room.takeCalls().back(), "getLiveRoomInfo 61");
  result(
      "liveinfo", 0,
      R"({"roomId":"61","properties":{"BOOT_AMOUNT":"20","MAX_BET_AMOUNT":"2560","GAME_TYPE":"2"},"users":["23"]})");
  // The table's limit, 2560 at boot 20, decides the buy-in, not the 1280 that its own configured
  // boot of 10 would give.
  EXPECT_EQ(Json::parse(room.takeSent().back())["TOTAL_COINS"], "2560");
  recv(roomInfo(2560, 6));
  EXPECT_EQ(stats.protocolErrors(), 0) << stats.samples.front();
}

}  // namespace
}  // namespace zv::bots::test
