/*
 * Shows a side show question and sends the player's answer to whoever asked; both choices end in
 * answer(), which pairs the stored player id with the asker kept by showData().
 */
#include "teenpatti/table/side_show_popup.h"

#include "app/player_details.h"
#include "platform/engine.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

void SideShowPopUp::awake() {
  listen<&SideShowPopUp::onHideSideShowPanel>(GameDelegateTeenPatti::onHideSideShowPanel);
}

void SideShowPopUp::showData(const std::string& message, const std::string& FrndID) {
  if (messageText) messageText->setText(message);
  // Kept even without a text node, since answer() needs it to address the reply.
  anotherPlayerID = FrndID;
}

void SideShowPopUp::answer(bool accept) {
  TeenPattiOutbox::send(TeenPattiOutbox::sideShowAcceptance(
      prefs().getString(app::PlayerDetails::PLAYER_ID), anotherPlayerID, accept));
  node().setActive(false);
}

void SideShowPopUp::AccceptRequest() {
  answer(true);
}

void SideShowPopUp::CancelRequest() {
  answer(false);
}

}  // namespace zv::teenpatti
