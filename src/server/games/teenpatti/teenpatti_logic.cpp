// TeenPattiLogic, table half: the table's properties, seats and their
// chips, top-ups, tips, standing up and leaving, the settings. The round
// itself is in teenpatti_round.cpp.
#include "server/games/teenpatti/teenpatti_logic.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>

#include "server/accounts/store.h"

namespace zv::server::teenpatti {

namespace rules = zv::teenpatti::rules;

namespace {

// Only a value that is a whole number from end to end counts. "12a" stops the parse at the "a", so
// the end check turns it down; a missing key, an empty text, a leading space or "+", and a number
// beyond 64 bits also give nullopt.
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
  // The cast matters where char is signed: bytes of 0x80 and above would be negative and fall
  // below 0x20, so accented and other non-ASCII letters would be dropped with the control
  // characters. Dropped bytes do not count toward the limit.
  for (char c : *s)
    if (static_cast<unsigned char>(c) >= 0x20 && out.size() < limit) out.push_back(c);
  return out;
}

constexpr const char* kLowBalance = "You Don't Have  Enough Balance for This Game.";

}  // namespace

std::optional<TeenPattiTable> teenPattiTable(const std::string& owner, const room::Properties& p) {
  if (owner != "game" && owner != "teenpatti") return std::nullopt;
  TeenPattiTable t;
  t.privateTable = owner == "teenpatti";
  auto boot = integerProperty(p, "BOOT_AMOUNT");
  auto chaal = integerProperty(p, "MAX_BET_AMOUNT");
  auto pot = integerProperty(p, "PORT_LIMIT");
  auto blind = integerProperty(p, "MAX_BLIND");
  if (!boot || !chaal || !pot || !blind) return std::nullopt;
  // This bound has to come before the products below and the 32-bit casts at the end. At the
  // largest boot, 1024 x 2,000,000 is 2,048,000,000, still under 2,147,483,647; the pot limit is
  // held to that product and the chaal limit to the pot limit, so both fit as well.
  if (*boot < 1 || *boot > kMaxBoot || *blind < 1 || *blind > kMaxBlindLimit) return std::nullopt;
  if (t.privateTable) {
    if (*chaal < *boot || *pot < *chaal || *pot > std::int64_t{1024} * *boot) return std::nullopt;
  } else if (*chaal != 128 * *boot || *pot != 1024 * *boot) {
    return std::nullopt;
  }
  // Only a value that is present is checked; a room without the property is accepted.
  if (auto c = p.find("CHALLENGE"); c != p.end() && c->second != "True" && c->second != "False")
    return std::nullopt;
  // The number is checked but not kept in the table. The chairs in use come from the room's own
  // maxUsers(), see freeChair().
  if (p.count("USER_LIMIT")) {
    auto seats = integerProperty(p, "USER_LIMIT");
    if (!t.privateTable || !seats || *seats < 2 || *seats > TeenPattiLogic::kChairs)
      return std::nullopt;
  }
  if (auto v = p.find("VARIATION_TYPE"); v != p.end()) {
    // Which variation was named is not stored, only that a valid one was, which sets variations. A
    // public table may leave the property out and then plays without them.
    auto n = integerProperty(p, "VARIATION_TYPE");
    if (!n || !rules::variationOf(static_cast<int>(*n))) return std::nullopt;
    t.variations = true;
  } else if (t.privateTable) {
    return std::nullopt;
  }
  t.boot = static_cast<std::int32_t>(*boot);
  t.chaalLimit = static_cast<std::int32_t>(*chaal);
  t.potLimit = static_cast<std::int32_t>(*pot);
  t.maxBlind = static_cast<int>(*blind);
  return t;
}

std::unique_ptr<room::RoomLogic> makeTeenPattiLogic(const std::string& owner,
                                                    const room::Properties& p, TeenPattiOptions o) {
  auto t = teenPattiTable(owner, p);
  if (!t) return nullptr;
  return std::make_unique<TeenPattiLogic>(*t, std::move(o));
}

