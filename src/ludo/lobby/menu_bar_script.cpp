/*
 * Closes the side menu when an entry is chosen, and handles the few entries that do more, such as
 * loading a scene or raising the logout popup. Most entries go through HidePanel, which switches
 * off ClosePanel and then this component's own node.
 */
#include "ludo/lobby/menu_bar_script.h"

#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::ludo {

void MenuBarScript::fields(Fields& f) {
  f.field("ClosePanel", ClosePanel);
  f.field("ChangPasswordBtn", ChangPasswordBtn);
  f.field("logoutPopUp", logoutPopUp);
}

void MenuBarScript::start() {
  // An empty PLAYER_FBID shows the button and any stored value hides it.
  if (ChangPasswordBtn)
    ChangPasswordBtn->setActive(prefs().getString(app::keys::PLAYER_FBID).empty());
  if (logoutPopUp) logoutPopUp->setActive(false);
}

void MenuBarScript::hideMenu() {
  node().setActive(false);
}

void MenuBarScript::HidePanel() {
  if (ClosePanel) ClosePanel->setActive(false);
  hideMenu();
}

void MenuBarScript::MyAccountAction() {
  HidePanel();
}
void MenuBarScript::RedeemCoinAction() {
  HidePanel();
}
void MenuBarScript::TransactionAction() {
  HidePanel();
}
void MenuBarScript::WinAction() {
  HidePanel();
}
void MenuBarScript::TermConditionAction() {
  HidePanel();
}
void MenuBarScript::privacyPolicyAction() {
  HidePanel();
}
void MenuBarScript::AboutUsAction() {
  HidePanel();
}

void MenuBarScript::ReferfrndsAction() {
  engine().loadScene("ShareApp");
}

void MenuBarScript::ChangePasswordAction() {
  hideMenu();
}

void MenuBarScript::ComplaintAction() {
  hideMenu();
  engine().loadScene("ComplaintScene");
}

// Unlike the other entries, this leaves the menu open beneath the confirmation.
void MenuBarScript::LogoutAction() {
  if (!logoutPopUp) return;
  logoutPopUp->setActive(true);
  logoutPopUp->setAsLastSibling();
}

}  // namespace zv::ludo
