// LudoLogic, table half: seats and colours, the stakes, leaving, chat and
// the end of a match. The turn flow is in ludo_turns.cpp.
#include "server/ludo/ludo_logic.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>

#include "server/ludo/ludo_wire.h"
#include "server/store.h"

namespace zv::server::ludo {

namespace rl = zv::ludo::rules;

namespace {

std::optional<std::int64_t> integerProperty(const room::Properties& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end()) return std::nullopt;
  std::int64_t v = 0;
  const std::string& t = it->second;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// The account a room user name stands for: the room server lets a player in
// under the account's id in decimal or its user name.
std::optional<Account> accountOf(Store& store, const std::string& user) {
  std::int64_t id = 0;
  auto r = std::from_chars(user.data(), user.data() + user.size(), id);
  if (!user.empty() && r.ec == std::errc() && r.ptr == user.data() + user.size() &&
      std::to_string(id) == user)
    if (auto a = store.accountById(id)) return a;
  return store.accountByUsername(user);
}

// A name or picture a player announces, kept short (used only without a store).
std::string capped(const std::optional<std::string>& s, std::size_t limit = 64) {
  if (!s) return "";
  std::string out;
  for (char c : *s)
    if (static_cast<unsigned char>(c) >= 0x20 && out.size() < limit) out.push_back(c);
  return out;
}

std::vector<RoomInfoEntry> roomData(const auto& players) {
  std::vector<RoomInfoEntry> out;
  for (const auto& p : players) out.push_back({p.color, p.name, p.picture, p.id});
  return out;
}

}  // namespace

std::optional<LudoTable> ludoTable(const room::Properties& p) {
  auto fee = integerProperty(p, "ENTRY_FEE");
  auto seats = integerProperty(p, "USER_LIMIT");
  if (!fee || *fee < 0 || *fee > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  if (!seats || *seats < 2 || *seats > 4) return std::nullopt;
  LudoTable t;
  t.fee = static_cast<std::int32_t>(*fee);
  t.seats = static_cast<int>(*seats);
  auto tokens = integerProperty(p, "GOTI_LIMIT");
  t.tokens = tokens && *tokens >= 1 && *tokens <= rl::kMaxTokens ? static_cast<int>(*tokens) : 4;
  t.privateTable = integerProperty(p, "ROOM_TYPE") == 2;
  return t;
}

std::unique_ptr<room::RoomLogic> makeLudoLogic(const room::Properties& p, LudoOptions o) {
  auto t = ludoTable(p);
  if (!t) return nullptr;
  return std::make_unique<LudoLogic>(*t, std::move(o));
}

// ---- lifetime and dispatch ------------------------------------------------------------

LudoLogic::LudoLogic(LudoTable table, LudoOptions options)
    : table_(table), options_(std::move(options)) {
  if (!options_.random) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    options_.random = [](std::uint32_t n) { return randombytes_uniform(n); };
  }
}

// The room's timers are gone before its logic; a match still open (or
// being dealt) gives its fees back. The release runs after the hold on the
// same wallet queue.
LudoLogic::~LudoLogic() {
  for (const std::string* key : {&hold_, &dealing_}) {
    if (key->empty()) continue;
    log("match " + std::to_string(match_) + " stopped with the room; its fees go back");
    releaseHold(*key);
  }
}

bool LudoLogic::staked() const {
  return options_.wallet && room_ && room_->store() && room_->poster();
}

void LudoLogic::releaseHold(const std::string& key) {
  if (!walletQueue_) return;
  auto log = options_.log;
  walletQueue_->run([key, log](wallet::Wallet& w) {
    auto r = w.release("release:" + key, key);
    if (!r.ok() && r.outcome != wallet::Outcome::NotOpen) {
      const std::string line = "cannot release hold " + key + ": " + outcomeName(r.outcome);
      if (log)
        log(line);
      else
        std::cerr << "zenvora-server: " << line << "\n";
    }
  });
}

void LudoLogic::log(const std::string& line) {
  const std::string full = (roomId_ ? "ludo room " + std::to_string(roomId_) + ": " : "") + line;
  if (options_.log)
    options_.log(full);
  else
    std::cerr << "zenvora-server: " << full << "\n";
}

// A refusal changes nothing; a flood of them is logged sparingly.
void LudoLogic::refuse(const std::string& user, const std::string& why) {
  ++refusals_;
  if (refusals_ <= 100 || refusals_ % 1000 == 0)
    log("refused from " + user + ": " + why + " (" + std::to_string(refusals_) + " refused)");
}

std::string LudoLogic::tableName() const {
  return "ludo room " + std::to_string(roomId_);
}

void LudoLogic::bind(room::RoomContext& room) {
  room_ = &room;
  roomId_ = room.roomId();
}

void LudoLogic::memberJoined(room::RoomContext& room, const std::string& user) {
  bind(room);
  if (!isMember(user)) members_.push_back(user);
}

void LudoLogic::memberPaused(room::RoomContext& room, const std::string& user) {
  bind(room);
  if (Player* p = find(user)) p->paused = true;
}

// A player back within the recovery allowance gets every message it missed
// from the room server; the countdown it shows is brought up to date.
void LudoLogic::memberResumed(room::RoomContext& room, const std::string& user) {
  bind(room);
  if (Player* p = find(user)) {
    p->paused = false;
    if (await_ != Await::Nothing) room_->sendTo(user, out::timer(secondsLeft()));
  }
}

void LudoLogic::memberLeft(room::RoomContext& room, const std::string& user) {
  bind(room);
  std::erase(members_, user);
  std::erase_if(queue_, [&](const Hello& h) { return h.user == user; });
  auto it = at(user);
  if (it == players_.end()) return;
  if (phase_ == Phase::Playing) {
    if (!it->playing) return;
    log(user + " left the match");
    toTable(out::leaveTable(user));
    playerOut(*it, "left");
    return;
  }
  players_.erase(it);
  tableChanged();
}

void LudoLogic::chatReceived(room::RoomContext& room, const std::string& sender,
                             const std::string& message) {
  bind(room);
  auto m = Incoming::parse(message);
  if (!m) return refuse(sender, "not a Ludo message");
  const std::string& tag = m->tag();
  if (tag == LudoTags::GAME_REQUEST) return hello(sender, *m);
  if (tag == LudoTags::COLOR_SELECTION) return colorSelection(sender, *m);
  if (tag == LudoTags::DICE_ROLL_DONE) return diceRollDone(sender, *m);
  if (tag == LudoTags::SELECT_GOTI) return selectGoti(sender, *m);
  if (tag == LudoTags::MESSAGE || tag == LudoTags::SMILEY) return chat(sender, *m);
  if (tag == LudoTags::LEAVE_GAME) return leaveGame(sender);
  refuse(sender, "unknown tag \"" + capped(tag, 32) + "\"");
}

// ---- the table ------------------------------------------------------------------------

LudoLogic::Player* LudoLogic::find(const std::string& user) {
  auto it = at(user);
  return it == players_.end() ? nullptr : &*it;
}

std::vector<LudoLogic::Player>::iterator LudoLogic::at(const std::string& user) {
  return std::find_if(players_.begin(), players_.end(),
                      [&](const Player& p) { return p.id == user; });
}

bool LudoLogic::isMember(const std::string& user) const {
  return std::find(members_.begin(), members_.end(), user) != members_.end();
}

// The seats of this room: its properties' count, and never more than it holds.
int LudoLogic::seatsWanted() const {
  return std::min(table_.seats, room_ ? room_->maxUsers() : table_.seats);
}

// Game messages go to the table's members (spectating ones that are out
// included), never to a member waiting for the next table. One by one: a
// member may have joined the room before this logic hears of it.
void LudoLogic::toTable(const std::string& message) {
  for (const auto& p : players_)
    if (isMember(p.id)) room_->sendTo(p.id, message, "");
}

void LudoLogic::hello(const std::string& user, const Incoming& m) {
  if (auto id = m.text("PLAYER_ID"); id && *id != user)
    return refuse(user, "GAME_REQUEST for another player");
  if (!isMember(user)) return refuse(user, "GAME_REQUEST from outside the room");
  if (find(user)) return refuse(user, "GAME_REQUEST while seated");
  if (std::any_of(queue_.begin(), queue_.end(), [&](const Hello& h) { return h.user == user; }))
    return refuse(user, "GAME_REQUEST while waiting for the next table");
  Hello h{user, capped(m.text("DISPLAY_NAME")), capped(m.text("PIC"), 512)};
  if (phase_ != Phase::Waiting || static_cast<int>(players_.size()) >= seatsWanted()) {
    log(user + " waits for the next table");
    queue_.push_back(std::move(h));
    return;
  }
  if (seat(h)) tableChanged();
}

// Seats a member who can pay the fee; one who cannot is told the price.
bool LudoLogic::seat(const Hello& h) {
  Player p;
  p.id = h.user;
  if (Store* store = room_->store()) {
    std::optional<Account> a;
    try {
      a = accountOf(*store, h.user);
    } catch (const std::exception& e) {
      log("cannot read the account of " + h.user + ": " + e.what());
      return false;
    }
    if (!a) {
      refuse(h.user, "GAME_REQUEST without an account");
      return false;
    }
    if (a->balance < table_.fee) {
      log(h.user + " cannot pay the fee of " + std::to_string(table_.fee));
      room_->sendTo(h.user, out::roomPrice(h.user, table_.fee));
      return false;
    }
    p.account = a->id;
    p.name = a->name;
    p.picture = a->picture;
  } else {
    p.name = h.name;
    p.picture = h.picture;
  }
  players_.push_back(std::move(p));
  return true;
}

void LudoLogic::fillFromQueue() {
  while (phase_ == Phase::Waiting && static_cast<int>(players_.size()) < seatsWanted() &&
         !queue_.empty()) {
    Hello h = std::move(queue_.front());
    queue_.erase(queue_.begin());
    if (isMember(h.user) && !find(h.user)) seat(h);
  }
}

// Seats changed before the deal: a full table gets its colours and waits for
// every player to confirm theirs; one that lost a player waits for more.
void LudoLogic::tableChanged() {
  if (phase_ == Phase::Playing || phase_ == Phase::Ending) return;
  if (phase_ == Phase::Confirming && static_cast<int>(players_.size()) < seatsWanted()) {
    phase_ = Phase::Waiting;
    if (confirmTimer_) room_->cancelTimer(confirmTimer_);
    confirmTimer_ = 0;
  }
  fillFromQueue();
  const bool full = static_cast<int>(players_.size()) >= seatsWanted();
  if (phase_ == Phase::Waiting && full) {
    assignColors();
    phase_ = Phase::Confirming;
    readSettings();
    confirmTimer_ = room_->startTimer(turnTime_, [this] {
      confirmTimer_ = 0;
      confirmTimeout();
    });
  }
  toTable(out::roomInfo(roomData(players_)));
  if (phase_ == Phase::Confirming && dealing_.empty() &&
      std::all_of(players_.begin(), players_.end(), [](const Player& p) { return p.confirmed; }))
    startDeal();
}

// Colours nobody chose: on two seats the one opposite the other player's.
void LudoLogic::assignColors() {
  auto taken = [&](int c) {
    return std::any_of(players_.begin(), players_.end(),
                       [&](const Player& p) { return p.color == c; });
  };
  for (auto& p : players_) {
    if (p.color >= rl::kRed) continue;
    int pick = 0;
    if (players_.size() == 2) {
      const Player& other = &p == &players_[0] ? players_[1] : players_[0];
      pick = other.color >= rl::kRed ? rl::oppositeColor(other.color) : rl::kRed;
    }
    if (pick == 0 || taken(pick))
      for (int c = rl::kRed; c <= rl::kBlue; ++c)
        if (!taken(c)) {
          pick = c;
          break;
        }
    p.color = pick;
    p.confirmed = false;
  }
}

void LudoLogic::colorSelection(const std::string& user, const Incoming& m) {
  Player* p = find(user);
  if (!p || phase_ == Phase::Playing || phase_ == Phase::Ending)
    return refuse(user, "COLOR_SELECTION away from a colour choice");
  auto c = m.integer("COLOR");
  std::string why;
  if (!c || !rl::isColor(*c)) {
    why = "COLOR_SELECTION without a colour";
  } else if (p->color == *c) {
    p->confirmed = true;
  } else if (p->color >= rl::kRed) {
    why = "a second colour (" + std::to_string(*c) + ") for a player who has one";
  } else if (std::any_of(players_.begin(), players_.end(),
                         [&](const Player& o) { return o.color == *c; })) {
    why = "a colour taken (" + std::to_string(*c) + ")";
  } else {
    p->color = *c;
    p->confirmed = true;
  }
  if (!why.empty()) refuse(user, why);
  tableChanged();
}

void LudoLogic::confirmTimeout() {
  if (phase_ != Phase::Confirming) return;
  log("not every colour was confirmed in time; the match starts");
  startDeal();
}

void LudoLogic::readSettings() {
  Store* store = room_->store();
  if (!store) return;
  try {
    const std::string t = store->setting(kLudoTurnSeconds);
    double seconds = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), seconds);
    if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && seconds >= 0.05 &&
        seconds <= 3600)
      turnTime_ =
          std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000)));
    else
      log("the setting " + std::string(kLudoTurnSeconds) + " is not 0.05 to 3600 seconds");
    const std::string c = store->setting(kLudoCommission);
    int percent = 0;
    auto rc = std::from_chars(c.data(), c.data() + c.size(), percent);
    if (!c.empty() && rc.ec == std::errc() && rc.ptr == c.data() + c.size() && percent >= 0 &&
        percent <= 100)
      commission_ = percent;
    else
      log("the setting " + std::string(kLudoCommission) + " is not a percent from 0 to 100");
  } catch (const std::exception& e) {
    log(std::string("cannot read the settings: ") + e.what());
  }
}

