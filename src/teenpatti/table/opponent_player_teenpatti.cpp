/*
 * Drives one opponent's seat through the hooks of BasePlayerTeenpatti: status mark, picture tint,
 * bet text and card slots. A seat is free for the table when its node is hidden, and ResetGame
 * prepares it for another round without removing its player.
 */
#include "teenpatti/table/opponent_player_teenpatti.h"

#include "platform/scene.h"
#include "teenpatti/table/card_script.h"
#include "teenpatti/table/table_message.h"

namespace zv::teenpatti {

void OpponentPlayerTeenpatti::start() {
  BasePlayerTeenpatti::start();
  setBetText("0");
}

// Dims the picture to half brightness; UserActive and ResetGame set it back to white.
void OpponentPlayerTeenpatti::UserInactive(const std::string&) {
  if (PlayerStatus) PlayerStatus->setActive(true);
  if (player_Image) player_Image->img().color = {0.5f, 0.5f, 0.5f, 1};
  setBetText("");
}

void OpponentPlayerTeenpatti::UserActive(const std::string&) {
  if (PlayerStatus) PlayerStatus->setActive(true);
  if (player_Image) player_Image->img().color = Color::white();
  setBetText("");
}

// The id is cleared along with hiding the seat, so the next ROOM_INFO can seat the same player
// again.
void OpponentPlayerTeenpatti::UserLeft() {
  player_id.clear();
  node().setActive(false);
}

void OpponentPlayerTeenpatti::ResetGame() {
  Betcoin = 0;
  setBetText("0");
  if (PlayerStatus) PlayerStatus->setActive(false);
  for (int i = 0; i < kHandSize; ++i)
    if (Node* slot = cardSlot(i)) {
      slot->setActive(false);
      // Cards enlarged by the last reveal come back to their size for the next deal.
      scene().tweens().kill(*slot);
      slot->setScale({1, 1, 1});
    }
  if (player_Image) player_Image->img().color = Color::white();
  StopTimer();
}

void OpponentPlayerTeenpatti::UpdateCoin(int TotalBetAmt) {
  setBetText(std::to_string(TotalBetAmt));
}

}  // namespace zv::teenpatti
