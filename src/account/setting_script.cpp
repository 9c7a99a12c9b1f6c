#include "account/setting_script.h"

#include "app/avatar.h"
#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::account {

using app::PlayerDetails;

namespace {
// Accepts null, so a scene may leave nodes unset. A node being shown also moves in front of its
// siblings; hiding leaves the order alone.
void show(Node* n, bool on) {
  if (!n) return;
  n->setActive(on);
  if (on) n->setAsLastSibling();
}
void label(Node* n, const std::string& text) {
  if (n) n->setText(text);
}
}  // namespace

void SettingScript::fields(Fields& f) {
  f.field("Profile", Profile);
  f.field("name1", name1);
  f.field("mobile", mobile);
  f.field("avatar", avatar);
  f.field("soundOnMarker", soundOnMarker);
  f.field("soundOffMarker", soundOffMarker);
  f.field("soundOn", soundOn);
  f.field("vibrateOnMarker", vibrateOnMarker);
  f.field("vibrateOffMarker", vibrateOffMarker);
  f.field("vibrate", vibrate);
  f.field("passwordPanel", passwordPanel);
  f.field("updateNamePanel", updateNamePanel);
  f.field("logoutPanel", logoutPanel);
}

void SettingScript::start() {
  show(soundOffMarker, false);
  show(vibrateOffMarker, false);
  show(logoutPanel, false);
  label(Profile, prefs().getString(PlayerDetails::RealName));
  const std::string userName = prefs().getString(PlayerDetails::PLAYER_USERNAME);
  const std::string number = prefs().getString(PlayerDetails::PLAYER_MOBILE);
  label(name1, userName);
  label(mobile, number);
  // An account signed up by mobile number has that number as its user name:
  // the user-name line then says nothing of its own, so only the mobile line
  // shows the number.
  if (name1) name1->setActive(!userName.empty() && userName != number);
  if (avatar)
    avatar->img().picture = app::avatarPicture(prefs().getString(PlayerDetails::PLAYER_IMAGE));
  show(updateNamePanel, false);
}

void SettingScript::changePassword() {
  show(passwordPanel, true);
}

void SettingScript::updateName() {
  show(updateNamePanel, true);
  node().setActive(false);
}

void SettingScript::sound() {
  // Taken before the flip, as both markers and the new value depend on it. From 1 the off marker
  // shows and 0 is stored; a value other than 1 counts as off and becomes 1.
  const bool wasOn = soundOn == 1;
  show(soundOffMarker, wasOn);
  show(soundOnMarker, !wasOn);
  soundOn = wasOn ? 0 : 1;
  prefs().setInt(app::keys::Sound, soundOn);
}

void SettingScript::vibration() {
  const bool wasOn = vibrate == 1;
  show(vibrateOffMarker, wasOn);
  show(vibrateOnMarker, !wasOn);
  vibrate = wasOn ? 0 : 1;
}

void SettingScript::logout() {
  // Opens the dialog and leaves the stored session as it is.
  show(logoutPanel, true);
}

void SettingScript::back() {
  node().setActive(false);
}

}  // namespace zv::account