// ---- lifetime and dispatch ------------------------------------------------------------

TeenPattiLogic::TeenPattiLogic(TeenPattiTable table, TeenPattiOptions options)
    : table_(table), options_(std::move(options)) {
  if (!options_.random) {
    // sodium_init returns 1 when the library is already initialised, so a second table is no
    // error; only a negative result is.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    options_.random = rules::sodiumUniform();
  }
}

// The room's timers are gone before its logic. A round still open has no
// result: every hold goes back whole, each seat getting its chips of the
// round's start; a hold still under way is released after it.
TeenPattiLogic::~TeenPattiLogic() {
  // Without a wallet there are no holds to give back. Otherwise a key is found in one of two
  // places: in inflight_ until the wallet has answered, then in the holds of the seat it pays for.
  // Both must be walked, or a player's chips would stay held after the table is gone.
  if (!wallet_) return;
  if (phase_ == Phase::Betting || phase_ == Phase::SideShow)
    log("round " + std::to_string(round_) + " stopped with the room; its chips go back");
  for (const auto& s : seats_)
    for (const auto& h : s.holds) releaseKey(h.key);
  for (const auto& key : inflight_) releaseKey(key);
}

bool TeenPattiLogic::staked() const {
  // Tells whether chips are backed by balances. When it is false, buy-ins and top-ups are plain
  // numbers in the seat and no hold is placed for them.
  return wallet_ && room_ && room_->accounts();
}

void TeenPattiLogic::releaseKey(const std::string& key) {
  // The release has a key of its own built from the hold's, so releasing the same hold twice sends
  // the same key both times. No callback is passed, which lets the destructor use this too.
  if (wallet_) wallet_->release("release:" + key, key, nullptr);
}

std::string TeenPattiLogic::newKey() {
  // The counter is shared by every table of the process, so two rooms cannot produce the same key,
  // and the node's name keeps servers apart. wallet_ must be set before this is called.
  static std::atomic<std::uint64_t> holds{0};
  return "teenpatti:" + wallet_->node() + ":" + std::to_string(++holds);
}

void TeenPattiLogic::log(const std::string& line) {
  const std::string full = (roomId_ ? tableName() + ": " : "") + line;
  if (options_.log)
    options_.log(full);
  else
    std::cerr << "zenvora-server: " << full << "\n";
}

void TeenPattiLogic::refuse(const std::string& user, const std::string& why) {
  ++refusals_;
  // The count is the table's, not the user's. The first 100 refusals are logged, then only
  // multiples of 1000, so after number 100 the next line is number 1000; a client repeating a bad
  // message cannot flood the log.
  if (refusals_ <= 100 || refusals_ % 1000 == 0)
    log("refused from " + user + ": " + why + " (" + std::to_string(refusals_) + " refused)");
}

std::string TeenPattiLogic::tableName() const {
  return "teenpatti room " + std::to_string(roomId_);
}

void TeenPattiLogic::bind(room::RoomContext& room) {
  // Each room callback calls this before anything else, which is why the message handlers can use
  // room_ without checking it for null.
  room_ = &room;
  wallet_ = room.wallet();
  roomId_ = room.roomId();
}

void TeenPattiLogic::memberJoined(room::RoomContext& room, const std::string& user) {
  bind(room);
  // A second join leaves the member's place in the list alone, and with it who is host.
  if (!isMember(user)) members_.push_back(user);
}

// Back after a lost connection: the table as it stands, the own cards once
// seen and the turn if it is the player's.
void TeenPattiLogic::memberResumed(room::RoomContext& room, const std::string& user) {
  bind(room);
  Seat* s = find(user);
  if (!s) return;
  roomInfoTo(user, "");
  if (s->inRound && s->seen) toOne(user, out::hand(user, s->cards));
}

void TeenPattiLogic::memberLeft(room::RoomContext& room, const std::string& user) {
  bind(room);
  // The seat is dealt with while the user is still a member. Erasing the name afterwards also
  // passes the host's role on when the first member goes, since host() is whoever stands at the
  // front.
  leave(user, false);
  std::erase(members_, user);
  watchers_.erase(user);
}