// The fees of every seat into one hold; a player who cannot pay any more is
// told the price and leaves the table, which waits for another.
void LudoLogic::startDeal() {
  if (!dealing_.empty()) return;  // a hold is under way
  if (confirmTimer_) room_->cancelTimer(confirmTimer_);
  confirmTimer_ = 0;
  readSettings();
  if (!staked()) return beginMatch();
  if (options_.wallet->leaseLost()) {
    log("this server's wallet node lost its lease: no new match");
    return;
  }
  if (!walletQueue_) walletQueue_ = options_.wallet->queue();
  static std::atomic<std::uint64_t> holds{0};
  const std::string key = "ludo:" + options_.wallet->node() + ":" + std::to_string(++holds);
  wallet::Amounts fees;
  for (const auto& p : players_) fees.emplace_back(p.account, table_.fee);
  dealing_ = key;
  const std::string owner = tableName() + " match";
  const std::string node = options_.wallet->node();
  walletQueue_->run([key, owner, node, fees, post = room_->poster(), this](wallet::Wallet& w) {
    wallet::Result r;
    bool failed = false;
    try {
      r = w.hold(key, owner, node, fees);
    } catch (const std::exception& e) {
      failed = true;
      r.outcome = wallet::Outcome::NotOpen;
    }
    // Runs only while the room (and so this logic) lives.
    post([this, key, r, failed] { dealt(key, r, failed); });
  });
}

