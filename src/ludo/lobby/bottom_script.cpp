/*
 * Runs the Ludo lobby's bottom bar. start() hides the panels and the loading icon, and the
 * settings and redeem buttons bring their panel back as the last of its siblings. While the
 * loading icon is shown, update() turns it and idle() is false.
 */
#include "ludo/lobby/bottom_script.h"

#include "app/player_details.h"
#include "app/session.h"
#include "ludo/lobby/ludo_backend.h"
#include "ludo/lobby/setting_panel_script.h"
#include "platform/engine.h"

namespace zv::ludo {

void BottomScript::fields(Fields& f) {
  f.field("peoplepanel", peoplepanel);
  f.field("redeempanel", redeempanel);
  f.field("Settingpanel", Settingpanel);
  f.field("loading", loading);
}

void BottomScript::start() {
  // A node the layout leaves unset stays null and is skipped.
  for (Node* n : {peoplepanel, redeempanel, Settingpanel, loading})
    if (n) n->setActive(false);
}

bool BottomScript::idle() const {
  return !(loading && loading->activeInHierarchy());
}

void BottomScript::update() {
  // The step is per frame, so the speed follows the frame rate.
  if (loading && loading->activeInHierarchy()) loading->setRotation(loading->rotation() - 3);
}

void BottomScript::LogoutAction() {
  signOut(prefs());
  node().setActive(false);
  engine().loadScene("firstScene");
}

void BottomScript::PeopleAction() {
  app::GameConstantData::shareText(
      engine(), prefs().getString(app::PlayerDetails::RealName) +
                    " is invite you to play Orvanta Ludo. Please download the game from: " +
                    prefs().getString(app::keys::APP_DOWNLOAD_URL));
}

void BottomScript::SettingAction() {
  guarded("settings", [&] {
    if (!Settingpanel) throw std::runtime_error("no settings panel");
    // Activated before ShowPopup(), which therefore runs on a panel already switched on.
    Settingpanel->setActive(true);
    Settingpanel->setAsLastSibling();
    auto* s = Settingpanel->getComponent<SettingPanelScript>();
    if (!s) throw std::runtime_error("the settings panel has no SettingPanelScript");
    s->ShowPopup();
  });
}

void BottomScript::RedeemCashAction() {
  // Unlike in SettingAction(), a missing panel is no error here.
  if (!redeempanel) return;
  redeempanel->setActive(true);
  redeempanel->setAsLastSibling();
}

}  // namespace zv::ludo
