#pragma once
// CurrentPlayerTeenpatti: the local player's seat ("CurrentPlayerDetails"),
// with the See, Join and Tip controls. Its cards are the only ones shown face
// up when seen; it sends the local player's card, tip and join requests.
#include "teenpatti/table/base_player_teenpatti.h"

namespace zv::teenpatti {

class CurrentPlayerTeenpatti : public BasePlayerTeenpatti {
  ZV_COMPONENT(CurrentPlayerTeenpatti)
 public:
  Node* statusMsg = nullptr;         // status message text
  Node* SeeBtn = nullptr;            // See control
  Node* JoinBtn = nullptr;           // Join control, shown while watching
  Node* connectingScreen = nullptr;  // connecting overlay, hidden at start

  void fields(Fields& f) override;
  void start() override;
  bool localSeat() const override { return true; }

  // Controls.
  void SeeBtnAction();  // "CARD_SHOW_REQUEST"
  void joinGame();      // "GAME_REQUEST"
  void TipAction();     // tips the dealer, paying at once
  void sendIn_Hand();   // "MY_CARD" with the seat's cards

  // Hooks.
  void onTotalGameUser(int user) override;
  void ShowSeeBtn() override;
  void myTrun(int amount) override;
  void SeeCard() override;
  void StatusMsg(const std::string& msg) override;
  void hideSeeButton() override;
  void UserInactive(const std::string& msg) override;
  void UserActive(const std::string& msg) override;
  void UserLeft() override;
  void ShowjoinBtn() override;
  void HidejoinBtn() override;
  void ResetGame() override;
  void UpdateCoin(int TotalBetAmt) override;
};

}  // namespace zv::teenpatti