void LudoLogic::dealt(const std::string& key, const wallet::Result& r, bool failed) {
  if (dealing_ != key) return;
  dealing_.clear();
  if (failed) {
    // Nothing may have been taken; make sure, and try again after a while.
    log("cannot take the fees; trying again");
    releaseHold(key);
    confirmTimer_ = room_->startTimer(turnTime_, [this] {
      confirmTimer_ = 0;
      if (phase_ == Phase::Confirming) startDeal();
    });
    return;
  }
  if (r.outcome == wallet::Outcome::LeaseLost) {
    log("this server's wallet node lost its lease: no new match");
    return;
  }
  if (r.outcome == wallet::Outcome::Unable) {
    for (std::int64_t a : r.unable) {
      auto it = std::find_if(players_.begin(), players_.end(),
                             [&](const Player& p) { return p.account == a; });
      if (it == players_.end()) continue;
      log(it->id + " cannot pay the fee any more");
      room_->sendTo(it->id, out::roomPrice(it->id, table_.fee));
      players_.erase(it);
    }
    tableChanged();
    return;
  }
  // The table may have changed while the fees were taken: then they go back.
  const bool full =
      phase_ == Phase::Confirming && static_cast<int>(players_.size()) >= seatsWanted();
  if (!r.ok() || !full) {
    if (r.ok()) log("the table changed while the fees were taken; they go back");
    releaseHold(key);
    tableChanged();
    return;
  }
  hold_ = key;
  beginMatch();
}