void TeenPattiLogic::chatReceived(room::RoomContext& room, const std::string& sender,
                                  const std::string& message) {
  bind(room);
  auto m = Incoming::parse(message);
  if (!m) return refuse(sender, "not a Teen Patti message");
  // A message may leave the id out. The handlers are given the sender's name and not the one in
  // the message, so this check only catches a mismatch.
  if (auto id = m->text(PlayerTags::PLAYER_ID); id && *id != sender)
    return refuse(sender, m->tag() + " in another player's name");
  const std::string& tag = m->tag();
  if (tag == Tags::GAME_REQUEST) return gameRequest(sender, *m);
  if (tag == Tags::BET_ACCEPTANCE) return betAcceptance(sender, *m);
  if (tag == Tags::CARD_SHOW_REQUEST) return cardShowRequest(sender, *m);
  if (tag == Tags::SIDE_SHOW_ACCEPTANCE) return sideShowAcceptance(sender, *m);
  if (tag == Tags::ADD_COIN) return addCoin(sender, *m);
  if (tag == Tags::TIP) return tip(sender, *m);
  if (tag == Tags::MY_PROFIT) return myProfit(sender);
  if (tag == Tags::MY_CARD) return myCard(sender);
  if (tag == Tags::STAND_UP) return standUp(sender);
  if (tag == Tags::PLAYER_LEFT_ROOM) return leave(sender, true);
  if (tag == Tags::VARIATION_TYPE) return variationType(sender, *m);
  if (tag == Tags::START_GAME) return startGame(sender);
  refuse(sender, "unknown tag \"" + capped(tag, 32) + "\"");
}

// ---- seats ----------------------------------------------------------------------------

TeenPattiLogic::Seat* TeenPattiLogic::find(const std::string& user) {
  // The pointer leads into the seats_ vector, so a sit() or standNow() after this call can leave
  // it dangling. Keep the user's name across a wallet call and look the seat up again in the
  // answer, as topUpHeld() does.
  auto it = std::find_if(seats_.begin(), seats_.end(), [&](const Seat& s) { return s.id == user; });
  return it == seats_.end() ? nullptr : &*it;
}

TeenPattiLogic::Seat* TeenPattiLogic::atChair(int chair) {
  auto it =
      std::find_if(seats_.begin(), seats_.end(), [&](const Seat& s) { return s.chair == chair; });
  return it == seats_.end() ? nullptr : &*it;
}

int TeenPattiLogic::freeChair() const {
  // The room's size is kept between 2 and 6 chairs: a maxUsers() of 9 gives 6 and one of 0 gives
  // 2. The lowest free chair is taken, and -1 means the table is full.
  const int chairs = std::min(kChairs, room_ ? std::max(room_->maxUsers(), 2) : kChairs);
  for (int c = 0; c < chairs; ++c)
    if (std::none_of(seats_.begin(), seats_.end(), [&](const Seat& s) { return s.chair == c; }))
      return c;
  return -1;
}

bool TeenPattiLogic::isMember(const std::string& user) const {
  return std::find(members_.begin(), members_.end(), user) != members_.end();
}

std::string TeenPattiLogic::host() const {
  return members_.empty() ? std::string() : members_.front();
}

void TeenPattiLogic::toAll(const std::string& message) {
  for (const auto& m : members_) room_->sendTo(m, message, "");
}

void TeenPattiLogic::toOne(const std::string& user, const std::string& message) {
  if (isMember(user)) room_->sendTo(user, message, "");
}

