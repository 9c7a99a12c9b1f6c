#include "ludo/match/ludo_outbox.h"

#include "platform/json_wire.h"

namespace zv::ludo {

std::string LudoOutbox::colorSelection(int color) {
  return WireWriter("COLOR_SELECTION").add("COLOR", color).str();
}
std::string LudoOutbox::diceRollDone(const std::string& player, int value) {
  return WireWriter("DICE_ROLL_DONE").add("PLAYER", player).add("VALUE", value).str();
}
std::string LudoOutbox::selectGoti(int token, int steps, const std::string& player) {
  return WireWriter("SELECT_GOTI")
      .add("POSITION", token)
      .add("STEPS", steps)
      .add("PLAYER", player)
      .str();
}
std::string LudoOutbox::message(const std::string& player, const std::string& text) {
  return WireWriter("MESSAGE").add("PLAYER", player).add("VALUE", text).str();
}
std::string LudoOutbox::smiley(const std::string& player, const std::string& name) {
  return WireWriter("SMILEY").add("PLAYER", player).add("VALUE", name).str();
}
std::string LudoOutbox::leaveGame() {
  return WireWriter("LEAVE_GAME").str();
}

}  // namespace zv::ludo
