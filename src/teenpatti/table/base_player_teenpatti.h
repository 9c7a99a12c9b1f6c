#pragma once
// BasePlayerTeenpatti: one chair of the Teen Patti table. It holds what the
// client knows of the player in the chair (id, name, avatar, coins, bet in the
// round, status, cards) and draws it: name, avatar, coin and bet texts, status
// badge, three card slots, the turn timer ring, win rays, the dealer marker,
// the connection indicator and the chips that fly between seat, pot and dealer.
//
// A seat learns everything from room messages naming its player, received
// through the hub while it is shown. The local seat (CurrentPlayerTeenpatti)
// and the opponents' (OpponentPlayerTeenpatti) differ only in the hooks.
//
// [SECTION] State      the player, the round, the turn timer
// [SECTION] Parts      screen parts bound by the layout
// [SECTION] Hooks      what the two kinds of seat do differently
// [SECTION] Drawing    status, cards, timer and chips
// [SECTION] Messages   the hub handlers
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/json_wire.h"

namespace zv::teenpatti {

class CardScript;
class TableMessage;

class BasePlayerTeenpatti : public Component {
  ZV_COMPONENT(BasePlayerTeenpatti)
 public:
  // The seat's constant names; the codes the server sends, and what each
  // shows, are ChangePlayerStatus's: 1 blind, 2 seen, 3 out of chips, 4 packed,
  // 5 left, 6 waiting, 7 timed out, 8 watching.
  static constexpr int BLIND = 1, SEEN = 2, PACK = 3, LEFT = 4, WAITING = 5, OUT_OF_COIN = 6,
                       TIME_OUT = 7, Stand_Up = 8;

  BasePlayerTeenpatti();
  ~BasePlayerTeenpatti() override;

  // ---- [SECTION] State
  std::string player_id;  // empty for a free chair
  int coin = 0;           // the player's coins at the table, as the client tracks them
  int Betcoin = 0;        // put into the current round
  std::string imageName;
  std::string username;
  int Status = BLIND;
  std::vector<std::string> CardValues;  // codes as text; empty before a deal
  int jokerIndex = -1;
  bool isTimerOn = false;
  float time = 0;          // turn time left, seconds
  bool SoundPlay = false;  // the clock sound is due
  float timerFill = 0;     // the ring's fill, 1 at the start of a turn
  Json userStatusData;     // the last record given to updateUserData
  Node* dealerCardPos = nullptr;
  Vec3 Total_pos{};  // the pot position, in world space

  // ---- [SECTION] Parts
  Node* player_name = nullptr;
  Node* player_coin = nullptr;        // bet text
  Node* player_coinHolder = nullptr;  // chip with a text child; copies fly to the pot
  Node* player_Image = nullptr;       // avatar
  Node* StartTimer = nullptr;         // turn timer ring
  Node* PlayerStatus = nullptr;       // last-action text
  Node* StatusImage = nullptr;        // status badge
  std::vector<CardScript*> cards;
  Node* Rays = nullptr;
  Node* DealSymbol = nullptr;
  Node* networkImage = nullptr;
  Node* totalCoin = nullptr;  // coins text
  std::string weakSignal = "Images_Teenpatti/weakSignal";
  std::string strongSignal = "Images_Teenpatti/strongSignal";
  std::string WaitSprite = "Images_Teenpatti/status/wait";
  std::string ChaalSprite = "Images_Teenpatti/status/chaal";
  std::string BlindSprite = "Images_Teenpatti/status/blind";
  std::string BootSprite = "Images_Teenpatti/status/boot";
  std::string SeenSprite = "Images_Teenpatti/status/seen";
  std::string PackSprite = "Images_Teenpatti/status/pack";

  void fields(Fields& f) override;
  void awake() override;
  void start() override;
  void onDisable() override;
  void fixedUpdate() override;
  bool idle() const override;  // no turn timer running, no rays turning