// The table as one member may see it: its own cards once seen, every
// other seat's as "-1".
void TeenPattiLogic::roomInfoTo(const std::string& user, const std::string& line) {
  std::vector<SeatRecord> records;
  std::vector<const Seat*> order;
  // A seat whose player has left stays in seats_ until the round is paid, so it has to be skipped
  // here. The sort is needed because seats_ is in order of sitting down, not of chairs.
  for (const auto& s : seats_)
    if (!s.gone) order.push_back(&s);
  std::sort(order.begin(), order.end(),
            [](const Seat* a, const Seat* b) { return a->chair < b->chair; });
  for (const Seat* s : order) {
    SeatRecord r{s->id,    s->name,    s->picture, s->chair,
                 s->chips, s->betCoin, s->status,  s->lastAction};
    if (s->id == user && s->inRound && s->seen) r.cards = s->cards;
    records.push_back(std::move(r));
  }
  toOne(user, out::roomInfo(line, table_.chaalLimit, table_.potLimit, table_.boot, records));
}

void TeenPattiLogic::sendRoomInfo(const std::string& line) {
  for (const auto& m : members_)
    if (watchers_.count(m) || find(m)) roomInfoTo(m, line);
}

// A line for one member's table message line, nothing else changed.
void TeenPattiLogic::tell(const std::string& user, const std::string& line) {
  roomInfoTo(user, line);
}

void TeenPattiLogic::gameRequest(const std::string& user, const Incoming& m) {
  if (!isMember(user)) return refuse(user, "GAME_REQUEST from outside the room");
  watchers_.insert(user);
  if (Seat* s = find(user)) {
    // The join control or a recovery: the seat and its chips stay as they are.
    refuse(user, "GAME_REQUEST while seated");
    if (s->gone) return;
    // Asking for a seat again takes back a stand-up that was waiting for the round to end.
    s->standAfter = false;
    return roomInfoTo(user, "");
  }
  if (std::any_of(buying_.begin(), buying_.end(), [&](const Buying& b) { return b.user == user; }))
    return refuse(user, "GAME_REQUEST while its buy-in is under way");
  auto amount = m.integer(PlayerTags::TOTAL_COINS);
  if (!amount || *amount < table_.boot || *amount > std::numeric_limits<std::int32_t>::max())
    return refuseBuyIn(
        user, "a buy-in that is no amount of chips or below the boot",
        "Bring at least the boot of " + std::to_string(table_.boot) + " chips to this table.");
  // Buy-ins still waiting for an answer count as taken chairs. With six chairs, four seats and two
  // buy-ins under way make the table full; without that sum a third request could have its chips
  // held with no chair left for it.
  if (static_cast<int>(buying_.size()) + static_cast<int>(seats_.size()) >=
          std::min(kChairs, std::max(room_->maxUsers(), 2)) ||
      freeChair() < 0)
    return refuseBuyIn(user, "GAME_REQUEST at a full table", "This table is full.");
  Buying b{++buyings_,
           user,
           capped(m.text(PlayerTags::DISPLAY_NAME)),
           capped(m.text(PlayerTags::PROFILE_PIC), 512),
           *amount,
           0,
           ""};
  room::RoomAccounts* accounts = room_->accounts();
  if (!accounts) return sit(b);
  // The answers find their buy-in by this number and not by the user's name. A player may leave
  // and ask again while the first answer is on its way, and that answer must not be applied to the
  // second request. The entry is stored before the call, so even an immediate answer finds it.
  const std::uint64_t id = b.id;
  buying_.push_back(std::move(b));
  accounts->account(user, [this, id](const room::RoomAccounts::Lookup& l) { accountRead(id, l); });
}