void LudoLogic::beginMatch() {
  ++match_;
  phase_ = Phase::Playing;
  // Turns go round in the board's travel order of the colours.
  std::sort(players_.begin(), players_.end(),
            [](const Player& a, const Player& b) { return a.color < b.color; });
  board_.emplace(table_.tokens);
  for (auto& p : players_) {
    p.seat = board_->addSeat(p.color);
    p.playing = true;
    p.misses = 0;
  }
  toTable(out::startDeal());
  log("match " + std::to_string(match_) + " started: " + std::to_string(players_.size()) +
      " players, fee " + std::to_string(table_.fee) + (hold_.empty() ? "" : ", hold " + hold_));
  startTurn(players_[options_.random(static_cast<std::uint32_t>(players_.size()))]);
}

// ---- leaving and the end --------------------------------------------------------------

void LudoLogic::leaveGame(const std::string& user) {
  std::erase_if(queue_, [&](const Hello& h) { return h.user == user; });
  Player* p = find(user);
  if (!p) {
    room_->sendTo(user, out::leaveTable(user));
    return;
  }
  if (phase_ != Phase::Playing) {
    room_->sendTo(user, out::leaveTable(user));
    players_.erase(at(user));
    tableChanged();
    return;
  }
  if (!p->playing) {
    room_->sendTo(user, out::leaveTable(user));
    return;
  }
  log(user + " leaves the match");
  p->told = true;
  room_->sendTo(user, out::lossGame(p->name, user));
  toTable(out::leaveTable(user));
  playerOut(*p, "left");
}