  // Fills the seat from a player record of "ROOM_INFO" (each step on its own).
  void updateUserData(const Json& playerData1);
  // The word a status code shows as ("PACKED"), "" for a code outside 1 to 8.
  static const char* statusWord(int code);
  // Blind or seen: the seat plays the current round.
  bool inRound() const;
  // Cards were dealt to the seat this round (known or not).
  bool dealt() const;
  // The seat's chips, as the server gave them: kept and shown.
  void showCoins(int coins);
  // The last-action label: an action as sent, a status code as its word.
  void showLastAction(const std::string& action);
  // The thank-you line for a tip by the named player (or "A player").
  static std::string tipLine(const std::string& name);
  // Whether a seat of the table holds this player id.
  static bool isSeated(const std::string& id);
  bool isLocalPlayer(const std::string& id) const;
  std::string localPlayerId() const;

  // ---- [SECTION] Hooks (the base versions do nothing)
  virtual void onTotalGameUser(int user) { (void)user; }
  virtual void ShowSeeBtn() {}
  virtual void AddWinnerAmount() {}
  virtual void myTrun(int amount) { (void)amount; }
  virtual void ShowAnimation(int amount) { (void)amount; }
  virtual void SeeCard() {}
  virtual void StatusMsg(const std::string& msg) { (void)msg; }
  virtual void hideSeeButton() {}
  virtual void UserInactive(const std::string& msg) { (void)msg; }
  virtual void UserActive(const std::string& msg) { (void)msg; }
  virtual void UserLeft() {}
  virtual void ShowjoinBtn() {}
  virtual void HidejoinBtn() {}
  virtual void GetLiveRoomInfo() {}
  virtual void ResetGame() {}
  virtual void UpdateCoin(int TotalBetAmt) { (void)TotalBetAmt; }
  virtual void DeductBootAmt(int TotalBetAmt) { (void)TotalBetAmt; }
  virtual void UpdateRoomInfo(int TotalCoin) { (void)TotalCoin; }
  // Whether this is the local player's seat.
  virtual bool localSeat() const { return false; }

  // ---- [SECTION] Drawing
  void ChangePlayerStatus();
  void ShowUserCard();
  void showFoldCard();
  void HideCards();
  void CardSizeIncrease();
  // The ring's picture for a fill (the art draws it in fortieths).
  static constexpr int kTimerSteps = 40;
  static std::string timerPicture(float fill);
  void timerStart();
  void StopTimer();
  void SendCoin(int amount);
  void SendTip();
  void WinnerAnimationStrip(int amount);
  void CollectBootAmt(const TableMessage& m);
  void updatePlayerStatus(const std::string& update);
  // The coins text, and setting it.
  std::string coinsText() const;
  void setCoinsText(const std::string& text);
  void setBetText(const std::string& text);
  // Card slot i (bound, or looked up as "card_i" under the seat), or null.
  Node* cardSlot(int i) const;

  // ---- [SECTION] Messages
  void onRecivedMassage(const std::string& sender, const std::string& msg);
  void onPlayerConnection(const std::string& playerID, bool connection);
  void onTotalGameUserEvent(int user) { onTotalGameUser(user); }
  void onCollectBootAmount(int amount) { (void)amount; }
  void onServerSyncronization(int pl) { (void)pl; }

 protected:
  // Sets the message line (shared by the table).
  static void setLine(const TableMessage& m);
  void readCardsInto(const TableMessage& m);
  // The incoming codes, keeping the codes this seat knows where they come as "-1".
  std::vector<std::string> keepKnown(std::vector<std::string> incoming) const;
  // The seat's player's name for a line: the seat's, else the message's.
  std::string shownName(const TableMessage& m) const;

 private:
  void handle(const TableMessage& m);
  void onRoomInfo(const TableMessage& m);
  void onCardsInfo(const TableMessage& m);
  void onRoomBetting(const TableMessage& m);
  void onPlayerResponded(const TableMessage& m);
  void onSideShowCardShow(const TableMessage& m);
  void onWinner(const TableMessage& m);
  Routine dealAnimation();
  Routine raysOff();
  Routine redrawAfter(double seconds);
  Routine backsAfter(double seconds);
  void clockPoll();
  void drawRing();
  // Flying copies (cards, chips) still on screen, by number; removed when
  // they land, and all at once if the seat is hidden.
  struct Flying {
    std::uint64_t id;
    Node* node;
  };
  std::vector<Flying> flying_;
  std::uint64_t nextFlying_ = 0;
  std::uint64_t fly(Node& copy);
  void land(std::uint64_t id);
  std::uint64_t chipCopy(Vec3 worldAt, const std::string& label, Node*& out);
};

}  // namespace zv::teenpatti
