// Outgoing room messages byte for byte, and the checked readers of incoming ones.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti::test {
namespace {

using O = TeenPattiOutbox;

TEST(TeenPattiWire, EveryOutgoingMessageHasTagFirstKeysInOrderAndStringValues) {
  // Numbers and flags go in as int and bool but leave as quoted strings. Three of the calls share
  // the tag BET_ACCEPTANCE and differ in two flags: chaal is True and False, show True and True,
  // pack False and False.
  const std::pair<std::string, std::string> cases[] = {
      {O::gameRequest("asha", "3", "5000", false),
       R"({"TAG":"GAME_REQUEST","DISPLAY_NAME":"asha","PROFILE_PIC":"3","TOTAL_COINS":"5000","IS_GUEST":"False"})"},
      {O::SendChaalAmount("7", 40),
       R"({"TAG":"BET_ACCEPTANCE","ACCEPTANCE":"True","PLAYER_ID":"7","BET_AMOUNT":"40","SIDE_SHOW_REQUEST":"False"})"},
      {O::SendShowRequest("7", 40),
       R"({"TAG":"BET_ACCEPTANCE","ACCEPTANCE":"True","PLAYER_ID":"7","BET_AMOUNT":"40","SIDE_SHOW_REQUEST":"True"})"},
      {O::SendPackAmount("7", 40),
       R"({"TAG":"BET_ACCEPTANCE","ACCEPTANCE":"False","PLAYER_ID":"7","BET_AMOUNT":"40","SIDE_SHOW_REQUEST":"False"})"},
      {O::CardSeeRequest("7"), R"({"TAG":"CARD_SHOW_REQUEST","PLAYER_ID":"7"})"},
      {O::sideShowAcceptance("7", "12", true),
       R"({"TAG":"SIDE_SHOW_ACCEPTANCE","ACCEPTANCE":"True","SIDE_SHOW_TO_ID":"7","SIDE_SHOW_FROM_ID":"12"})"},
      {O::SendTip("7", 10), R"({"TAG":"TIP","PLAYER_ID":"7","COIN":"10"})"},
      {O::SendStandUp("7"), R"({"TAG":"STAND_UP","PLAYER_ID":"7"})"},
      {O::LeftRoom("7"), R"({"TAG":"PLAYER_LEFT_ROOM","PLAYER_ID":"7"})"},
      {O::getMyProfitAndLoss("7"), R"({"TAG":"MY_PROFIT","PLAYER_ID":"7"})"},
      {O::sendGameType("7", 1), R"({"TAG":"VARIATION_TYPE","PLAYER_ID":"7","VARATION":"1"})"},
      {O::addCoinToGame("7", 2560), R"({"TAG":"ADD_COIN","TOTAL_COINS":"2560","PLAYER_ID":"7"})"},
      {O::StartPrivateGame(), R"({"TAG":"START_GAME"})"},
      {O::sendCardInHand({"12", "-1", "38"}, "7"),
       R"({"TAG":"MY_CARD","CARD_PLAYER_ARRAY":["12","-1","38"],"PLAYER_ID":"7"})"},
      {O::sendCardInHand({}, "7"), R"({"TAG":"MY_CARD","CARD_PLAYER_ARRAY":[],"PLAYER_ID":"7"})"},
  };
  // The texts are compared whole, so a changed key order or an added space fails as well.
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(TeenPattiWire, SendingNeedsASenderAndAText) {
  std::vector<std::string> out;
  // The sender is static and shared by the whole process, so the test sets it itself before
  // relying on it.
  O::sender = nullptr;
  O::send("x");  // no room link: dropped
  O::sender = [&](const std::string& t) { out.push_back(t); };
  // An empty text is dropped even with a sender in place, so only "a" arrives.
  O::send("");
  O::send("a");
  // The lambda holds a reference to the local vector, so it must not stay installed after this
  // test returns.
  O::sender = nullptr;
  EXPECT_EQ(out, std::vector<std::string>{"a"});
}

TEST(TeenPattiWire, CardArraysHoldNoCardOrAHandOfThreeCodesFromMinusOneTo51) {
  // A code may come as a string or as a number; the number 25 is read as "25".
  EXPECT_EQ(readCards(Json::parse(R"(["12",25,"-1"])")),
            (std::vector<std::string>{"12", "25", "-1"}));
  EXPECT_TRUE(readCards(Json::array()).empty());
  // These fail for a wrong count, a code just outside -1 to 51, text that is no number, a string
  // in place of the array, a null, and a number too large for 32 bits.
  for (const char* bad :
       {R"(["1","2"])", R"(["1","2","3","4"])", R"(["1","2","52"])", R"(["1","2","-2"])",
        R"(["1","2","x"])", R"("12,25,38")", R"(["1","2",null])", R"(["1","2","99999999999"])"})
    EXPECT_THROW(readCards(Json::parse(bad)), WireError) << bad;
}

TEST(TeenPattiWire, ChairsAndAmountsAreChecked) {
  const WireReader r(R"({"A":"5","B":"6","C":"-1"})");
  // Chairs run up to 5, so 6 and -1, just outside the range, are refused.
  EXPECT_EQ(readChair(r, "A"), 5);
  EXPECT_THROW(readChair(r, "B"), WireError);
  EXPECT_THROW(readChair(r, "C"), WireError);
  // 2147483000 + 647 is exactly the largest 32-bit value and passes; one more throws instead of
  // wrapping.
  EXPECT_EQ(addAmount(2147483000, 647), 2147483647);
  EXPECT_THROW(addAmount(2147483647, 1), WireError);
  // The result would be -2147483649, one below the smallest 32-bit value.
  EXPECT_THROW(subAmount(-2147483647, 2), WireError);
  // Twice 2 to the power of 30 is 2147483648, one too many, while doubling a negative amount is
  // allowed.
  EXPECT_THROW(twice(1073741824), WireError);
  EXPECT_EQ(twice(-20), -40);
}

}  // namespace
}  // namespace zv::teenpatti::test
