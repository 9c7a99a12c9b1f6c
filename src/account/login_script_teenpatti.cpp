/*
 * Takes the typed mobile number and password, sends them as "LOGIN", stores the returned record
 * and opens the main lobby. start() can skip all of that when the remember switch is on and a
 * display name is already stored. The reply handler uses the captured this, which holds because
 * the component owns the request.
 */
#include "account/login_script_teenpatti.h"

#include "account/account_client.h"
#include "account/message_panel.h"
#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::account {

namespace {
// A missing node or input gives "", which login() then treats as not filled in.
std::string typed(const Node* field) {
  return field && field->input ? field->input->text : std::string();
}
}  // namespace

void LoginScriptTeenpatti::fields(Fields& f) {
  f.field("email", email);
  f.field("password", password);
  f.field("loading", loading);
  f.field("rememberSwitch", rememberSwitch);
  f.field("RememberpasswordSelected", RememberpasswordSelected);
  f.field("PopUpContainer", PopUpContainer);
}

void LoginScriptTeenpatti::start() {
  showSpinner(false);
  PopUpContainer = createMessagePanel(*this, node());
  drawSwitch();
  // Both conditions are needed. The switch is this component's own field, not a stored preference,
  // while the name comes from an earlier storeLogin and is emptied after a password change. No
  // request is sent here to check the stored session.
  if (RememberpasswordSelected && !prefs().getString(app::PlayerDetails::RealName).empty())
    engine().loadScene("MainLobby");
}

void LoginScriptTeenpatti::fixedUpdate() {
  if (engine().input().backPressed()) engine().loadScene("Splash");
}

void LoginScriptTeenpatti::login() {
  const std::string id = typed(email), pass = typed(password);
  if (id.empty()) return setMessage(PopUpContainer, "Please enter your mobile number");
  if (pass.empty()) return setMessage(PopUpContainer, "Please enter your password.");
  // Shown only after both checks pass, so a rejected form leaves no spinner behind.
  showSpinner(true);
  AccountClient::login(*this, id, pass, [this](const BackendReply& r) {
    switch (r.kind) {
      case BackendReply::Kind::Transport:
        engine().device().toast("response " + r.error);
        showSpinner(false);
        return;
      case BackendReply::Kind::NotJson:
        log().warn(typeName(), "the login reply is not JSON");
        return;
      case BackendReply::Kind::Refused:
        engine().device().toast(r.message);
        showSpinner(false);
        return;
      case BackendReply::Kind::Ok:
        break;
    }
    try {
      // row(0) is evaluated first, so an "OK" reply without a usable record throws before a single
      // key is written, and the player stays on this screen.
      storeLogin(prefs(), r.row(0));
    } catch (const std::exception& e) {
      log().error(typeName(), std::string("login reply: ") + e.what());
      showSpinner(false);
      return;
    }
    engine().loadScene("MainLobby");
  });
}

void LoginScriptTeenpatti::createAccount() {
  engine().loadScene("Create");
}

// The picture does not follow the flag by itself, so each change of the flag has to be followed by
// drawSwitch().
void LoginScriptTeenpatti::rememberPassword() {
  RememberpasswordSelected = !RememberpasswordSelected;
  drawSwitch();
}

void LoginScriptTeenpatti::showSpinner(bool on) {
  if (loading) loading->setActive(on);
}

void LoginScriptTeenpatti::drawSwitch() {
  if (rememberSwitch)
    rememberSwitch->img().picture =
        RememberpasswordSelected ? "Common/switch_on" : "Common/switch_off";
}

}  // namespace zv::account
