// LudoLogic, table half: seats and colours, the stakes, leaving, chat and
// the end of a match. The turn flow is in ludo_turns.cpp.
#include "server/games/ludo/ludo_logic.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>

#include "server/accounts/store.h"
#include "server/games/ludo/ludo_wire.h"
#include "server/server_log.h"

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

// Stakes need account ids to take the fees from.
bool LudoLogic::staked() const {
  return wallet_ && room_ && room_->accounts();
}

// The wallet logs a release that fails; none is answered here, as the room
// may be closing.
void LudoLogic::releaseHold(const std::string& key) {
  if (wallet_) wallet_->release("release:" + key, key, nullptr);
}

void LudoLogic::log(const std::string& line) {
  const std::string full = (roomId_ ? "ludo room " + std::to_string(roomId_) + ": " : "") + line;
  if (options_.log)
    options_.log(full);
  else
    serverLog(ServerLogLevel::Info, full);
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
  wallet_ = room.wallet();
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
  forget(user);
  auto it = at(user);
  if (it == players_.end()) return fillFromQueue();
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
  // What a member says while its account is read waits for its seat.
  for (auto& s : seating_)
    if (s.hello.user == sender && s.later.size() < Seating::kLater)
      return s.later.push_back(message);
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

bool LudoLogic::seating(const std::string& user) const {
  return std::any_of(seating_.begin(), seating_.end(),
                     [&](const Seating& s) { return s.hello.user == user; });
}

// A member who waits for a seat no more: its place in the queue and any
// account read under way for it (whose answer is then ignored).
void LudoLogic::forget(const std::string& user) {
  std::erase_if(queue_, [&](const Hello& h) { return h.user == user; });
  std::erase_if(seating_, [&](const Seating& s) { return s.hello.user == user; });
}

std::vector<std::string> LudoLogic::seatedIds() const {
  std::vector<std::string> out;
  for (const auto& p : players_) out.push_back(p.id);
  return out;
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
  if (find(user) || seating(user)) return refuse(user, "GAME_REQUEST while seated");
  if (std::any_of(queue_.begin(), queue_.end(), [&](const Hello& h) { return h.user == user; }))
    return refuse(user, "GAME_REQUEST while waiting for the next table");
  Hello h{user, capped(m.text("DISPLAY_NAME")), capped(m.text("PIC"), 512)};
  if (phase_ != Phase::Waiting ||
      static_cast<int>(players_.size() + seating_.size()) >= seatsWanted()) {
    log(user + " waits for the next table");
    queue_.push_back(std::move(h));
    return;
  }
  if (takeSeat(std::move(h))) tableChanged();
}

// Seats a member at once when the room has no accounts (true); else keeps
// a seat for it while its account is read (accountRead).
bool LudoLogic::takeSeat(Hello h) {
  room::RoomAccounts* accounts = room_->accounts();
  if (!accounts) {
    Player p;
    p.id = h.user;
    p.name = h.name;
    p.picture = h.picture;
    players_.push_back(std::move(p));
    return true;
  }
  const std::uint64_t id = ++seatings_;
  const std::string user = h.user;
  seating_.push_back({id, std::move(h)});
  accounts->account(user, [this, id](const room::RoomAccounts::Lookup& l) { accountRead(id, l); });
  return false;
}

// Seats a member who can pay the fee; one who cannot is told the price.
void LudoLogic::accountRead(std::uint64_t id, const room::RoomAccounts::Lookup& l) {
  auto it =
      std::find_if(seating_.begin(), seating_.end(), [&](const Seating& s) { return s.id == id; });
  if (it == seating_.end()) return;  // gone meanwhile
  Hello h = std::move(it->hello);
  std::vector<std::string> later = std::move(it->later);
  seating_.erase(it);
  if (l.failed) {
    log("cannot read the account of " + h.user + ": " + l.error);
  } else if (!l.account) {
    refuse(h.user, "GAME_REQUEST without an account");
  } else if (l.account->balance < table_.fee) {
    log(h.user + " cannot pay the fee of " + std::to_string(table_.fee));
    room_->sendTo(h.user, out::roomPrice(h.user, table_.fee));
  } else if (phase_ != Phase::Waiting || static_cast<int>(players_.size()) >= seatsWanted()) {
    queue_.insert(queue_.begin(), std::move(h));  // cannot happen: its seat was kept
  } else {
    Player p;
    p.id = h.user;
    p.account = l.account->id;
    p.name = l.account->name;
    p.picture = l.account->picture;
    players_.push_back(std::move(p));
    tableChanged();
  }
  fillFromQueue();
  for (const auto& m : later)
    if (isMember(h.user)) chatReceived(*room_, h.user, m);
}

// Members waiting for the next table take the free seats. Without
// accounts they are seated here; with them, when their accounts are read.
void LudoLogic::fillFromQueue() {
  while (phase_ == Phase::Waiting &&
         static_cast<int>(players_.size() + seating_.size()) < seatsWanted() && !queue_.empty()) {
    Hello h = std::move(queue_.front());
    queue_.erase(queue_.begin());
    if (isMember(h.user) && !find(h.user) && !seating(h.user)) takeSeat(std::move(h));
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
    // The time to confirm is a turn: it starts once the settings are read.
    settingsRead_ = false;
    readSettings([this] {
      settingsRead_ = true;
      keepConfirmTimer();
    });
  }
  toTable(out::roomInfo(roomData(players_)));
  if (phase_ == Phase::Confirming && dealing_.empty() && !preparing_ &&
      std::all_of(players_.begin(), players_.end(), [](const Player& p) { return p.confirmed; }))
    return startDeal();
  keepConfirmTimer();
}

// While colours are confirmed (and no deal is under way) a turn's time runs.
void LudoLogic::keepConfirmTimer() {
  if (phase_ != Phase::Confirming || confirmTimer_ || !settingsRead_ || preparing_ ||
      !dealing_.empty())
    return;
  confirmTimer_ = room_->startTimer(turnTime_, [this] {
    confirmTimer_ = 0;
    confirmTimeout();
  });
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

// Reads the turn time and the commission, then runs then (at once without
// accounts: the defaults hold).
void LudoLogic::readSettings(std::function<void()> then) {
  room::RoomAccounts* accounts = room_->accounts();
  if (!accounts) return then();
  accounts->settings({std::string(kLudoTurnSeconds), std::string(kLudoCommission)},
                     [this, then = std::move(then)](const room::RoomAccounts::Settings& s) {
                       applySettings(s);
                       then();
                     });
}

void LudoLogic::applySettings(const room::RoomAccounts::Settings& s) {
  if (s.failed) return log("cannot read the settings: " + s.error);
  auto value = [&](std::string_view key) {
    auto it = s.values.find(std::string(key));
    return it == s.values.end() ? std::string() : it->second;
  };
  {
    const std::string t = value(kLudoTurnSeconds);
    double seconds = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), seconds);
    if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && seconds >= 0.05 &&
        seconds <= 3600)
      turnTime_ =
          std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000)));
    else
      log("the setting " + std::string(kLudoTurnSeconds) + " is not 0.05 to 3600 seconds");
    const std::string c = value(kLudoCommission);
    int percent = 0;
    auto rc = std::from_chars(c.data(), c.data() + c.size(), percent);
    if (!c.empty() && rc.ec == std::errc() && rc.ptr == c.data() + c.size() && percent >= 0 &&
        percent <= 100)
      commission_ = percent;
    else
      log("the setting " + std::string(kLudoCommission) + " is not a percent from 0 to 100");
  }
}