void TeenPattiLogic::accountRead(std::uint64_t id, const room::RoomAccounts::Lookup& l) {
  auto it =
      std::find_if(buying_.begin(), buying_.end(), [&](const Buying& b) { return b.id == id; });
  if (it == buying_.end()) return;  // gone meanwhile
  if (l.failed || !l.account) {
    // Copied first, because erasing the entry leaves the iterator, and the strings behind it,
    // unusable for the reply below.
    const Buying b = *it;
    buying_.erase(it);
    if (l.failed) log("cannot read the account of " + b.user + ": " + l.error);
    return refuseBuyIn(b.user, l.failed ? "no account read" : "GAME_REQUEST without an account",
                       "Server not Responding. Try again!");
  }
  // The account's name and picture replace the ones the player announced in the request.
  it->name = l.account->name;
  it->picture = l.account->picture;
  // An early answer for the plain case. The balance can still drop before the hold is made, so
  // held() handles a wallet that is Unable as well.
  if (l.account->balance < it->amount) {
    const std::string user = it->user;
    buying_.erase(it);
    return refuseBuyIn(user, "a buy-in above the balance", kLowBalance);
  }
  const std::int64_t account = l.account->id;
  it->account = account;
  if (!staked()) {
    const Buying b = *it;
    buying_.erase(it);
    return sit(b);
  }
  if (wallet_->leaseLost()) {
    const std::string user = it->user;
    buying_.erase(it);
    log("this server's wallet node lost its lease: no new seat");
    return refuseBuyIn(user, "a buy-in while the wallet is stopped",
                       "Server not Responding. Try again!");
  }
  it->hold = newKey();
  const std::string key = it->hold;
  // The key is noted before the wallet is called, so the destructor can release a hold whose
  // answer never reaches held().
  inflight_.insert(key);
  wallet_->hold(key, tableName() + " seat", {{account, it->amount}},
                [this, id, key](const room::RoomWallet::Reply& r) { held(id, key, r); });
}

void TeenPattiLogic::held(std::uint64_t id, const std::string& key,
                          const room::RoomWallet::Reply& r) {
  inflight_.erase(key);
  auto it =
      std::find_if(buying_.begin(), buying_.end(), [&](const Buying& b) { return b.id == id; });
  const bool ok = !r.failed && r.result.ok();
  if (it == buying_.end()) {
    // A hold that was made must go back, and so must one whose call failed, since it may have been
    // made without the answer arriving. A plain refusal held nothing, so there is nothing to
    // release. The same rule applies below and in topUpHeld().
    if (ok || r.failed) releaseKey(key);  // the player went meanwhile
    return;
  }
  const Buying b = *it;
  buying_.erase(it);
  if (!ok) {
    if (r.failed) releaseKey(key);
    const bool poor = !r.failed && r.result.outcome == wallet::Outcome::Unable;
    return refuseBuyIn(b.user, poor ? "a buy-in above the balance" : "a buy-in the wallet refused",
                       poor ? kLowBalance : "Server not Responding. Try again!");
  }
  // Membership and the free chair are checked again because the room may have changed while the
  // wallet was working. sit() relies on it: it takes freeChair() as it comes, without looking for
  // -1.
  if (!isMember(b.user) || freeChair() < 0) {
    releaseKey(key);
    return;
  }
  sit(b);
}

void TeenPattiLogic::sit(const Buying& b) {
  Seat s;
  s.id = b.user;
  s.account = b.account;
  // No hold key means the chips are not backed by the wallet; returnChips() then finds no holds
  // and moves nothing.
  if (!b.hold.empty()) s.holds.push_back({b.hold, b.amount});
  s.name = b.name.empty() ? b.user : b.name;
  s.picture = b.picture;
  s.chair = freeChair();
  s.chips = b.amount;
  s.bought = b.amount;
  s.status = s.chips < table_.boot ? kOutOfChips : kWaiting;
  s.lastAction = "WAITING";
  seats_.push_back(std::move(s));
  const Seat& seated = seats_.back();
  log(seated.id + " sits at chair " + std::to_string(seated.chair) + " with " +
      std::to_string(seated.chips) + " chips");
  toAll(out::gameRequest(seated.id, seated.name));
  sendRoomInfo();
  maybeStart();
}

// The player is not left under the waiting panel: the table as it is,
// and the watching status with the reason.
void TeenPattiLogic::refuseBuyIn(const std::string& user, const std::string& why,
                                 const std::string& line) {
  refuse(user, why);
  roomInfoTo(user, line);
  toOne(user, out::playerStatusChange(user, kWatching, line));
}

// ---- chips ----------------------------------------------------------------------------

