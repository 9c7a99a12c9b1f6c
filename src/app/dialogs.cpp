/*
 * Carries out the answers given on the confirmation panels. no() deactivates the panel's own node,
 * while yes() quits the application, returns to the lobby, or logs out by clearing the preferences
 * and loading another scene.
 */
#include "app/dialogs.h"

#include "platform/engine.h"

namespace zv::app {

void QuitApplicationTeenpatti::start() {
  // title is optional; without it the panel keeps the text it already has.
  if (title) title->setText("Are you sure ou want to quit the game?");
}
void QuitApplicationTeenpatti::yes() {
  engine().device().quit();
}
void QuitApplicationTeenpatti::no() {
  node().setActive(false);
}

void GameOut::yes() {
  engine().device().quit();
}
void GameOut::no() {
  node().setActive(false);
}

void QuitGame::yes() {
  engine().loadScene("MainLobby");
}
void QuitGame::no() {
  node().setActive(false);
}

void LogoutPanel::update() {
  if (engine().input().backPressed()) yes();
}
void LogoutPanel::yes() {
  engine().loadScene("LogIn");
  prefs().clear();
}
void LogoutPanel::no() {
  node().setActive(false);
}

void LogoutScript::yes() {
  prefs().clear();
  engine().loadScene("firstScene");
}
void LogoutScript::no() {
  node().setActive(false);
}

void VersionPopUp::openStore() {
  // With no address set, the button does nothing.
  if (!url.empty()) engine().device().openUrl(url);
}

}  // namespace zv::app