// A player out of the running match: its tokens leave the board, and the
// match ends when one player is left or goes on with the next turn.
void LudoLogic::playerOut(Player& p, const std::string& result) {
  const bool theirTurn = turn_ == p.id;
  p.playing = false;
  p.result = result;
  for (const rl::Cut& t : board_->retire(p.seat)) toTable(out::moveGoti(p.id, t.token, t.from, -1));
  if (!p.told && isMember(p.id)) {
    room_->sendTo(p.id, out::lossGame(p.name, p.id));
    p.told = true;
  }
  std::vector<Player*> left;
  for (auto& o : players_)
    if (o.playing) left.push_back(&o);
  if (left.size() == 1) return finish(*left.front());
  if (left.empty()) return resetTable();  // cannot happen with two seats or more
  if (theirTurn) {
    stopAwaiting();
    Player* next = nextAfter(p);
    if (next) startTurn(*next);
  }
}

void LudoLogic::finish(Player& winner) {
  stopAwaiting();
  winner.result = "won";
  phase_ = Phase::Ending;
  if (hold_.empty()) return announce(winner.id, 0);
  const std::int64_t pot = std::int64_t{table_.fee} * static_cast<std::int64_t>(players_.size());
  const std::int64_t commission = pot * std::clamp(commission_, 0, 100) / 100;
  settle(winner.id, pot - commission, commission, 0);
}

