/*
 * Checks a new password typed twice, sends it for the stored account and, once accepted, clears
 * part of the stored profile and returns to the login screen. The request belongs to this
 * component, so its handler may use the captured this.
 */
#include "account/change_password.h"

#include "account/account_client.h"
#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::account {

using app::PlayerDetails;

void ChangePassword::fields(Fields& f) {
  f.field("password", password);
  f.field("Confpassword", Confpassword);
  f.field("loading", loading);
}

void ChangePassword::onEnable() {
  for (Node* field : {password, Confpassword})
    if (field && field->input) field->input->text.clear();
}

void ChangePassword::start() {
  showSpinner(false);
}

void ChangePassword::showPassword() {
  // The new state comes from the first field and is applied to both, so they end up alike even if
  // they differed before. Without that field there is nothing to flip.
  if (!password || !password->input) return;
  const bool mask = !password->input->masked;
  for (Node* field : {password, Confpassword})
    if (field && field->input) field->input->masked = mask;
}

void ChangePassword::send() {
  const std::string pass = password && password->input ? password->input->text : "";
  const std::string confirm = Confpassword && Confpassword->input ? Confpassword->input->text : "";
  // The first failing check ends the call before the spinner shows or a request is sent. A missing
  // field node reads as empty text and is reported like an unfilled one.
  if (pass.empty()) return engine().device().toast("Please enter password.");
  if (confirm.empty()) return engine().device().toast("Please enter confirm password");
  if (pass != confirm) return engine().device().toast("Password not match");
  showSpinner(true);
  AccountClient::newPassword(*this, pass, [this](const BackendReply& r) {
    if (r.kind == BackendReply::Kind::Transport) {
      log().warn(typeName(), "password change failed: " + r.error);
      return showSpinner(false);
    }
    if (r.kind == BackendReply::Kind::NotJson) {
      log().warn(typeName(), "the password change reply is not JSON");
      return;
    }
    showSpinner(false);
    // Hidden before the result is judged, so a refusal closes the panel too and its message
    // appears as a toast.
    node().setActive(false);
    if (!r.ok()) return engine().device().toast(r.message);
    // Emptying RealName matters for the next scene: the login screen goes straight to "MainLobby"
    // when its remember switch is on and that name is not empty.
    Preferences& p = prefs();
    for (const char* key :
         {PlayerDetails::ConnectionId, PlayerDetails::RealName, PlayerDetails::PLAYER_IMAGE,
          app::keys::Email, PlayerDetails::PLAYER_COIN, app::keys::Password})
      p.setString(key, "");
    engine().loadScene("LogIn");
  });
}

void ChangePassword::close() {
  node().setActive(false);
}

void ChangePassword::showSpinner(bool on) {
  if (loading) loading->setActive(on);
}

}  // namespace zv::account