void TeenPattiLogic::addCoin(const std::string& user, const Incoming& m) {
  Seat* s = find(user);
  if (!s || s->gone) return refuse(user, "ADD_COIN from a player not seated");
  auto amount = m.integer(PlayerTags::TOTAL_COINS);
  if (!amount || *amount <= 0 || *amount > std::numeric_limits<std::int32_t>::max()) {
    refuse(user, "ADD_COIN of no chips");
    return tell(user, "Choose how many chips to add.");
  }
  // turn_ is empty between turns, so a player in the round is turned away then too. A seat that is
  // not in the round may add chips at any moment.
  if (s->inRound && turn_ != user) {
    refuse(user, "ADD_COIN during the round out of turn");
    return tell(user, "Add chips between rounds or on your turn.");
  }
  if (!staked()) {
    s->chips += *amount;
    s->bought += *amount;
    if (s->status == kOutOfChips && s->chips >= table_.boot) s->status = kWaiting;
    sendRoomInfo(s->name + " added " + std::to_string(*amount) + " chips.");
    return maybeStart();
  }
  if (wallet_->leaseLost()) return tell(user, "Server not Responding. Try again!");
  const std::string key = newKey();
  inflight_.insert(key);
  ++s->busy;
  // The callback takes the name, key and amount by value and not the seat pointer, because seats_
  // may change before the wallet answers. Until then busy counts the call as open.
  const std::int64_t a = *amount;
  wallet_->hold(
      key, tableName() + " seat", {{s->account, a}},
      [this, user, key, a](const room::RoomWallet::Reply& r) { topUpHeld(user, key, a, r); });
}

void TeenPattiLogic::topUpHeld(const std::string& user, const std::string& key, std::int64_t amount,
                               const room::RoomWallet::Reply& r) {
  inflight_.erase(key);
  Seat* s = find(user);
  const bool ok = !r.failed && r.result.ok();
  if (s) --s->busy;
  if (!s || s->gone) {
    if (ok || r.failed) releaseKey(key);
    return;
  }
  if (!ok) {
    if (r.failed) releaseKey(key);
    refuse(user, "ADD_COIN above the balance");
    return tell(user, r.failed ? "Server not Responding. Try again!" : kLowBalance);
  }
  // The three are raised together: a seat bought with 500 that adds 200 has holds worth 700 and a
  // bought of 700, so the top-up itself shows neither as profit nor as loss.
  s->holds.push_back({key, amount});
  s->chips += amount;
  s->bought += amount;
  if (s->status == kOutOfChips && s->chips >= table_.boot) s->status = kWaiting;
  log(user + " adds " + std::to_string(amount) + " chips");
  sendRoomInfo(s->name + " added " + std::to_string(amount) + " chips.");
  maybeStart();
}

// The client takes the tip off its chips before any answer; a refused one
// is answered with the real chips.
void TeenPattiLogic::tip(const std::string& user, const Incoming& m) {
  Seat* s = find(user);
  if (!s || s->gone) return refuse(user, "TIP from a player not seated");
  // A message without the coin field yields an empty optional, which is unequal to kTip and so is
  // refused like a wrong amount.
  if (m.integer(Tags::COIN) != kTip || s->chips < kTip) {
    refuse(user, "TIP that the chips cannot pay");
    return tell(user, "Your Account balence is very low.");
  }
  s->chips -= kTip;
  // No money moves yet. The tip is only noted against the seat's holds and is paid to the house
  // when they are settled.
  s->owed += kTip;
  toAll(out::tip(user));
}

void TeenPattiLogic::myProfit(const std::string& user) {
  Seat* s = find(user);
  if (!s) return refuse(user, "MY_PROFIT from a player not seated");
  // Chips in the pot and tips already count as spent: after buying 500, betting 40 and tipping 10,
  // the seat has 450 chips and the answer is -50.
  toOne(user, out::profitLoss(user, s->chips - s->bought));
}

// The server knows the cards: the real hand, once seen, or nothing.
void TeenPattiLogic::myCard(const std::string& user) {
  Seat* s = find(user);
  if (!s || !s->inRound || !s->seen) return refuse(user, "MY_CARD before its cards are seen");
  toOne(user, out::hand(user, s->cards));
}