// The fees of every seat into one hold; a player who cannot pay any more is
// told the price and leaves the table, which waits for another.
// The settings are read again first: the match plays with their values.
void LudoLogic::startDeal() {
  if (!dealing_.empty() || preparing_) return;  // a deal is under way
  if (confirmTimer_) room_->cancelTimer(confirmTimer_);
  confirmTimer_ = 0;
  preparing_ = true;
  readSettings([this, seated = seatedIds()] {
    preparing_ = false;
    if (phase_ != Phase::Confirming) return;
    // Seats changed meanwhile: the table is looked at afresh.
    if (seatedIds() != seated) return tableChanged();
    deal();
  });
}

void LudoLogic::deal() {
  if (!staked()) return beginMatch();
  if (wallet_->leaseLost()) {
    log("this server's wallet node lost its lease: no new match");
    return;
  }
  static std::atomic<std::uint64_t> holds{0};
  const std::string key = "ludo:" + wallet_->node() + ":" + std::to_string(++holds);
  wallet::Amounts fees;
  for (const auto& p : players_) fees.emplace_back(p.account, table_.fee);
  dealing_ = key;
  wallet_->hold(key, tableName() + " match", std::move(fees),
                [this, key](const room::RoomWallet::Reply& r) { dealt(key, r); });
}

void LudoLogic::dealt(const std::string& key, const room::RoomWallet::Reply& reply) {
  if (dealing_ != key) return;
  dealing_.clear();
  const wallet::Result& r = reply.result;
  if (reply.failed) {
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
  lastHold_ = hold_;
  lastCommission_ = 0;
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
  forget(user);
  Player* p = find(user);
  if (!p) {
    room_->sendTo(user, out::leaveTable(user));
    return fillFromQueue();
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
  lastCommission_ = commission;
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
  wallet_->settle(
      "settle:" + key, key, {{account, prize}}, commission,
      [=, this](const room::RoomWallet::Reply& reply) {
        const bool failed = reply.failed;
        const wallet::Result& r = reply.result;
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
}

void LudoLogic::announce(const std::string& winnerId, std::int64_t prize) {
  log("match " + std::to_string(match_) + " won by " + winnerId + ", prize " +
      std::to_string(prize));
  std::string winnerName = winnerId;
  if (Player* w = find(winnerId)) winnerName = w->name;
  toTable(out::winnerPlayer(winnerName, winnerId, prize));
  record(winnerId, prize);
  for (auto& p : players_) {
    if (p.id == winnerId || p.told || !isMember(p.id)) continue;
    room_->sendTo(p.id, out::lossGame(p.name, p.id));
    p.told = true;
  }
  resetTable();
}

void LudoLogic::record(const std::string& winnerId, std::int64_t prize) {
  room::GameRecord g;
  g.game = "ludo";
  g.number = match_;
  g.hold = lastHold_;
  g.house = prize > 0 ? lastCommission_ : 0;
  for (const auto& p : players_) {
    const bool won = p.id == winnerId;
    g.seats.push_back({p.id, p.account,
                       won                ? "won"
                       : p.result.empty() ? "lost"
                                          : p.result,
                       won ? prize : 0});
  }
  room_->recordGame(std::move(g));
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
  const auto now = room_->now();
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
