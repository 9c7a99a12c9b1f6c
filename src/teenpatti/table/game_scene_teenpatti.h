#pragma once
// GameSceneTeenpatti: the Teen Patti table screen as a whole. It seats
// opponents around the local chair when the room information arrives, keeps
// the table's message line on screen, shows the variation and the player's
// profit or loss, answers the server's variation question, opens the side-show
// popup, prepares the private-table panels, and after every room message asks
// the account backend whether games still run: when the operator has stopped
// them it leaves the table for the main lobby.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/http.h"
#include "platform/json_wire.h"

namespace zv::teenpatti {

class CurrentPlayerTeenpatti;
class OpponentPlayerTeenpatti;
class SideShowPopUp;
class TableMessage;

class GameSceneTeenpatti : public Component {
  ZV_COMPONENT(GameSceneTeenpatti)
 public:
  Node* MessageText = nullptr;
  Node* maintenancePanel = nullptr;
  Node* MaintenanceText = nullptr;
  SideShowPopUp* sideShowPopUp = nullptr;  // "SideShowPopUp"
  std::vector<OpponentPlayerTeenpatti*> OpponentPlayers;
  Node* RoomDetail = nullptr;
  Node* CreateTablePanel = nullptr;
  Node* JoinTablePanel = nullptr;
  Node* QuitGamePanel = nullptr;
  Node* Closepanel = nullptr;  // full-screen catcher behind the menu
  Node* GameMenu = nullptr;
  Node* WaitingPanel = nullptr;
  Node* RoomStrip = nullptr;
  Node* leftPanel = nullptr;
  Node* gameTypeText = nullptr;
  Node* infoPanel = nullptr;
  CurrentPlayerTeenpatti* currentPlayer = nullptr;
  Node* addCoinPanel = nullptr;
  Node* historyPanel = nullptr;
  Node* profitText = nullptr;
  Node* joker = nullptr;
  Vec3 initPosProfitText{};

  void fields(Fields& f) override;
  void awake() override;
  void start() override;
  void onEnable() override;
  void fixedUpdate() override;
  // The room line and message follow state that hand-off work changes; the
  // rest answers the back key.
  bool idle() const override { return true; }

  // The opponent seat number of a chair: how far it is from the local chair,
  // counted upward modulo six (1 to 5; 0 is the local chair itself).
  static int seatNumber(int tablePos, int myPosition);
  // Variation name of a "GAME_VARIATION" value, "" for other values.
  static const char* variationName(int value);

  // Controls.
  void showAddCoinPanel();
  void showHistory();
  void Info();
  void Left();
  void CloseButtonAction();
  void showMyProfit();
  void Invite();

  // Hub handler.
  void onRecivedMassage(const std::string& sender, const std::string& msg);

  // Starts one games-running check (a check already waiting for its reply
  // makes one more start when it ends instead).
  void checkGamesRunning();
  bool leaving() const { return leaving_; }

 private:
  void handle(const TableMessage& m);
  void onRoomInfo(const TableMessage& m);
  void seatPlayer(const Json& record, int tablePos);
  void onGamesRunning(const HttpResponse& r);
  void leaveForStop(const std::string& reason);
  void reportUnknownPlayer(const TableMessage& m);
  Routine profitRoutine(bool rising);
  std::string localId() const;
  OpponentPlayerTeenpatti* opponentSeat(int number) const;

  bool checking_ = false;    // a check waits for its reply
  bool checkAgain_ = false;  // a message arrived meanwhile
  bool leaving_ = false;     // games were stopped: the table is being left
  RoutineId profit_ = 0;
};

}  // namespace zv::teenpatti
