#pragma once
// The settings panel of the main lobby: the player's names and avatar, the
// sound and vibration switches, and the password, update-name and logout
// panels it opens.
#include "platform/component.h"

namespace zv::account {

class SettingScript : public Component {
  ZV_COMPONENT(SettingScript)
 public:
  Node* Profile = nullptr;  // display name
  Node* name1 = nullptr;    // user name
  Node* mobile = nullptr;   // mobile number
  Node* avatar = nullptr;
  Node* soundOnMarker = nullptr;
  Node* soundOffMarker = nullptr;
  int soundOn = 1;  // from the scene, not from the stored "Sound"
  Node* vibrateOnMarker = nullptr;
  Node* vibrateOffMarker = nullptr;
  int vibrate = 1;  // shown only: nothing else reads it
  Node* passwordPanel = nullptr;
  Node* updateNamePanel = nullptr;
  Node* logoutPanel = nullptr;

  void fields(Fields& f) override;
  void start() override;

  void changePassword();  // shows the password panel
  void updateName();      // shows the update-name panel, hides this one
  void sound();           // flips the sound switch and stores "Sound"
  void vibration();       // flips the vibration switch
  void logout();          // shows the logout dialog
  void back();            // hides this panel
};

}  // namespace zv::account
