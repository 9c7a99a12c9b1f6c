/*
 * Chooses the next scene: SplashScript by whether an account id is stored, SceneLink by its own
 * field, where an empty name means staying put.
 */
#include "app/splash.h"

#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::app {

void SplashScript::start() {
  const bool signedIn = !prefs().getString(PlayerDetails::PLAYER_ID).empty();
  engine().loadScene(signedIn ? "MainLobby" : "LogIn");
}

}  // namespace zv::app

namespace zv::app {

void SceneLink::start() {
  if (atStart) open();
}

void SceneLink::open() {
  if (!scene.empty()) engine().loadScene(scene);
}

}  // namespace zv::app
