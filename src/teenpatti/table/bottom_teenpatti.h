#pragma once
// BottomTeenpatti: the betting panel of the local player's turn. It works out
// the two amounts on offer from the stake the server announces, the blind or
// seen state of the local and the previous player, the table's chaal limit and
// the boot; checks the chosen amount against the coins on the local seat; and
// sends the choice as "BET_ACCEPTANCE". It opens on the local turn
// ("ROOM_BETTING") and closes when the server confirms ("PLAYER_RESPONDED").
//
// The pot limit and the four-blind-turn limit are the server's: the client only
// shows them.
#include <cstdint>
#include <string>

#include "platform/component.h"

namespace zv::teenpatti {

class CurrentPlayerTeenpatti;
class TableMessage;

class BottomTeenpatti : public Component {
  ZV_COMPONENT(BottomTeenpatti)
 public:
  Node* Panel = nullptr;     // the bet controls, shown only on the local turn
  Node* SideShow = nullptr;  // side-show control
  int stakeAmount = 0;
  int currentAmount = 0;  // a normal chaal
  int minimumBet = 0;
  int maximumBet = 0;
  int MyStatus = 1;
  int PreviousPlayerStatus = 1;
  std::string previousPlayerId;
  int TOTAL_ACTIVE_PLAYERS = 0;
  CurrentPlayerTeenpatti* currentPlayer = nullptr;  // its coins text is the balance checked
  Node* minimumBettext = nullptr;
  Node* maximumBettext = nullptr;
  Node* minimumBetTitle = nullptr;
  Node* maximumBetTitle = nullptr;
  Node* showTitle = nullptr;
  Node* PackBtn = nullptr;
  Node* ShowBtn = nullptr;
  Node* minimumBetBtn = nullptr;
  Node* maximumBetBtn = nullptr;
  Node* addCoinButton = nullptr;  // pulses while coins run short
  bool animationPlay = false;

  void fields(Fields& f) override;
  void awake() override;
  void start() override;

  // Works out the offered amounts (run whenever the stake or a status changes).
  void updateBetSystem();
  // Whether the local seat's coins cover BetAmount.
  bool coinValidation();
  void stopAddButton();

  // Controls.
  void minimumChal();
  void maximumChal();
  void ChalAction();
  void ShowAction();
  void PackAction();
  void plusAction() {}
  void MinusAction() {}

  // Hub handlers.
  void onRecivedMassage(const std::string& sender, const std::string& msg);
  void onShowControlPanel(int amount) { (void)amount; }
  void onHideControlPanel();
  void onEnableSideShow();
  void onGetRoomInfo();

 private:
  void handle(const TableMessage& m);
  void showButtonRule();
  void seenButtonRule();
  void setTitles(const char* title);
  CurrentPlayerTeenpatti* local();
  std::int32_t localCoins();
  // The chaal limit for the local player's state: half the limit while blind.
  std::int32_t blindLimit() const;
  void sendChaal();
  Routine pulse();
};

}  // namespace zv::teenpatti
