/*
 * Records whether the player creates or joins a private table, then loads the next scene;
 * PrivateGameType is written first so that it is in place when that scene starts.
 */
#include "teenpatti/lobby/private_game_teenpatti.h"

#include "app/session.h"
#include "platform/engine.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;

void PrivateGameTeenpatti::update() {
  if (engine().input().backPressed()) engine().loadScene("MainLobby");
}

void PrivateGameTeenpatti::createTable() {
  GameControllerTeenPatti::PrivateGameType = "CREATE_PRIVATE_TABLE";
  engine().loadScene("AmountSelectionTeenpatti");
}

void PrivateGameTeenpatti::joinTable() {
  GameControllerTeenPatti::PrivateGameType = "JOIN_PRIVATE_TABLE";
  engine().loadScene("GameScene_Teenpatti");
}

}  // namespace zv::teenpatti
