/*
 * Records the player's private table choice in static game state and then changes scene. onEnable
 * sets the game type and flags first; createTable and joinTable add the private kind before they
 * call loadScene, so the state is already in place for the next scene.
 */
#include "teenpatti/lobby/teenpatti_private.h"

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;

void TeenPattiPrivate::fields(Fields& f) {
  f.field("privatePanel", privatePanel);
}

void TeenPattiPrivate::onEnable() {
  GameControllerTeenPatti::GameType = "PRIVATE";
  GameControllerTeenPatti::isChallenge = true;
  GameControllerTeenPatti::variation = true;
}

void TeenPattiPrivate::update() {
  if (!engine().input().backPressed()) return;
  // Without this return one key press would also run back() and leave for the main lobby.
  if (privatePanel && privatePanel->activeInHierarchy()) return;  // the panel's own
  back();
}

void TeenPattiPrivate::privateTables() {
  if (!privatePanel) return;
  privatePanel->setActive(true);
  privatePanel->setAsLastSibling();
}

void TeenPattiPrivate::createTable() {
  GameControllerTeenPatti::PrivateGameType = "CREATE_PRIVATE_TABLE";
  engine().loadScene("AmountSelectionTeenpatti");
}

void TeenPattiPrivate::joinTable() {
  GameControllerTeenPatti::PrivateGameType = "JOIN_PRIVATE_TABLE";
  prefs().setString(app::keys::InHand, "");
  engine().loadScene("GameScene_Teenpatti");
}

void TeenPattiPrivate::back() {
  if (privatePanel) privatePanel->setActive(false);
  engine().loadScene("MainLobby");
}

}  // namespace zv::teenpatti
