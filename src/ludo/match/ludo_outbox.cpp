/*
 * Builds the texts of the Ludo room messages and the property list that describes a table. A
 * message builder starts a WireWriter with its tag, chains the keys in wire order and returns the
 * finished string. Nothing is sent or stored here: the caller passes the result to
 * LudoOutbox::send.
 */
#include "ludo/match/ludo_outbox.h"

#include "platform/json_wire.h"
#include "wire/ludo/ludo_tags.h"

namespace zv::ludo {

using wire::ludo::LudoTags;

std::string LudoOutbox::gameRequest(const std::string& coin, const std::string& displayName,
                                    const std::string& picture, const std::string& player) {
  // The match counts are fixed texts the server expects, not the player's record.
  return WireWriter(LudoTags::GAME_REQUEST)
      .add("COIN", coin)
      .add("DISPLAY_NAME", displayName)
      .add("PIC", picture)
      .add("PLAYER_ID", player)
      .add("TOTAL_MATCH", "12")
      .add("WON_MATCH", "3")
      .str();
}

std::string LudoOutbox::colorSelection(int color) {
  return WireWriter(LudoTags::COLOR_SELECTION).add("COLOR", color).str();
}
std::string LudoOutbox::diceRollDone(const std::string& player, int value) {
  return WireWriter(LudoTags::DICE_ROLL_DONE).add("PLAYER", player).add("VALUE", value).str();
}
// The token number travels under "POSITION"; it names which token moves, while "STEPS" says how
// far.
std::string LudoOutbox::selectGoti(int token, int steps, const std::string& player) {
  return WireWriter(LudoTags::SELECT_GOTI)
      .add("POSITION", token)
      .add("STEPS", steps)
      .add("PLAYER", player)
      .str();
}
std::string LudoOutbox::message(const std::string& player, const std::string& text) {
  return WireWriter(LudoTags::MESSAGE).add("PLAYER", player).add("VALUE", text).str();
}
// Has the same keys as message(), so only the tag tells an emoji name from a chat line.
std::string LudoOutbox::smiley(const std::string& player, const std::string& name) {
  return WireWriter(LudoTags::SMILEY).add("PLAYER", player).add("VALUE", name).str();
}
// Only builds the notice; ending the connection is the separate Disconnect().
std::string LudoOutbox::leaveGame() {
  return WireWriter(LudoTags::LEAVE_GAME).str();
}

RoomProperties LudoOutbox::tableProperties(int gameType, int fee, int roomType, int userLimit,
                                           int tokens, const std::string& domain) {
  // Numbers become decimal text, so a fee of 100 is matched as "100".
  return {{"GAME_TYPE", std::to_string(gameType)}, {"ENTRY_FEE", std::to_string(fee)},
          {"ROOM_TYPE", std::to_string(roomType)}, {"USER_LIMIT", std::to_string(userLimit)},
          {"GOTI_LIMIT", std::to_string(tokens)},  {"DOMAIN", domain}};
}

}  // namespace zv::ludo