// Pays the pot out of the hold; a failure is tried again with the same key,
// so it pays at most once. A hold no longer open (released because this
// node lost its lease) pays nothing here: its fees went back.
void LudoLogic::settle(const std::string& winnerId, std::int64_t prize, std::int64_t commission,
                       int tries) {
  Player* w = find(winnerId);
  const std::int64_t account = w ? w->account : 0;
  const std::string key = hold_;
  walletQueue_->run([=, this, post = room_->poster()](wallet::Wallet& wallet) {
    wallet::Result r;
    bool failed = false;
    try {
      r = wallet.settle("settle:" + key, key, {{account, prize}}, commission);
    } catch (const std::exception& e) {
      failed = true;
    }
    post([=, this] {
      if (hold_ != key) return;
      if (failed && tries < 5) {
        log("match " + std::to_string(match_) + " could not be paid out yet; trying again");
        timer_ = room_->startTimer(options_.settleRetry, [=, this] {
          timer_ = 0;
          settle(winnerId, prize, commission, tries + 1);
        });
        return;
      }
      if (failed || !r.ok()) {
        log("match " + std::to_string(match_) + " was not paid out (" +
            (failed ? std::string("the store failed") : outcomeName(r.outcome)) +
            "); its fees go back");
        releaseHold(key);
      }
      hold_.clear();
      announce(winnerId, !failed && r.ok() ? prize : 0);
    });
  });
}

void LudoLogic::announce(const std::string& winnerId, std::int64_t prize) {
  log("match " + std::to_string(match_) + " won by " + winnerId + ", prize " +
      std::to_string(prize));
  std::string winnerName = winnerId;
  if (Player* w = find(winnerId)) winnerName = w->name;
  toTable(out::winnerPlayer(winnerName, winnerId, prize));
  for (auto& p : players_) {
    if (p.id == winnerId || p.told || !isMember(p.id)) continue;
    room_->sendTo(p.id, out::lossGame(p.name, p.id));
    p.told = true;
  }
  resetTable();
}

// The match cannot go on (the wallet node lost its lease): its fees go back
// and its players leave the table.
void LudoLogic::interrupt(const std::string& why) {
  log("match " + std::to_string(match_) + " ends without a winner: " + why);
  if (!hold_.empty()) releaseHold(hold_);
  hold_.clear();
  for (const auto& p : players_)
    if (p.playing && isMember(p.id)) room_->sendTo(p.id, out::leaveTable(p.id));
  resetTable();
}

// After a match: the members who said hello meanwhile make the next table;
// the last table's players are seated again only if they ask.
void LudoLogic::resetTable() {
  if (timer_) room_->cancelTimer(timer_);
  timer_ = 0;
  await_ = Await::Nothing;
  players_.clear();
  board_.reset();
  dice_.reset();
  turn_.clear();
  offered_.clear();
  phase_ = Phase::Waiting;
  fillFromQueue();
  if (!players_.empty()) tableChanged();
}

// ---- chat -----------------------------------------------------------------------------

void LudoLogic::chat(const std::string& user, const Incoming& m) {
  const std::string& tag = m.tag();
  Player* p = find(user);
  if (!p) return refuse(user, tag + " from a member not at the table");
  if (auto who = m.text("PLAYER"); who && *who != user)
    return refuse(user, tag + " in another player's name");
  auto value = m.text("VALUE");
  if (!value) return refuse(user, tag + " without a VALUE");
  if (tag == LudoTags::MESSAGE ? !acceptableChat(*value) : !knownEmoji(*value))
    return refuse(user, tag + " with a value that cannot be shown");
  const auto now = Clock::now();
  const double elapsed =
      p->chatAt == Clock::time_point{} ? 0 : std::chrono::duration<double>(now - p->chatAt).count();
  p->chatAt = now;
  p->chatTokens = std::min(kChatBurst, p->chatTokens + elapsed * kChatPerSecond);
  if (p->chatTokens < 1) return refuse(user, tag + " faster than the table can read");
  p->chatTokens -= 1;
  const std::string text =
      tag == LudoTags::MESSAGE ? out::message(user, *value) : out::smiley(user, *value);
  for (const auto& o : players_)
    if (isMember(o.id)) room_->sendTo(o.id, text, user);
}

}  // namespace zv::server::ludo
