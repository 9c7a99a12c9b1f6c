/*
 * Keeps four on/off switches in step with the stored preferences. ShowPopup loads the values and
 * draws the boxes, and each press then changes the field, redraws its box and writes the new value
 * back. ShowPopup has to run before a press, because a press starts from the field and does not
 * read the store again.
 */
#include "ludo/lobby/setting_panel_script.h"

#include "app/player_details.h"
#include "ludo/match/ludo_delegate.h"
#include "platform/engine.h"

namespace zv::ludo {

namespace keys = app::keys;

namespace {
// Only the value 1 draws a selected box.
void box(Node* button, int value) {
  if (button)
    button->img().picture = value == 1 ? "images/new/selected_box" : "images/new/unselected_box";
}
}  // namespace

void SettingPanelScript::fields(Fields& f) {
  f.field("musicBtn", musicBtn);
  f.field("soundBtn", soundBtn);
  f.field("notificationBtn", notificationBtn);
  f.field("vibrationBtn", vibrationBtn);
  f.field("musicOn", musicOn);
  f.field("soundOn", soundOn);
  f.field("notificationOn", notificationOn);
  f.field("vibrationOn", vibrationOn);
}

void SettingPanelScript::ShowPopup() {
  musicOn = prefs().getInt(keys::MUSIC_ON);
  soundOn = prefs().getInt(keys::Sound);
  notificationOn = prefs().getInt(keys::NOTIFICATION_ON);
  vibrationOn = prefs().getInt(keys::VIBRATION_ON);
  box(musicBtn, musicOn);
  box(soundBtn, soundOn);
  box(notificationBtn, notificationOn);
  box(vibrationBtn, vibrationOn);
}

void SettingPanelScript::MusicAction() {
  // Any value other than 1 counts as off, so a stored 0 or 2 becomes 1, and 1 becomes 0.
  musicOn = musicOn == 1 ? 0 : 1;
  LudoDelegate::changeSoundSetting(musicOn == 1);
  box(musicBtn, musicOn);
  prefs().setInt(keys::MUSIC_ON, musicOn);
}

namespace {
// The value is taken by reference, so the panel's own field changes along with the store.
void flip(SettingPanelScript& s, int& value, Node* button, const char* key) {
  value = value == 1 ? 0 : 1;
  box(button, value);
  s.prefs().setInt(key, value);
}
}  // namespace

void SettingPanelScript::SoundAction() {
  flip(*this, soundOn, soundBtn, keys::Sound);
}
void SettingPanelScript::VibrationAction() {
  flip(*this, vibrationOn, vibrationBtn, keys::VIBRATION_ON);
}
void SettingPanelScript::NotificationAction() {
  flip(*this, notificationOn, notificationBtn, keys::NOTIFICATION_ON);
}

void SettingPanelScript::ClosePanel() {
  node().setActive(false);
}

}  // namespace zv::ludo
