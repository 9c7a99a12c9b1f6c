#pragma once
// The table's round history: HistoryTeenPatti lists the rounds played at the
// current table ("GAME_HISTORY_TEEN_PATTI") and, for a chosen round, each
// player's name, coins and three cards ("GAME_HISTORY_TEEN_PATTI_DETAIL"),
// from the rounds the server recorded. A round entry is a HistoryGame, a
// player line a HistoryRowTeenPatti, both made from the panel's templates.
//
// Opening the panel starts at the round list; every request replaces the
// whole list (it is emptied as the request goes). A refusal shows the
// backend's message as a toast; a transport error or an unreadable reply
// leaves the list empty. Building stops at the first line that cannot be
// read; the lines before it stay.
#include <string>

#include <vector>

#include "platform/component.h"

namespace zv::account {
struct BackendReply;
}

namespace zv::teenpatti {

class HistoryTeenPatti : public Component {
  ZV_COMPONENT(HistoryTeenPatti)
 public:
  static constexpr int kColumns = 3;         // round entries per line
  static constexpr float kEntryWidth = 170;  // design pixels
  static constexpr float kEntryHeight = 70;
  static constexpr float kRowHeight = 96;

  Node* CardRow = nullptr;   // template of a player line
  Node* SpaceRow = nullptr;  // template of a round entry
  Node* roundHeader = nullptr;
  Node* header = nullptr;
  Node* Container = nullptr;
  bool isDetail = false;

  void fields(Fields& f) override;
  void awake() override;
  void start() override;
  void onEnable() override;

  void roundList();
  void onGameDetail(const std::string& tableID, const std::string& round);
  void backToGame();
  void closeAction();

  // Lines in the list now.
  int lines() const;

 private:
  void clear();
  Node& addLine(Node& sample, int index, bool grid);
  bool readable(const account::BackendReply& r, const char* what);
  void onRounds(const std::string& table, const account::BackendReply& r);
  void onDetail(const account::BackendReply& r);
};

// A round entry: its control raises the hub's game-detail event.
class HistoryGame : public Component {
  ZV_COMPONENT(HistoryGame)
 public:
  Node* gameID = nullptr;  // the text shown
  std::string tableID;
  std::string round;
  void fields(Fields& f) override;
  void openGameID();
};

// A player line of a round's detail.
class HistoryRowTeenPatti : public Component {
  ZV_COMPONENT(HistoryRowTeenPatti)
 public:
  Node* playerName = nullptr;
  Node* playerCoin = nullptr;
  Node* winImage = nullptr;
  std::vector<Node*> cards;
  void fields(Fields& f) override;
  // Shows the line; codes are card codes ("-1" shows a card's back).
  void show(const std::string& name, const std::string& coin,
            const std::vector<std::string>& codes);
};

}  // namespace zv::teenpatti
