/*
 * Turns the table's room messages into the text of the pot figure. A message is wrapped in a
 * TableMessage, dropped if a player sent it, and then sorted by tag in handle(). Each tag handled
 * there also sets the shared table message line.
 */
#include "teenpatti/table/total_amount_teenpatti.h"

#include "app/session.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/tags_teenpatti.h"

namespace zv::teenpatti {

using S = ServerTagsTeenpatti;

void TotalAmountTeenPatti::awake() {
  listen<&TotalAmountTeenPatti::onRecivedMassage>(GameDelegateTeenPatti::onRecivedMassage);
  listen<&TotalAmountTeenPatti::UpdateAmount>(GameDelegateTeenPatti::onAddTotalAmount);
}

void TotalAmountTeenPatti::onRecivedMassage(const std::string& sender, const std::string& msg) {
  guarded("onRecivedMassage", [&] {
    const TableMessage m(sender, msg);
    if (m.fromPlayer()) return;
    handle(m);
  });
}

void TotalAmountTeenPatti::handle(const TableMessage& m) {
  const std::string& tag = m.tag();
  auto line = [&] { app::GameControllerTeenPatti::TeenPatti_message = m.textOr(S::ROOM_MESSAGE); };
  if (tag == S::COLLECT_BOOT_AMOUNT) {
    line();
    // The message line is already set here; without a figure node the display is left as it was.
    if (!TotalCoin) return;
    if (display) display->setActive(true);
    TotalCoin->setText(std::to_string(m.integer(S::TOTAL_BET_AMOUNT)));
  } else if (tag == S::PLAYER_RESPONDED) {
    line();
    if (TotalCoin) TotalCoin->setText(std::to_string(m.integer(S::TOTAL_BET_AMOUNT)));
  } else if (tag == S::WINNER_PLAYER) {
    line();
    // Blanks only the figure; the display node is not hidden here.
    if (TotalCoin) TotalCoin->setText("");
  } else if (tag == S::ROOM_BETTING || tag == S::START_NEW_GAME) {
    line();
  }
}

}  // namespace zv::teenpatti
