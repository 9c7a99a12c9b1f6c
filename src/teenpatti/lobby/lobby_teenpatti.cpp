/*
 * Routes the player to a public or a private table by setting static session fields and loading
 * the next scene. The label is refreshed each time the screen is enabled, from the same variation
 * flag that playNow passes on unchanged.
 */
#include "teenpatti/lobby/lobby_teenpatti.h"

#include "app/session.h"
#include "platform/engine.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;

void LobbyTeenPatti::fields(Fields& f) {
  f.field("kindText", kindText);
}

void LobbyTeenPatti::onEnable() {
  if (kindText)
    kindText->setText(GameControllerTeenPatti::variation
                          ? "Variation tables: a new twist each round"
                          : "Classic tables at the stake you choose");
}

void LobbyTeenPatti::update() {
  if (engine().input().backPressed()) back();
}

void LobbyTeenPatti::playNow() {
  GameControllerTeenPatti::GameType = "PUBLIC";
  // Clears any create or join choice left from an earlier private game.
  GameControllerTeenPatti::PrivateGameType = "";
  GameControllerTeenPatti::isChallenge = false;
  engine().loadScene("AmountSelectionTeenpatti");
}

void LobbyTeenPatti::privateTables() {
  GameControllerTeenPatti::GameType = "PRIVATE";
  GameControllerTeenPatti::isChallenge = true;
  engine().loadScene("TeenPattiPrivate");
}

void LobbyTeenPatti::back() {
  engine().loadScene("MainLobby");
}

}  // namespace zv::teenpatti
