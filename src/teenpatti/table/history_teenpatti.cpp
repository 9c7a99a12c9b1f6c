/*
 * Fills the history panel on two levels: the rounds of the current table, then the players of one
 * chosen round. On both levels a request goes to the account backend, readable() judges the reply,
 * and lines are cloned from a template into Container. A choice travels through the hub:
 * HistoryGame raises the game-detail event with the table and round stored in it, and
 * HistoryTeenPatti, listening since awake(), requests that round. isDetail remembers which level
 * was last shown, and backToGame() goes by it.
 */
#include "teenpatti/table/history_teenpatti.h"

#include "account/backend_request.h"
#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "platform/json_wire.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/teenpatti_room_client.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;

namespace {
void show(Node* n, bool on) {
  if (n) n->setActive(on);
}
std::string cardPicture(const std::string& code) {
  return code == "-1" ? "Images_Teenpatti/cards/cradFold_s" : "Images_Teenpatti/cards/" + code;
}
}  // namespace

void HistoryTeenPatti::fields(Fields& f) {
  f.field("CardRow", CardRow);
  f.field("SpaceRow", SpaceRow);
  f.field("roundHeader", roundHeader);
  f.field("header", header);
  f.field("Container", Container);
  f.field("isDetail", isDetail);
}

void HistoryTeenPatti::awake() {
  listen<&HistoryTeenPatti::onGameDetail>(GameDelegateTeenPatti::onGameDetail);
}

void HistoryTeenPatti::start() {
  show(CardRow, false);
  show(SpaceRow, false);
}

void HistoryTeenPatti::onEnable() {
  // The first showing hides both headings (start runs after this).
  show(roundHeader, false);
  show(header, false);
  roundList();
}

int HistoryTeenPatti::lines() const {
  int n = 0;
  if (Container)
    for (auto& c : Container->children()) n += !c->destroyed();
  return n;
}

void HistoryTeenPatti::clear() {
  if (!Container) return;
  for (auto& c : Container->children()) c->destroy();
}

Node& HistoryTeenPatti::addLine(Node& sample, int index, bool grid) {
  Node& line = scene().clone(sample, *Container);
  if (grid)
    line.setPosition({(float(index % kColumns) - float(kColumns - 1) / 2) * kEntryWidth,
                      -float(index / kColumns) * kEntryHeight, 0});
  else
    line.setPosition({0, -float(index) * kRowHeight, 0});
  // start() hides the templates, so each copy is switched on here.
  line.setActive(true);
  return line;
}

// Returns true only for a reply whose rows may be built. The caller changes the headings and
// isDetail only after that, so a failure leaves both as they were.
bool HistoryTeenPatti::readable(const account::BackendReply& r, const char* what) {
  if (r.kind == account::BackendReply::Kind::Transport) {
    log().warn(typeName(), std::string(what) + " failed: " + r.error);
    return false;
  }
  log().info(typeName(), std::string(what) + " reply: " + r.body.dump());
  // Tested before ok(), so a reply that is not JSON ends here without a toast.
  if (r.kind == account::BackendReply::Kind::NotJson) return false;
  if (!r.ok()) {
    GameControllerTeenPatti::showToast(engine(), r.message);
    return false;
  }
  return true;
}

void HistoryTeenPatti::roundList() {
  clear();
  // The id is copied into the callback, so the entries carry the table that was asked about even
  // if roomID changes before the reply.
  const std::string table = TeenPattiRoomClient::roomID;
  account::postRequest(*this, engine().settings().accountUrl, "GAME_HISTORY_TEEN_PATTI",
                       {{"table_id", table}},
                       [this, table](const account::BackendReply& r) { onRounds(table, r); });
}

void HistoryTeenPatti::onRounds(const std::string& table, const account::BackendReply& r) {
  if (!readable(r, "round list")) return;
  // If the way back from a round fails, this line is not reached: isDetail stays true, and the
  // next backToGame() asks for the list again instead of closing the panel.
  isDetail = false;
  show(header, false);
  show(roundHeader, true);
  guarded("round list", [&] {
    if (!SpaceRow || !Container) throw WireError("the round list is not bound");
    for (std::size_t i = 0; i < r.rows(); ++i) {
      // Read before the line is made, so a row without a readable number leaves no blank entry
      // behind.
      const std::string round = r.row(i).text("game_number");
      Node& line = addLine(*SpaceRow, int(i), true);
      auto* entry = line.getComponent<HistoryGame>();
      if (!entry) throw WireError("a round entry has no HistoryGame");
      entry->tableID = table;
      entry->round = round;
      if (entry->gameID) entry->gameID->setText("Round-" + round);
    }
  });
}

void HistoryTeenPatti::onGameDetail(const std::string& tableID, const std::string& round) {
  clear();
  account::postRequest(*this, engine().settings().accountUrl, "GAME_HISTORY_TEEN_PATTI_DETAIL",
                       {{"user_id", prefs().getString(app::PlayerDetails::PLAYER_ID)},
                        {"table_id", tableID},
                        {"round", round}},
                       [this](const account::BackendReply& r) { onDetail(r); });
}

void HistoryTeenPatti::onDetail(const account::BackendReply& r) {
  if (!readable(r, "round detail")) return;
  isDetail = true;
  show(roundHeader, false);
  show(header, true);
  guarded("round detail", [&] {
    if (!CardRow || !Container) throw WireError("the round detail is not bound");
    // Element 0 is the round's own line, not a player.
    for (std::size_t i = 1; i < r.rows(); ++i) {
      const WireReader p = r.row(i);
      // The cards are the text of an array, read before the line is made.
      const auto codes = readCards(Json::parse(p.text("card"), nullptr, false));
      const std::string name = p.text("username"), coin = p.text("coin");
      // Rows start at 1 here but lines at 0, so the first player, row 1, takes the top line.
      Node& line = addLine(*CardRow, int(i - 1), false);
      auto* row = line.getComponent<HistoryRowTeenPatti>();
      if (!row) throw WireError("a player line has no HistoryRowTeenPatti");
      row->show(name, coin, codes);
    }
  });
}

// Goes back one level at a time: from a round's detail to a freshly requested list, and from the
// list out of the panel.
void HistoryTeenPatti::backToGame() {
  if (isDetail)
    roundList();
  else
    node().setActive(false);
}

void HistoryTeenPatti::closeAction() {
  node().setActive(false);
}

// ---- lines -------------------------------------------------------------------------------

void HistoryGame::fields(Fields& f) {
  f.field("gameID", gameID);
  f.field("tableID", tableID);
  f.field("round", round);
}

void HistoryGame::openGameID() {
  GameDelegateTeenPatti::gameDetail(tableID, round);
}

void HistoryRowTeenPatti::fields(Fields& f) {
  f.field("playerName", playerName);
  f.field("playerCoin", playerCoin);
  f.field("winImage", winImage);
  f.field("cards", cards);
}

void HistoryRowTeenPatti::show(const std::string& name, const std::string& coin,
                               const std::vector<std::string>& codes) {
  if (playerName) playerName->setText(name);
  if (playerCoin) playerCoin->setText(coin);
  if (winImage) winImage->setActive(false);
  // Stops at the shorter of the two lists: card nodes without a code keep the picture they have,
  // and surplus codes are ignored.
  for (std::size_t i = 0; i < cards.size() && i < codes.size(); ++i)
    if (cards[i]) cards[i]->img().picture = cardPicture(codes[i]);
}

}  // namespace zv::teenpatti
