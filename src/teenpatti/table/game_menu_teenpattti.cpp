/*
 * Runs the in-table menu: showing it also raises the node behind it, and each choice, standing up
 * or leaving, ends in close(), which hides that node and then the menu itself.
 */
#include "teenpatti/table/game_menu_teenpattti.h"

#include "app/player_details.h"
#include "platform/engine.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

void GameMenuTeenPattti::onEnable() {
  if (Closepanel) Closepanel->setActive(true);
}

void GameMenuTeenPattti::close() {
  if (Closepanel) Closepanel->setActive(false);
  node().setActive(false);
}

void GameMenuTeenPattti::StandUpMode() {
  TeenPattiOutbox::send(
      TeenPattiOutbox::SendStandUp(prefs().getString(app::PlayerDetails::PLAYER_ID)));
  close();
}

void GameMenuTeenPattti::MoveLobby() {
  if (QuitGamePanel) QuitGamePanel->setActive(true);
  close();
}

void GameMenuTeenPattti::MoveMainLobby() {
  MoveLobby();
}

}  // namespace zv::teenpatti
