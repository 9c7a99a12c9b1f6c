/*
 * Resets the session values, passes toasts and shares to the device, and puts popups into the
 * scene. The popup path reuses a node tagged "PopUp" or builds one from a template, then sets its
 * text, parent, position and scale.
 */
#include "app/session.h"

#include <cctype>

#include "app/popups.h"
#include "platform/engine.h"
#include "platform/layout.h"

namespace zv::app {

// Repeats the initial values from the class definition, so a new field or a changed default has to
// be entered in both places.
void GameControllerTeenPatti::resetForTest() {
  GameType = "";
  PrivateGameType = "";
  isChallenge = false;
  variation = false;
  BootAmount = 0;
  MaxBetAmt = 0;
  PortLimit = 0;
  BetAmount = 0;
  TipAmt = 10;
  countTimer = 20;
  isGuest = false;
  isSoundOn = true;
  TeenPatti_message = "";
}

void GameControllerTeenPatti::showToast(Engine& e, const std::string& text) {
  e.device().toast(text);
}

void GameControllerTeenPatti::shareText(Engine& e, const std::string& message) {
  e.device().share(message);
}

std::string GameControllerTeenPatti::UppercaseFirst(const std::string& text) {
  if (text.empty()) return "";
  std::string out = text;
  // std::toupper is undefined for negative values other than EOF, hence the cast. Only the first
  // byte changes: "public" becomes "Public".
  out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

void GameConstantData::showToast(Engine& e, const std::string& text) {
  e.device().toast(text);
}

void GameConstantData::shareText(Engine& e, const std::string& message) {
  e.device().share(message);
}

void GameConstantData::showToast(Engine& e, Node& parent, const std::string& text) {
  Scene* scene = e.scene();
  if (!scene) return;
  Node* popup = scene->findWithTag("PopUp");
  if (!popup) {
    try {
      popup = &instantiateTemplate(*scene, "_prefeb/PopUp", parent);
    } catch (const std::exception& ex) {
      // A template that cannot be built costs only the popup; the caller carries on.
      e.log().error("GameConstantData", ex.what());
      return;
    }
  }
  if (auto* p = popup->getComponentInChildren<PopUpScript>()) p->setMessage(text);
  popup->setParent(parent);
  popup->setWorldPosition(parent.worldPosition());
  // Set on every call, so new and reused popups get the same scale: 3 in "GameScene", 1 elsewhere.
  const float s = scene->name() == "GameScene" ? 3.f : 1.f;
  popup->setScale({s, s, s});
  e.journal().record("popup", text);
}

}  // namespace zv::app
