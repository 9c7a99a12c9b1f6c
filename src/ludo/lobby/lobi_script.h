#pragma once
// The Ludo lobby ("LobiScene"): the player's name, balance and avatar, the
// lobby music, and the ways to play. Each way records the choice in the
// store ("ROOM_TYPE", "GAME_TYPE", "USER_LIMIT") before "GameScene" loads;
// the public tables first ask for an entry fee on the stake panel. The back
// key (every frame) returns to "MainLobby".
#include <string>

#include "platform/component.h"

namespace zv::ludo {

class LobiScript : public Component {
  ZV_COMPONENT(LobiScript)
 public:
  static constexpr const char* kMusicPlayer = "LobbyMusic";
  static constexpr const char* kMusicClip = "Sounds/Ludo/lobby";

  Node* name = nullptr;
  Node* coin = nullptr;
  Node* image = nullptr;
  Node* CreatePrivateTablePanel = nullptr;  // the stake panel
  Node* ErrorMsgPanel = nullptr;

  void fields(Fields& f) override;
  void awake() override;
  void start() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only
  void onDestroy() override;

  void one_on_one();     // two players: the stake panel
  void one_on_Four();    // four players: the stake panel
  void PlayWithFrnds();  // a private table
  void PracticeGame();   // against the computer
  void facebookAction();
  void rateUsAction();
  void Back();
  void HidePopUp();
  void GetUserID();  // the payout details

  void onChangeSoundSetting(bool on);

 private:
  void showStakePanel();
};

}  // namespace zv::ludo
