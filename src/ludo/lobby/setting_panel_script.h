#pragma once
// The Ludo settings panel: music, sound, notification and vibration
// switches. The store holds the truth; ShowPopup reads it again each time.
#include "platform/component.h"

namespace zv::ludo {

class SettingPanelScript : public Component {
  ZV_COMPONENT(SettingPanelScript)
 public:
  Node* musicBtn = nullptr;
  Node* soundBtn = nullptr;
  Node* notificationBtn = nullptr;
  Node* vibrationBtn = nullptr;
  int musicOn = 0, soundOn = 0, notificationOn = 0, vibrationOn = 0;

  void fields(Fields& f) override;
  void ShowPopup();
  void MusicAction();  // also starts or stops the lobby music
  void SoundAction();
  void VibrationAction();
  void NotificationAction();
  void ClosePanel();
};

}  // namespace zv::ludo
