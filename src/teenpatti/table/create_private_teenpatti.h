#pragma once
// CreatePrivateTeenPatti: the create-table panel a private table's host sees.
// It shows the table code to share and a Start control that is usable while
// another player is at the table: from that player's game request (told apart
// from the host's by "PLAYER_ID", not by the name shown) until they leave.
#include <set>
#include <string>

#include "platform/component.h"

namespace zv::teenpatti {

class CreatePrivateTeenPatti : public Component {
  ZV_COMPONENT(CreatePrivateTeenPatti)
 public:
  Node* TableCode = nullptr;
  Node* title = nullptr;
  Node* startButton = nullptr;
  Node* QuitGamePanel = nullptr;  // the leave-table dialog
  std::string CurrentCode;

  void fields(Fields& f) override;
  void awake() override;
  void start() override;

  void onPrivateTableCode(const std::string& code);
  void onRecivedMassage(const std::string& sender, const std::string& msg);

  void StartGame();  // "START_GAME", then the panel closes
  void ShareCode();
  void Close();  // the leave-table dialog

 private:
  void refreshStart();
  std::set<std::string> guests_;  // other players whose game request arrived
};

}  // namespace zv::teenpatti
