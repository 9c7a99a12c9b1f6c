/*
 * Follows the room's messages to keep the two limit texts current: ROOM_INFO fills them and
 * WINNER_PLAYER empties them. Both also replace the message line shared with the table screen.
 */
#include "teenpatti/table/show_bet_details.h"

#include "app/session.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/tags_teenpatti.h"

namespace zv::teenpatti {

using S = ServerTagsTeenpatti;

void ShowBetDetails::awake() {
  listen<&ShowBetDetails::onRecivedMassage>(GameDelegateTeenPatti::onRecivedMassage);
}

void ShowBetDetails::start() {
  if (MaxBetAmt) MaxBetAmt->setText("");
  if (PotLimit) PotLimit->setText("");
}

void ShowBetDetails::onRecivedMassage(const std::string& sender, const std::string& msg) {
  guarded("onRecivedMassage", [&] {
    const TableMessage m(sender, msg);
    if (m.fromPlayer()) return;
    handle(m);
  });
}

void ShowBetDetails::handle(const TableMessage& m) {
  if (m.tag() == S::ROOM_INFO) {
    // Written before the limits are read, so a refused limit does not cost the player the message.
    app::GameControllerTeenPatti::TeenPatti_message = m.textOr(S::ROOM_MESSAGE);
    // A limit the message leaves out shows empty; one that is not a number is refused.
    auto limit = [&](const char* key) {
      return m.body().has(key) ? std::to_string(m.integer(key)) : std::string();
    };
    // Each limit is read just before it is shown: if the pot limit is refused, the new chaal limit
    // is already on screen and the old pot text remains.
    if (MaxBetAmt) MaxBetAmt->setText(limit(S::MAX_BET_AMOUNT));
    if (PotLimit) PotLimit->setText(limit(S::POT_AMOUNT));
  } else if (m.tag() == S::WINNER_PLAYER) {
    app::GameControllerTeenPatti::TeenPatti_message = m.textOr(S::ROOM_MESSAGE);
    if (MaxBetAmt) MaxBetAmt->setText("");
    if (PotLimit) PotLimit->setText("");
  }
}

}  // namespace zv::teenpatti
