/*
 * Builds the text of the room messages the table sends. The builders keep no state and send
 * nothing themselves: each returns finished text, which a caller passes to send(). Chaal, show and
 * pack go through betAcceptance() and differ only in its two flags, while requests that carry just
 * a player id go through playerOnly().
 */
#include "teenpatti/table/teenpatti_outbox.h"

#include "platform/json_wire.h"
#include "teenpatti/table/tags_teenpatti.h"

namespace zv::teenpatti {

using S = ServerTagsTeenpatti;
using P = PlayerTagsTeenPatti;

std::string TeenPattiOutbox::gameRequest(const std::string& displayName, const std::string& picture,
                                         const std::string& inHand, bool guest) {
  return WireWriter(S::GAME_REQUEST)
      .add(P::DISPLAY_NAME, displayName)
      .add(P::PROFILE_PIC, picture)
      .add(P::TOTAL_COINS, inHand)
      .add(S::IS_GUEST, guest)
      .str();
}

namespace {
// The flags tell the moves apart: accept and sideShow are true and false for a chaal, true and
// true for a show, false and false for a pack.
std::string betAcceptance(bool accept, const std::string& player, std::int32_t bet, bool sideShow) {
  return WireWriter(S::BET_ACCEPTANCE)
      .add(S::ACCEPTANCE, accept)
      .add(P::PLAYER_ID, player)
      .add(S::BET_AMOUNT, bet)
      .add(S::SIDE_SHOW_REQUEST, sideShow)
      .str();
}
std::string playerOnly(const char* tag, const std::string& player) {
  return WireWriter(tag).add(P::PLAYER_ID, player).str();
}
}  // namespace

std::string TeenPattiOutbox::SendChaalAmount(const std::string& player, std::int32_t bet) {
  return betAcceptance(true, player, bet, false);
}
std::string TeenPattiOutbox::SendShowRequest(const std::string& player, std::int32_t bet) {
  return betAcceptance(true, player, bet, true);
}
// The bet amount still goes out with a pack, because all three moves share one set of keys.
std::string TeenPattiOutbox::SendPackAmount(const std::string& player, std::int32_t bet) {
  return betAcceptance(false, player, bet, false);
}
std::string TeenPattiOutbox::CardSeeRequest(const std::string& player) {
  return playerOnly(S::CARD_SHOW_REQUEST, player);
}
// The ids follow the request, not the reply: with local "7" answering asker "3", the to key holds
// 7 and the from key holds 3.
std::string TeenPattiOutbox::sideShowAcceptance(const std::string& local, const std::string& to,
                                                bool accept) {
  return WireWriter(S::SIDE_SHOW_ACCEPTANCE)
      .add(S::ACCEPTANCE, accept)
      .add(S::SIDE_SHOW_TO_ID, local)
      .add(S::SIDE_SHOW_FROM_ID, to)
      .str();
}
std::string TeenPattiOutbox::SendTip(const std::string& player, std::int32_t coin) {
  return WireWriter(S::TIP).add(P::PLAYER_ID, player).add(S::COIN, coin).str();
}
std::string TeenPattiOutbox::SendStandUp(const std::string& player) {
  return playerOnly(S::STAND_UP, player);
}
std::string TeenPattiOutbox::LeftRoom(const std::string& player) {
  return playerOnly(S::PLAYER_LEFT_ROOM, player);
}
std::string TeenPattiOutbox::getMyProfitAndLoss(const std::string& player) {
  return playerOnly(S::MY_PROFIT, player);
}
std::string TeenPattiOutbox::sendGameType(const std::string& player, std::int32_t value) {
  return WireWriter(S::VARIATION_TYPE).add(P::PLAYER_ID, player).add(S::VARATION, value).str();
}
// The amount travels under the total coins key and comes before the player id, the reverse of
// SendTip()'s order.
std::string TeenPattiOutbox::addCoinToGame(const std::string& player, std::int32_t coin) {
  return WireWriter(S::ADD_COIN).add(P::TOTAL_COINS, coin).add(P::PLAYER_ID, player).str();
}
std::string TeenPattiOutbox::StartPrivateGame() {
  return WireWriter(S::START_GAME).str();
}
std::string TeenPattiOutbox::sendCardInHand(const std::vector<std::string>& cards,
                                            const std::string& player) {
  OrderedJson array = OrderedJson::array();
  // Cards keep their order, and an empty hand gives an empty array rather than a missing key.
  for (const std::string& c : cards) array.push_back(c);
  return WireWriter(S::MY_CARD)
      .addRaw(P::CARD_PLAYER_ARRAY, std::move(array))
      .add(P::PLAYER_ID, player)
      .str();
}

}  // namespace zv::teenpatti
