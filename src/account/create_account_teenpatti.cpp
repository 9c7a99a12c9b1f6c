#include "account/create_account_teenpatti.h"

#include "account/account_client.h"
#include "account/message_panel.h"
#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::account {

namespace {

// A missing node or one without an input reads as "", so validate reports it as not filled in.
std::string typed(const Node* field) {
  return field && field->input ? field->input->text : std::string();
}

// Characters, not bytes: a UTF-8 continuation byte does not start one.
std::size_t characters(const std::string& s) {
  // For "é", bytes C3 A9, the count is 1: C3 & C0 gives C0 and is counted, while A9 & C0 gives 80
  // and is skipped.
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

constexpr const char* kLogInByHand = "Your account is ready. Please log in.";

}  // namespace

void CreateAccountTeenpatti::fields(Fields& f) {
  f.field("playerName", playerName);
  f.field("mobileNo", mobileNo);
  f.field("playerPassword", playerPassword);
  f.field("playerConfPassword", playerConfPassword);
  f.field("refCode", refCode);
  f.field("loading", loading);
  f.field("avatarPanel", avatarPanel);
  f.field("PopUpContainer", PopUpContainer);
}

void CreateAccountTeenpatti::start() {
  showSpinner(false);
  if (avatarPanel) avatarPanel->setActive(false);
  // Replaces whatever the scene set in this field. If the template cannot be built the pointer is
  // null, and setMessage then does nothing.
  PopUpContainer = createMessagePanel(*this, node());
  // Puts a text in the panel while leaving it hidden; later calls replace the text and show it.
  setMessage(PopUpContainer, "Say Hello", false);
}

void CreateAccountTeenpatti::update() {
  if (engine().input().backPressed()) engine().loadScene("LogIn");
}

// The order of the checks decides which message the player sees. Mobile "12345" with no password
// gives "Invalid Mobile No", since the length test comes before the password test.
std::string CreateAccountTeenpatti::validate(const std::string& name, const std::string& mobile,
                                             const std::string& password,
                                             const std::string& confirm) {
  if (name.empty()) return "Please Enter Your Name";
  if (mobile.empty()) return "Enter Mobile No";
  // Only the length is tested: "1234567890" has 10 characters and passes, nine characters fail.
  if (characters(mobile) < 10) return "Invalid Mobile No";
  if (password.empty() || confirm.empty()) return "Enter Password";
  if (password != confirm) return "InValid  Confirm Password";
  return "";
}

void CreateAccountTeenpatti::signUp() {
  if (!engine().device().internetReachable())
    return setMessage(PopUpContainer, "Internet connection not found. Please try again.");
  const std::string name = typed(playerName), mobile = typed(mobileNo),
                    password = typed(playerPassword);
  if (auto why = validate(name, mobile, password, typed(playerConfPassword)); !why.empty())
    return setMessage(PopUpContainer, why);
  showSpinner(true);
  AccountClient::signup(*this, name, password, mobile, typed(refCode),
                        prefs().getString(app::PlayerDetails::PLAYER_IMAGE),
                        [this, mobile, password](const BackendReply& r) {
                          switch (r.kind) {
                            case BackendReply::Kind::Transport:
                              log().warn(typeName(), "sign-up failed: " + r.error);
                              showSpinner(false);
                              return;
                            case BackendReply::Kind::NotJson:
                              log().warn(typeName(), "the sign-up reply is not JSON");
                              return;
                            case BackendReply::Kind::Refused:
                              engine().device().toast(r.message);
                              showSpinner(false);
                              return;
                            case BackendReply::Kind::Ok:
                              break;
                          }
                          try {
                            // The reply signs the new account in, as a login
                            // does: it is stored the same way.
                            const WireReader row = r.row(0);
                            if (!row.textOr("token", "").empty()) {
                              storeLogin(prefs(), row);
                              engine().loadScene("MainLobby");
                              return;
                            }
                          } catch (const std::exception& e) {
                            log().error(typeName(), std::string("sign-up reply: ") + e.what());
                            showSpinner(false);
                            return;
                          }
                          // A backend that answers the profile alone: its
                          // session starts with a login.
                          logInAfterSignUp(mobile, password);
                        });
}

void CreateAccountTeenpatti::logInAfterSignUp(const std::string& mobile,
                                              const std::string& password) {
  AccountClient::login(*this, mobile, password, [this](const BackendReply& r) {
    if (r.ok()) {
      try {
        // row(0) is evaluated before storeLogin runs, so a reply without a record throws while the
        // preferences are still untouched.
        storeLogin(prefs(), r.row(0));
        engine().loadScene("MainLobby");
        return;
      } catch (const std::exception& e) {
        // Does not return: a bad record goes on to the same ending as a failed login, with the
        // toast and the "LogIn" scene.
        log().error(typeName(), std::string("login after sign-up: ") + e.what());
      }
    } else {
      // readReply fills error for Transport alone, so for a refused or unreadable reply the log
      // line has no detail after it.
      log().warn(typeName(),
                 "login after sign-up failed" + (r.error.empty() ? std::string() : ": " + r.error));
    }
    showSpinner(false);
    // The account exists by now, so the text says so and asks for a login. The backend's message
    // is added only to a refusal that has one: "Your account is ready. Please log in." plus a
    // space and that message.
    engine().device().toast(r.kind == BackendReply::Kind::Refused && !r.message.empty()
                                ? std::string(kLogInByHand) + " " + r.message
                                : std::string(kLogInByHand));
    engine().loadScene("LogIn");
  });
}

void CreateAccountTeenpatti::selectAvatar() {
  if (avatarPanel) {
    // Activated, then moved to the end of its siblings so that it is in front of the form.
    avatarPanel->setActive(true);
    avatarPanel->setAsLastSibling();
  }
}

void CreateAccountTeenpatti::login() {
  engine().loadScene("LogIn");
}

void CreateAccountTeenpatti::showSpinner(bool on) {
  if (loading) loading->setActive(on);
}

}  // namespace zv::account
