// LudoManager, online half: the room server's messages applied to the seats
// and panels. The server is authoritative; the client only shows what it says.
#include <map>

#include "app/player_details.h"
#include "ludo/match/ludo_controller.h"
#include "ludo/match/ludo_manager.h"
#include "ludo/match/ludo_outbox.h"
#include "ludo/match/match_panels.h"
#include "platform/engine.h"
#include "platform/json_wire.h"
#include "wire/ludo/ludo_tags.h"

namespace zv::ludo {

namespace {

using wire::ludo::knownEmoji;
using wire::ludo::LudoTags;

// Bounds of what a message may carry. A turn collects a handful of die values
// and a table seats four; anything far larger is not a Ludo message.
constexpr std::size_t kMaxDieValues = 16;
constexpr std::size_t kMaxRoomEntries = 16;

int tokenNumber(const WireReader& m, const std::string& key) {
  const int v = m.integer(key);
  if (v < 1 || v > 4)
    throw WireError("\"" + key + "\" is not a token number: " + std::to_string(v));
  return v;
}

int boardPosition(const WireReader& m, const std::string& key) {
  const int v = m.integer(key);
  if (v < GotiScript::INITIATE || v > GotiScript::LIMIT)
    throw WireError("\"" + key + "\" is not a board position: " + std::to_string(v));
  return v;
}

const Json& boundedArray(const WireReader& m, const std::string& key, std::size_t limit) {
  const Json& a = m.at(key);
  if (!a.is_array()) throw WireError("\"" + key + "\" is not an array");
  if (a.size() > limit)
    throw WireError("\"" + key + "\" has " + std::to_string(a.size()) + " entries");
  return a;
}

}  // namespace

std::string LudoManager::localId() const {
  return prefs().getString(app::PlayerDetails::ConnectionId);
}

void LudoManager::onReceivedServerMessage(const std::string&, const std::string& text) {
  using Handler = void (LudoManager::*)(const WireReader&);
  static const std::map<std::string, Handler> handlers = {
      {LudoTags::ROOM_INFO, &LudoManager::onRoomInfo},
      {LudoTags::TURN, &LudoManager::onTurn},
      {LudoTags::DICE_ROLL, &LudoManager::onDiceRoll},
      {LudoTags::DICE_ROLL_DONE, &LudoManager::onServerDiceRollDone},
      {LudoTags::TOTAL_DICE, &LudoManager::onTotalDice},
      {LudoTags::READY_GOTI, &LudoManager::onReadyGoti},
      {LudoTags::MOVE_GOTI, &LudoManager::onMoveGoti},
      {LudoTags::GOTI_WIN, &LudoManager::onServerGotiWin},
      {LudoTags::MESSAGE, &LudoManager::onChatLine},
      {LudoTags::SMILEY, &LudoManager::onSmiley},
      {LudoTags::TIMER, &LudoManager::onTimer},
      {LudoTags::STOP_TIMER, &LudoManager::onStopTimer},
      {LudoTags::START_DEAL, &LudoManager::onStartDeal},
      {LudoTags::ROOM_PRICE, &LudoManager::onRoomPrice},
      {LudoTags::WINNER_PLAYER, &LudoManager::onWinnerPlayer},
      {LudoTags::LOSS_GAME, &LudoManager::onLossGame},
      {LudoTags::REMOVE_PLAYER, &LudoManager::onRemovePlayer},
      {LudoTags::LEAVE_TABLE, &LudoManager::onLeaveTable},
  };
  guarded("onReceivedServerMessage", [&] {
    WireReader m(text);
    if (!m.ok()) throw WireError("not a JSON object");
    auto it = handlers.find(m.text(LudoTags::TAG));
    if (it != handlers.end()) (this->*(it->second))(m);
  });
}

// Seats are found by colour, so a seat is filled once colour selection has
// coloured the seats; an entry with a colour no seat has (or none yet) fills
// nothing.
void LudoManager::onRoomInfo(const WireReader& m) {
  const Json& data = boundedArray(m, "ROOM_DATA", kMaxRoomEntries);
  for (const Json& entry : data) {
    const WireReader e = WireReader::of(entry);
    const int color = e.integer("COLOR");  // a bad colour ends the message here
    BasePlayer* seat = color >= 1 && color <= 4 ? getPlayerByColor(color) : nullptr;
    if (!seat) continue;
    guarded("ROOM_INFO entry", [&] {
      std::string picture = e.textOr("PIC", "");
      if (picture.empty()) picture = "1";
      const std::string name = UppercaseFirst(e.textOr("DISPLAY_NAME", ""));
      const std::string id = e.text("PLAYER_ID");
      LudoDelegate::usedColor(name, color);
      seat->setPlayer(name, id, false, picture);
    });
  }
}

void LudoManager::onTurn(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  sendTurn(getPlayerByID(id));
  LudoDelegate::changeTurn(id);
}

void LudoManager::onDiceRoll(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  const int value = m.integer("VALUE");
  if (BasePlayer* seat = getPlayerByID(id)) seat->playerTurn(value, id == localId());
}

// The local spin has been shown already; another player's is played here.
void LudoManager::onServerDiceRollDone(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  const int value = m.integer("VALUE");
  BasePlayer* seat = getPlayerByID(id);
  if (!seat) return;
  if (id != localId()) seat->startDiceAnimation(value);
  seat->addNumberInTurn(value);
}

void LudoManager::onTotalDice(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  const Json& values = boundedArray(m, "VALUE", kMaxDieValues);
  BasePlayer* seat = getPlayerByID(id);
  if (!seat) return;
  TurnValues copy;
  for (const Json& v : values) copy.push_back(WireReader::asText(v));
  seat->setNewTurnValue(copy);
}

void LudoManager::onReadyGoti(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  const int index = tokenNumber(m, "INDEX");
  const Json& steps = boundedArray(m, "STEPS", kMaxDieValues);
  TurnValues values;
  for (const Json& s : steps) {
    const std::string t = WireReader::asText(s);
    if (!parseInt32(t)) throw WireError("\"STEPS\" holds a value that is not an integer: " + t);
    values.push_back(t);
  }
  if (BasePlayer* seat = getPlayerByID(id)) seat->readyGoti(index, values);
}

void LudoManager::onMoveGoti(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  const int index = tokenNumber(m, "INDEX");
  const int from = m.integer("LAST_POSITION");
  const int to = boardPosition(m, "TO_POSITION");
  if (BasePlayer* seat = getPlayerByID(id)) seat->MoveGoti(index, from, to);
}

void LudoManager::onServerGotiWin(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  const int index = tokenNumber(m, "INDEX");
  BasePlayer* seat = getPlayerByID(id);
  if (!seat) return;
  flashWinAnimation();
  seat->WinGoti(index);
  LudoDelegate::playClapSound();
}

void LudoManager::onChatLine(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  const std::string line = m.text("VALUE");
  if (BasePlayer* seat = getPlayerByID(id)) seat->showMessage(line);
}

// The name is a picture name: only the emoji pictures there are may be shown.
void LudoManager::onSmiley(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  const std::string name = m.text("VALUE");
  if (!knownEmoji(name)) throw WireError("not an emoji: \"" + name + "\"");
  if (BasePlayer* seat = getPlayerByID(id)) seat->showSmiley(name);
}

void LudoManager::onTimer(const WireReader& m) {
  const int seconds = m.integer("VALUE");
  // The countdown goes down once a second from here: it must start at or above zero.
  if (seconds < 0)
    throw WireError("\"VALUE\" is not a count of seconds: " + std::to_string(seconds));
  if (!timerPanel) return;
  if (auto* t = timerPanel->getComponent<TimerScript>())
    t->startTimer(seconds);
  else
    timerPanel->setActive(true);
}

void LudoManager::onStopTimer(const WireReader&) {
  if (timerPanel) timerPanel->setActive(false);
}

void LudoManager::onStartDeal(const WireReader&) {
  LudoDelegate::gamePlay();
  LudoController::isGameStart = true;
}

// The room refused the seat for the price: its account's balance is what
// counts, not the stored copy, which may be stale (spent elsewhere), so the
// panel shows whatever the stored "coin" says.
void LudoManager::onRoomPrice(const WireReader& m) {
  if (m.text("PLAYER_ID") != localId()) return;
  const int fee = m.integer("VALUE");
  const std::string stored = prefs().getString(app::PlayerDetails::PLAYER_COIN);
  if (auto coin = parseInt32(stored); !coin || *coin >= fee)
    log().info("LudoManager", "seat refused for its price of " + std::to_string(fee) +
                                  " although the stored balance is \"" + stored + "\"");
  if (CoinValidationPanel) CoinValidationPanel->setActive(true);
}

// The result ends the match on this screen: the dice go still and the
// highlights off, so nothing behind the panel can be played.
void LudoManager::onWinnerPlayer(const WireReader& m) {
  const std::string name = m.text("PLAYER");
  const std::string id = m.text("PLAYER_ID");
  if (!id.empty() && id == localId()) {
    if (winnerPanel) {
      winnerPanel->setActive(true);
      if (auto* w = winnerPanel->getComponent<WinnerClass>()) w->showWinner(name, true);
    }
    if (winAnimation) winAnimation->setActive(true);
    LudoDelegate::playClapSound();
  } else if (lossPanel) {
    lossPanel->setActive(true);
  }
  endMatch();
}

void LudoManager::onLossGame(const WireReader& m) {
  const std::string id = m.text("VALUE");
  if (id.empty() || id != localId()) return;
  if (lossPanel) lossPanel->setActive(true);
  endMatch();
}

// Leaving the table leaves the room connection too, as backing out does.
void LudoManager::onRemovePlayer(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  if (id.empty() || id != localId() || LudoController::isGameStart) return;
  LudoOutbox::Disconnect();
  engine().loadScene("LobiScene");
}

void LudoManager::onLeaveTable(const WireReader& m) {
  const std::string id = m.text("PLAYER");
  if (id.empty() || id != localId()) return;
  LudoOutbox::Disconnect();
  engine().loadScene("LobiScene");
}

}  // namespace zv::ludo
