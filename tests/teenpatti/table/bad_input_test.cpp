// Bad room messages on the real table: each is logged and drops the rest of
// that message for its receiver, keeps what was done before, and never stops
// the table or the next good message.
#include "table_fixture.h"

namespace zv::teenpatti::test {
namespace {

class BadInputTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    recv(roomInfo(sixPlayers()));
    for (const Player& p : sixPlayers()) recv(boot(p.id, p.coins));
    host->log().take();
    sent();
  }
  std::size_t problems() {
    std::size_t n = 0;
    for (auto& e : host->log().take(LogLevel::Warn)) n += !e.message.empty();
    return n;
  }
};

TEST_F(BadInputTest, EveryKindOfBadMessageIsLoggedAndDropped) {
  struct Case {
    const char* what;
    std::string json;
  } cases[] = {
      {"not JSON", "{\"TAG\":"},
      {"not an object", R"(["ROOM_INFO"])"},
      {"no tag", R"({"PLAYER_ID":"7"})"},
      {"unknown tag", R"({"TAG":"ROOM_INFO_V2"})"},
      {"missing key", R"({"TAG":"ROOM_BETTING","PLAYER_ID":"7"})"},
      {"non-numeric amount",
       betting("7", 10, 5000).replace(betting("7", 10, 5000).find("\"10\""), 4, "\"ten\"")},
      {"amount past 32 bits",
       R"({"TAG":"PLAYER_RESPONDED","PLAYER_ID":"13","ACCEPTANCE":"true","BET_AMOUNT":"4294967296","BET_COIN":"1","TOTAL_COINS":"1","TOTAL_BET_AMOUNT":"1"})"},
      {"unknown player", R"({"TAG":"LAST_ACTION","PLAYER_ID":"99","VALUE":"PACK"})"},
      {"short card array", R"({"TAG":"HAND","PLAYER_ID":"7","CARD_PLAYER_ARRAY":["1","2"]})"},
      {"card code 52",
       R"({"TAG":"CARDS_INFO_NEW","PLAYER_ID":"7","CARD_PLAYER_ARRAY":["1","2","52"]})"},
      {"card array as text", R"({"TAG":"HAND","PLAYER_ID":"7","CARD_PLAYER_ARRAY":"1,2,3"})"},
      {"chair 6", roomInfo({{"7", "asha", 2}, {"21", "neel", 6}})},
      {"chair -1 for the local player", roomInfo({{"7", "asha", -1}})},
      {"records not objects",
       R"({"TAG":"ROOM_INFO","MAX_BET_AMOUNT":"1","PORT_LIMIT":"1","BOOT_AMOUNT":"1","ROOM_DATA":[1,2]})"},
      {"status not a number",
       R"({"TAG":"PLAYER_STATUS_CHANGE","PLAYER_ID":"13","PLAYER_STATUS":"seen"})"},
      {"boolean not a boolean",
       R"({"TAG":"BET_ACCEPTANCE","PLAYER_ID":"7","SIDE_SHOW_REQUEST":"yes"})"},
      {"a winner's pot past 32 bits",
       R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"7","TOTAL_BET_AMOUNT":"2147483647","TYPE":"DIRECT"})"},
      {"a player posing as the room",
       R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"13","TOTAL_BET_AMOUNT":"60"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sender =
        std::string(c.what) == "a player posing as the room" ? "13" : "teenpatti";
    if (std::string(c.what) == "a winner's pot past 32 bits") local().coin = 10;
    const int kabirCoin = opponent(1).coin;
    recv(c.json, sender);
    EXPECT_GT(problems(), 0u);
    EXPECT_EQ(engine().sceneName(), "GameScene_Teenpatti");
    EXPECT_EQ(opponent(1).coin, kabirCoin);
    EXPECT_FALSE(opponent(1).Rays->activeSelf()) << "nothing was won";
  }
  // The table still plays: the next good messages are handled.
  recv(roomInfo(sixPlayers()));
  recv(betting("7", 10, 4990));
  EXPECT_TRUE(shown("Canvas/Bottom/Panel"));
  EXPECT_EQ(text("Canvas/Bottom/Panel/MinBtn/Amount"), "10");
}

TEST_F(BadInputTest, WhatAReceiverDidBeforeTheFaultStays) {
  // "TOTAL_COINS" and the timer come before the bad stake: they stay done.
  recv(
      R"({"TAG":"ROOM_BETTING","PLAYER_ID":"13","TOTAL_COINS":"777","BET_AMOUNT":"x","PREVIOUS_PLAYER_ID":"12","PREVIOUS_PLAYER_STATUS":"1","TOTAL_ACTIVE_PLAYERS":"6"})");
  EXPECT_EQ(opponent(1).node().find("Coins")->textValue(), "777");
  EXPECT_TRUE(opponent(1).isTimerOn);
  // A chair out of range is skipped: the records after it still sit down.
  recv(roomInfo({{"7", "asha", 2}, {"21", "neel", 9}, {"22", "ira", 0}}));
  EXPECT_EQ(opponent(4).player_id, "22");
  EXPECT_FALSE(BasePlayerTeenpatti::isSeated("21"));
  // The limits strip and the betting panel read "ROOM_INFO" on their own.
  recv(
      R"({"TAG":"ROOM_INFO","MAX_BET_AMOUNT":"640","PORT_LIMIT":"lots","BOOT_AMOUNT":"5","ROOM_DATA":[]})");
  EXPECT_EQ(GameControllerTeenPatti::MaxBetAmt, 640);
  EXPECT_EQ(GameControllerTeenPatti::BootAmount, 10) << "the step after the bad limit never ran";
  EXPECT_EQ(text("Canvas/BetDetails/ChaalValue"), "640");
  EXPECT_EQ(text("Canvas/BetDetails/PotValue"), "10240");
}

}  // namespace
}  // namespace zv::teenpatti::test
