/*
 * Closes the side drawer after each of its actions, sending the stand-up message or opening the
 * leave dialog first where asked.
 */
#include "teenpatti/table/left_panel.h"

#include "app/player_details.h"
#include "platform/engine.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

void LeftPanel::start() {
  if (QuitGamePanel) QuitGamePanel->setActive(false);
}

void LeftPanel::StandUp() {
  // Sent under the stored player id; the drawer closes even when no sender is installed.
  TeenPattiOutbox::send(
      TeenPattiOutbox::SendStandUp(prefs().getString(app::PlayerDetails::PLAYER_ID)));
  node().setActive(false);
}

void LeftPanel::Back() {
  if (QuitGamePanel) QuitGamePanel->setActive(true);
  node().setActive(false);
}

void LeftPanel::Close() {
  node().setActive(false);
}

}  // namespace zv::teenpatti