// ---- standing up and leaving ----------------------------------------------------------

void TeenPattiLogic::standUp(const std::string& user) {
  Seat* s = find(user);
  if (!s || s->gone) return refuse(user, "STAND_UP from a player not seated");
  if (committed(*s) || phase_ == Phase::Ending) {
    s->standAfter = true;
    return tell(user, "You will stand up when this round ends.");
  }
  if (s->inRound && phase_ == Phase::Choosing) return withdraw(*s, false);
  standNow(*s, false);
}

// Chips in a running round's pot stay with the seat until the round is paid.
bool TeenPattiLogic::committed(const Seat& s) const {
  // inRound is deliberately not part of the test: a seat that is out of the round but has coins in
  // the pot is still committed, and its holds may not be given back early.
  return (phase_ == Phase::Betting || phase_ == Phase::SideShow) && s.betCoin > 0;
}

// A leaver in a round packs first; its seat goes when the round ends, its
// chips with it.
void TeenPattiLogic::leave(const std::string& user, bool announced) {
  // Dropping the buy-in is enough to cancel it. When its hold is answered, held() finds no entry
  // and releases the chips.
  std::erase_if(buying_, [&](const Buying& b) { return b.user == user; });
  Seat* s = find(user);
  if (!s || s->gone) {
    if (announced) toOne(user, out::playerLeftRoom(user));
    return;
  }
  log(user + " leaves the table");
  if (s->inRound && phase_ == Phase::Choosing) {
    toAll(out::playerLeftRoom(user));
    return withdraw(*s, true);
  }
  if (!committed(*s) && phase_ != Phase::Ending) {
    toAll(out::playerLeftRoom(user));
    return standNow(*s, true);
  }
  // From here the seat is only marked, because its holds are still needed to pay the round. One
  // that is already out of the round has nothing to pack, so the room is just told.
  s->gone = true;
  if (!s->inRound || phase_ == Phase::Ending) return toAll(out::playerLeftRoom(user));
  s->result = "left";
  // A side show cannot wait for someone who has gone, whether they asked or were asked. It is
  // closed as declined, and that path carries the round on instead of afterOut().
  if (phase_ == Phase::SideShow && (sideFrom_ == user || sideTo_ == user)) {
    s->inRound = false;
    s->status = kLeft;
    packMessages(*s, s->name + " left the table.");
    toAll(out::playerLeftRoom(user));
    return sideShowAnswered(false);
  }
  const bool theirTurn = turn_ == user;
  s->inRound = false;
  s->status = kLeft;
  packMessages(*s, s->name + " left the table.");
  toAll(out::playerLeftRoom(user));
  // afterOut() gets the leaver's name only if it was their turn, and an empty string otherwise.
  afterOut(theirTurn ? user : std::string());
}

// Out of a round that is not dealt yet (the dealer is being asked): the
// seat goes at once, and the round with it when fewer than two are left.
void TeenPattiLogic::withdraw(Seat& s, bool left) {
  s.inRound = false;
  // This erases the seat, so s must not be touched afterwards. If three were in the round, two
  // remain and the dealer's choice goes on with its timer; if two were, the single player left is
  // freed and the table goes back to Idle.
  standNow(s, left);
  if (inRound().size() >= 2) return;
  stopTimer();
  for (auto& o : seats_) o.inRound = false;
  phase_ = Phase::Idle;
  maybeStart();
}

// Off the table now: the chips go back to the balance (tips to the house).
void TeenPattiLogic::standNow(Seat& s, bool left) {
  // Copies are needed because s refers into seats_: the erase below moves or destroys it, while
  // the comparison and the messages still need the name.
  const std::string id = s.id, name = s.name;
  // Must come before the erase, since the list of holds lives in the seat.
  returnChips(s);
  std::erase_if(seats_, [&](const Seat& o) { return o.id == id; });
  // Someone who stands up stays in the room as a watcher. For a leaver the caller has already sent
  // the leaving message, or does not want this one.
  if (!left && isMember(id)) {
    log(id + " stands up");
    toAll(out::playerStatusChange(id, kWatching, name + " is watching the game."));
  }
  sendRoomInfo();
}

