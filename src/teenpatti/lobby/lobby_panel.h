#pragma once
// The main lobby ("MainLobby"): the player's name, avatar and balance, the
// balance check each time it is shown, the maintenance panel and update
// prompt, both games, share, information, settings and logout. The back key
// (every frame) shows the logout dialog; while that is shown the dialog
// itself takes the key, so a second press logs out.
//
// A balance reply whose "token" is "SESSION_EXPIRED" means another device
// has logged in to this account (or the password changed): the player is
// signed out to "LogIn" with the backend's reason as a toast.
#include <string>

#include "platform/component.h"

namespace zv::teenpatti {

class LobbyPanel : public Component {
  ZV_COMPONENT(LobbyPanel)
 public:
  Node* nameText = nullptr;
  Node* coinText = nullptr;
  Node* avatar = nullptr;
  int Coins = 0;
  Node* settingsPanel = nullptr;
  Node* logoutPanel = nullptr;
  Node* variationPanel = nullptr;
  Node* informationPanel = nullptr;
  Node* maintenancePanel = nullptr;
  Node* maintenanceText = nullptr;
  Node* AppUpdatePopUp = nullptr;  // carries VersionPopUp
  Node* loadingScreen = nullptr;
  std::string url;  // the store page; the configured one when left empty

  void fields(Fields& f) override;
  void awake() override;
  void start() override;
  void onEnable() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only

  // Teen Patti, each setting the session record for the scene it opens.
  void classic();
  void playNow();
  void variation();
  void privateTables();
  void teenPattiLobby();  // opens "LobbyTeenPatti", the session record untouched
  void ludo();            // opens "LobiScene"

  void share();
  void updateApp();  // opens the store page
  void information();
  void closeInformation();
  void showVariations();
  void closeVariations();
  void settings();
  void logout();  // shows the logout dialog

  // Balance check: "GET_COIN" for the stored user name.
  void checkBalance();

 private:
  void show(Node* n, bool on);
  void openTeenPatti(const std::string& scene);
  bool started_ = false;
};

}  // namespace zv::teenpatti