void TeenPattiLogic::returnChips(Seat& s) {
  if (!wallet_ || s.holds.empty()) return;
  std::int64_t held = 0;
  for (const auto& h : s.holds) held += h.amount;
  if (s.owed == 0) {
    for (const auto& h : s.holds) releaseKey(h.key);
  } else {
    // The amount is worked out from the holds and not from s.chips. Holds of 500 and 200 with 30
    // in tips owed give 670 back to the player and 30 to the house. With nothing owed, the holds
    // are simply released whole.
    SeatMoney money{s.account, s.holds, held - s.owed, s.owed, 0};
    for (auto& st : settlements({money}, {}, 0)) settle(std::move(st), 0);
  }
  // Emptied so that neither another call nor the destructor releases the same holds again.
  s.holds.clear();
  s.owed = 0;
}

void TeenPattiLogic::startGame(const std::string& user) {
  if (!table_.privateTable) return refuse(user, "START_GAME at a public table");
  if (user != host()) {
    refuse(user, "START_GAME from another than the host");
    return tell(user, "Only the table's host can start the game.");
  }
  if (phase_ != Phase::Idle) return refuse(user, "START_GAME while a round runs");
  if (eligible().size() < 2) {
    refuse(user, "START_GAME with fewer than two players");
    return tell(user, "At least two players with chips are needed to start.");
  }
  privateStarted_ = true;
  startRound();
}

// ---- settings -------------------------------------------------------------------------

void TeenPattiLogic::readSettings(std::function<void()> then) {
  room::RoomAccounts* accounts = room_->accounts();
  // then() runs on every path: at once when there are no accounts, and after a failed read too,
  // because applySettings() just returns. A round waiting for the settings is therefore not
  // stopped by an error there.
  if (!accounts) return then();
  accounts->settings({std::string(kTeenPattiTurnSeconds), std::string(kTeenPattiCommission),
                      std::string(kTeenPattiPauseSeconds)},
                     [this, then = std::move(then)](const room::RoomAccounts::Settings& s) {
                       applySettings(s);
                       then();
                     });
}

void TeenPattiLogic::applySettings(const room::RoomAccounts::Settings& s) {
  // The values in force stay as they are; before any good read those are 20 seconds a turn, a
  // pause of 5 seconds and no commission.
  if (s.failed) return log("cannot read the settings: " + s.error);
  auto value = [&](std::string_view key) {
    auto it = s.values.find(std::string(key));
    // A missing setting becomes an empty text, which the checks below log and pass over like a
    // malformed one.
    return it == s.values.end() ? std::string() : it->second;
  };
  auto seconds = [&](std::string_view key, std::chrono::milliseconds& into) {
    const std::string t = value(key);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // "2.5" becomes 2500 ms. The range also keeps out "inf" and "nan", which from_chars accepts as
    // numbers; a NaN fails both comparisons. Each setting is judged alone, so a bad one does not
    // hold back the others.
    if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && v >= 0.05 && v <= 3600)
      into = std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(v * 1000)));
    else
      log("the setting " + std::string(key) + " is not 0.05 to 3600 seconds");
  };
  seconds(kTeenPattiTurnSeconds, turnTime_);
  seconds(kTeenPattiPauseSeconds, pause_);
  const std::string c = value(kTeenPattiCommission);
  int percent = 0;
  // Whole percents only: "2.5" stops the parse at the point and leaves the commission unchanged.
  auto rc = std::from_chars(c.data(), c.data() + c.size(), percent);
  if (!c.empty() && rc.ec == std::errc() && rc.ptr == c.data() + c.size() && percent >= 0 &&
      percent <= 100)
    commission_ = percent;
  else
    log("the setting " + std::string(kTeenPattiCommission) + " is not a percent from 0 to 100");
}

}  // namespace zv::server::teenpatti
