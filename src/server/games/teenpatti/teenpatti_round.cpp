// TeenPattiLogic, round half: the start, the variation, the boot and the
// deal, the turns and their time limit, bets, shows and side shows, the
// end of a round and its payout.
#include <algorithm>
#include <utility>

#include "server/games/teenpatti/teenpatti_logic.h"
#include "teenpatti/rules/hand_rank.h"
#include "teenpatti/rules/pot_split.h"

namespace zv::server::teenpatti {

namespace rules = zv::teenpatti::rules;

void TeenPattiLogic::stopTimer() {
  if (timer_) room_->cancelTimer(timer_);
  timer_ = 0;
}

void TeenPattiLogic::setTimer(std::chrono::milliseconds d, std::function<void()> fn) {
  stopTimer();
  timer_ = room_->startTimer(d, [this, fn = std::move(fn)] {
    timer_ = 0;
    fn();
  });
}

std::vector<TeenPattiLogic::Seat*> TeenPattiLogic::inRound() {
  std::vector<Seat*> out;
  for (int c = 0; c < kChairs; ++c)
    if (Seat* s = atChair(c); s && s->inRound) out.push_back(s);
  return out;
}

// The next seat still in the round after s, round the table.
TeenPattiLogic::Seat* TeenPattiLogic::nextInRound(const Seat& s) {
  for (int k = 1; k < kChairs; ++k)
    if (Seat* o = atChair((s.chair + k) % kChairs); o && o->inRound) return o;
  return nullptr;
}

// The nearest earlier seat still in the round: its last bet is the stake,
// and it is the one a side show is asked of.
TeenPattiLogic::Seat* TeenPattiLogic::previousInRound(const Seat& s) {
  for (int k = 1; k < kChairs; ++k)
    if (Seat* o = atChair((s.chair - k + kChairs) % kChairs); o && o->inRound) return o;
  return nullptr;
}

// Seats that can play the next round: present, standing for nothing, no
// wallet call under way, and chips for the boot.
std::vector<TeenPattiLogic::Seat*> TeenPattiLogic::eligible() {
  std::vector<Seat*> out;
  for (int c = 0; c < kChairs; ++c) {
    Seat* s = atChair(c);
    if (s && !s->gone && !s->standAfter && s->busy == 0 && s->chips >= table_.boot &&
        isMember(s->id))
      out.push_back(s);
  }
  return out;
}

// A public table starts when two can play; a private one once its host
// has started it.
void TeenPattiLogic::maybeStart() {
  if (phase_ != Phase::Idle || timer_) return;
  if (table_.privateTable && !privateStarted_) return;
  if (eligible().size() < 2) return;
  setTimer(options_.startDelay, [this] { startRound(); });
}

void TeenPattiLogic::startRound() {
  stopTimer();
  if (phase_ != Phase::Idle) return;
  if (staked() && wallet_->leaseLost()) {
    log("this server's wallet node lost its lease: no new round");
    return;
  }
  phase_ = Phase::Choosing;
  readSettings([this] {
    auto players = eligible();
    if (players.size() < 2) {
      phase_ = Phase::Idle;
      return;
    }
    ++round_;
    // The dealer moves to the next player after the last one.
    Seat* dealer = players.front();
    for (int k = 1; k <= kChairs; ++k) {
      const int chair = (dealer_ + k + kChairs) % kChairs;
      auto it = std::find_if(players.begin(), players.end(),
                             [&](const Seat* s) { return s->chair == chair; });
      if (it != players.end()) {
        dealer = *it;
        break;
      }
    }
    dealer_ = dealer->chair;
    for (Seat* s : players) s->inRound = true;
    if (!table_.variations) return deal(rules::Variation::Classic);
    toAll(out::askVariation(dealer->id));
    setTimer(options_.variationWait, [this] { chooseVariation(0); });
  });
}

// Only the dealer's answer counts, and only while it is asked; a classic
// table's client sends one unasked at every start.
void TeenPattiLogic::variationType(const std::string& user, const Incoming& m) {
  Seat* dealer = atChair(dealer_);
  if (phase_ != Phase::Choosing || !dealer || dealer->id != user || !timer_)
    return refuse(user, "VARIATION_TYPE unasked");
  auto v = m.integer(Tags::VARATION);
  chooseVariation(v ? static_cast<int>(*v) : 0);
}

// 2 to 6 as asked; 1 (all today's clients answer 1) or none draws one of them.
void TeenPattiLogic::chooseVariation(int asked) {
  stopTimer();
  if (phase_ != Phase::Choosing) return;
  if (asked < 2 || asked > rules::kLastVariation)
    asked = 2 + static_cast<int>(options_.random(rules::kLastVariation - 1));
  deal(*rules::variationOf(asked));
}

void TeenPattiLogic::deal(rules::Variation v) {
  const rules::RoundDraw draw = rules::drawRound(v, options_.random);
  rules_ = rules::roundRules(v, draw);
  jokerCard_ = draw.jokerCard;
  toAll(out::gameVariation(rules::numberOf(v)));
  if (jokerCard_ != rules::kNoCard) toAll(out::jokerCard(jokerCard_));

  // From the dealer's left: the boot, then the cards.
  std::vector<Seat*> order;
  for (int k = 1; k <= kChairs; ++k)
    if (Seat* s = atChair((dealer_ + k) % kChairs); s && s->inRound) order.push_back(s);
  pot_ = 0;
  const rules::Deck deck = options_.deck ? options_.deck() : rules::shuffledDeck(options_.random);
  std::size_t next = 0;
  for (Seat* s : order) {
    const std::int64_t before = s->chips;
    s->chips -= table_.boot;
    s->betCoin = s->lastBet = table_.boot;
    s->seen = s->shown = false;
    s->blindTurns = 0;
    s->result.clear();
    s->status = kBlind;
    s->lastAction = "BOOT";
    for (int& c : s->cards) c = deck[next++];
    pot_ += table_.boot;
    toAll(out::collectBootAmount(s->id, before, table_.boot, pot_,
                                 s->name + " paid the boot of " + std::to_string(table_.boot)));
    toAll(out::lastAction(s->id, "BOOT"));
  }
  for (auto& s : seats_)
    if (!s.inRound) s.status = s.chips < table_.boot ? kOutOfChips : kWaiting;
  log("round " + std::to_string(round_) + " dealt to " + std::to_string(order.size()) +
      " players, variation " + rules::variationName(v));
  sendRoomInfo("Round " + std::to_string(round_) + ": " + rules::variationName(v));
  std::vector<out::Dealt> dealt;
  for (Seat* s : order) dealt.push_back({s->id, jokerCard_, kHidden});
  toAll(out::cardsInfo("Cards are dealt.", dealt));
  phase_ = Phase::Betting;
  startTurn(*order.front());
}

std::optional<rules::BetOffers> TeenPattiLogic::offersFor(const Seat& s) {
  Seat* prev = previousInRound(s);
  const std::int64_t stake = prev ? prev->lastBet : table_.boot;
  const int prevStatus = prev && prev->seen ? kSeen : kBlind;
  return rules::betOffers(static_cast<std::int32_t>(stake), prevStatus, s.seen ? kSeen : kBlind,
                          table_.boot, table_.chaalLimit);
}

void TeenPattiLogic::startTurn(Seat& s) {
  auto players = inRound();
  if (players.size() == 1) return finish(players, true);
  if (pot_ >= table_.potLimit) {
    toAll(out::potLimitReached("The pot limit is reached: show."));
    return showdown("The pot limit is reached.");
  }
  // The client does not count blind turns: at the limit the logic sees.
  if (!s.seen && s.blindTurns >= table_.maxBlind)
    see(s, s.name + " played the blind limit and sees the cards.");
  Seat* prev = previousInRound(s);
  turn_ = s.id;
  phase_ = Phase::Betting;
  toAll(out::roomBetting(s.id, prev ? prev->lastBet : table_.boot, s.chips,
                         prev ? prev->id : std::string(), prev && prev->seen ? kSeen : kBlind,
                         static_cast<int>(players.size()), s.name + "'s turn."));
  setTimer(turnLimit(), [this] { timeout(); });
}

void TeenPattiLogic::see(Seat& s, const std::string& line) {
  s.seen = true;
  s.status = kSeen;
  s.lastAction = "SEEN";
  toAll(out::cardSeen(s.id, line));
  toAll(out::playerStatusChange(s.id, kSeen, line));
  toAll(out::lastAction(s.id, "SEEN"));
  toOne(s.id, out::hand(s.id, s.cards));
}

void TeenPattiLogic::cardShowRequest(const std::string& user, const Incoming&) {
  Seat* s = find(user);
  if (!s || !s->inRound || (phase_ != Phase::Betting && phase_ != Phase::SideShow))
    return refuse(user, "CARD_SHOW_REQUEST outside a round");
  if (s->seen) return toOne(user, out::hand(user, s->cards));
  see(*s, s->name + " has seen the cards.");
}

void TeenPattiLogic::betAcceptance(const std::string& user, const Incoming& m) {
  Seat* s = find(user);
  if (!s || phase_ != Phase::Betting || turn_ != user)
    return refuse(user, "BET_ACCEPTANCE out of turn");
  auto accepted = m.boolean(Tags::ACCEPTANCE);
  auto show = m.boolean(Tags::SIDE_SHOW_REQUEST);
  if (!accepted) return refuse(user, "BET_ACCEPTANCE without ACCEPTANCE");
  if (!*accepted) {
    // A pack carries whatever amount the client last bet: it is not read.
    s->misses = 0;
    return pack(*s, kPacked, s->name + " packed.", s->id);
  }
  auto amount = m.integer(Tags::BET_AMOUNT);
  auto offers = offersFor(*s);
  if (!amount || !offers ||
      !offers->offers(static_cast<std::int32_t>(std::clamp<std::int64_t>(*amount, -1, 0x7fffffff))))
    return refuse(user, "a bet other than the two offered");
  if (*amount > s->chips) return refuse(user, "a bet above the player's chips");
  const auto players = inRound();
  if (show && *show && players.size() > 2) {
    Seat* prev = previousInRound(*s);
    if (!s->seen || !prev || !prev->seen)
      return refuse(user, "a side show unless both players have seen");
    s->misses = 0;
    placeBet(*s, *amount, "SIDE SHOW");
    stopTimer();
    turn_.clear();
    phase_ = Phase::SideShow;
    sideFrom_ = s->id;
    sideTo_ = prev->id;
    toAll(out::sideShowTransfer(sideFrom_, sideTo_,
                                s->name + " asks " + prev->name + " for a side show."));
    setTimer(turnLimit(), [this] { sideShowAnswered(false); });
    return;
  }
  s->misses = 0;
  if (show && *show) {
    placeBet(*s, *amount, "SHOW");
    stopTimer();
    turn_.clear();
    toAll(out::playerAskedForShow(s->name + " asked for a show."));
    return showdown(s->name + " asked for a show.");
  }
  placeBet(*s, *amount, s->seen ? "CHAAL" : "BLIND");
  if (!s->seen) ++s->blindTurns;
  stopTimer();
  turn_.clear();
  if (Seat* next = nextInRound(*s)) startTurn(*next);
}

void TeenPattiLogic::placeBet(Seat& s, std::int64_t amount, const std::string& action) {
  s.chips -= amount;
  s.betCoin += amount;
  s.lastBet = amount;
  pot_ += amount;
  s.lastAction = action;
  toAll(out::playerResponded(s.id, true, amount, s.betCoin, s.chips, pot_,
                             s.name + " bet " + std::to_string(amount) + "."));
  toAll(out::lastAction(s.id, action));
}

// Out of the round; then the turn goes to the seat after `after` ("" when
// the turn stays where it is).
void TeenPattiLogic::pack(Seat& s, int status, const std::string& line, const std::string& after) {
  s.inRound = false;
  s.status = status;
  if (s.result.empty()) s.result = status == kTimedOut ? "timed out" : "packed";
  packMessages(s, line);
  afterOut(after);
}

void TeenPattiLogic::packMessages(Seat& s, const std::string& line) {
  s.lastAction = "PACK";
  toAll(out::playerResponded(s.id, false, 0, s.betCoin, s.chips, pot_, line));
  toAll(out::lastAction(s.id, "PACK"));
  toAll(out::playerStatusChange(s.id, s.status == kLeft ? kPacked : s.status, line));
}

// A seat left the round: the round ends with one left, or goes on with the
// next turn when it was the seat's.
void TeenPattiLogic::afterOut(const std::string& whoseTurn) {
  auto players = inRound();
  if (players.size() == 1) return finish(players, true);
  if (players.empty()) return newRound();
  if (whoseTurn.empty() || phase_ != Phase::Betting) return;
  stopTimer();
  turn_.clear();
  Seat* was = find(whoseTurn);
  if (Seat* next = was ? nextInRound(*was) : nullptr) startTurn(*next);
}

// The turn ran out: the player packs, shown as timed out; three in a row
// and it stands up when the round ends.
void TeenPattiLogic::timeout() {
  Seat* s = find(turn_);
  if (!s || phase_ != Phase::Betting) return;
  ++s->misses;
  log(s->id + " let the turn pass (" + std::to_string(s->misses) + " in a row)");
  if (s->misses >= kMissesToStand) s->standAfter = true;
  pack(*s, kTimedOut, s->name + " timed out.", s->id);
}

void TeenPattiLogic::sideShowAcceptance(const std::string& user, const Incoming& m) {
  if (phase_ != Phase::SideShow || user != sideTo_)
    return refuse(user, "SIDE_SHOW_ACCEPTANCE when no side show is asked of the player");
  if (m.text(Tags::SIDE_SHOW_TO_ID) != user || m.text(Tags::SIDE_SHOW_FROM_ID) != sideFrom_)
    return refuse(user, "SIDE_SHOW_ACCEPTANCE naming other players");
  auto accepted = m.boolean(Tags::ACCEPTANCE);
  if (!accepted) return refuse(user, "SIDE_SHOW_ACCEPTANCE without ACCEPTANCE");
  sideShowAnswered(*accepted);
}

// Accepted: the two see each other's hand and the weaker packs (the asker
// on equal hands). Declined or unanswered: play goes on after the asker.
void TeenPattiLogic::sideShowAnswered(bool accepted) {
  stopTimer();
  if (phase_ != Phase::SideShow) return;
  phase_ = Phase::Betting;
  const std::string fromId = std::exchange(sideFrom_, ""), toId = std::exchange(sideTo_, "");
  Seat* from = find(fromId);
  Seat* to = find(toId);
  if (accepted && from && to && from->inRound && to->inRound) {
    toOne(to->id, out::cardsInfoNew(from->id, from->cards));
    toOne(from->id, out::cardsInfoNew(to->id, to->cards));
    const int c = rules::compareHands(from->cards, to->cards, rules_);
    Seat& loser = c > 0 ? *to : *from;
    Seat& winner = c > 0 ? *from : *to;
    toAll(out::sideShowCardShow(from->id, to->id,
                                winner.name + " won the side show against " + loser.name + "."));
    return pack(loser, kPacked, loser.name + " lost the side show and packed.", from->id);
  }
  toAll(out::playerDeclinedSideShow((to ? to->name : toId) + " declined the side show."));
  auto players = inRound();
  if (players.size() <= 1) return afterOut("");
  if (from && from->inRound) {
    if (Seat* next = nextInRound(*from)) return startTurn(*next);
  }
  // The asker left meanwhile: the seat after its chair plays.
  for (int k = 1; k <= kChairs; ++k)
    if (Seat* s = atChair(((from ? from->chair : 0) + k) % kChairs); s && s->inRound)
      return startTurn(*s);
}

// Every hand still in the round is shown to all; the best wins, ties share.
void TeenPattiLogic::showdown(const std::string& line) {
  stopTimer();
  turn_.clear();
  auto players = inRound();
  log("round " + std::to_string(round_) + " ends in a show: " + line);
  std::vector<Seat*> best;
  for (Seat* s : players) {
    s->shown = true;
    toAll(out::cardsInfoNew(s->id, s->cards));
    if (best.empty()) {
      best.push_back(s);
      continue;
    }
    const int c = rules::compareHands(s->cards, best.front()->cards, rules_);
    if (c > 0) best.clear();
    if (c >= 0) best.push_back(s);
  }
  for (Seat* s : players)
    if (std::find(best.begin(), best.end(), s) == best.end()) s->result = "lost";
  finish(best, false);
}

void TeenPattiLogic::finish(const std::vector<Seat*>& winners, bool direct) {
  stopTimer();
  turn_.clear();
  sideFrom_.clear();
  sideTo_.clear();
  phase_ = Phase::Ending;
  // Everyone who paid into the pot this round.
  std::vector<Seat*> in;
  for (int c = 0; c < kChairs; ++c)
    if (Seat* s = atChair(c); s && s->betCoin > 0) in.push_back(s);
  std::vector<int> chairs;
  for (const Seat* w : winners) chairs.push_back(w->chair);
  const rules::PotSplit split = rules::splitPot(pot_, commission_, chairs, dealer_, kChairs);
  std::vector<std::int64_t> won;
  std::vector<Share> shares;
  for (std::size_t i = 0; i < winners.size(); ++i) {
    Seat* w = winners[i];
    const std::int64_t share = split.shares[i];
    won.push_back(share);
    shares.push_back({w->account, share});
    w->result = "won";
    toAll(out::winnerPlayer(w->id, share, direct,
                            w->name + " won " + std::to_string(share) + " chips."));
  }
  log("round " + std::to_string(round_) + " won by " + std::to_string(winners.size()) +
      " player(s), pot " + std::to_string(pot_) + ", commission " +
      std::to_string(split.commission));
  std::int64_t house = split.commission;
  for (const Seat* s : in) house += s->owed;
  record(in, winners, won, house);
  settleRound(in, shares, split.commission);
  for (std::size_t i = 0; i < winners.size(); ++i) winners[i]->chips += won[i];
  pot_ = 0;
  setTimer(pause_, [this] { newRound(); });
}

void TeenPattiLogic::record(const std::vector<Seat*>& in, const std::vector<Seat*>& winners,
                            const std::vector<std::int64_t>& won, std::int64_t house) {
  room::GameRecord g;
  g.game = "teenpatti";
  g.number = round_;
  g.house = house;
  for (const Seat* s : in) {
    for (const auto& h : s->holds) g.hold += (g.hold.empty() ? "" : ",") + h.key;
    std::int64_t paid = 0;
    for (std::size_t i = 0; i < winners.size(); ++i)
      if (winners[i] == s) paid = won[i];
    room::GameRecord::Seat r;
    r.user = s->id;
    r.account = s->account;
    r.result = s->result.empty() ? "lost" : s->result;
    r.coins = paid;
    r.name = s->name;
    r.net = paid - s->betCoin;
    r.cards = cardsJson(s->shown ? s->cards : kHidden);
    g.seats.push_back(std::move(r));
  }
  room_->recordGame(std::move(g));
}

// Every hold of the seats in the round is settled; each seat's chips are
// then held again (the wallet runs the room's calls in order, so the new
// holds find the payouts in the balances).
void TeenPattiLogic::settleRound(const std::vector<Seat*>& in, const std::vector<Share>& shares,
                                 std::int64_t commission) {
  if (!wallet_ || !staked()) {
    for (Seat* s : in) s->owed = 0;
    return;
  }
  std::vector<SeatMoney> money;
  for (const Seat* s : in) {
    std::int64_t held = 0;
    for (const auto& h : s->holds) held += h.amount;
    money.push_back({s->account, s->holds, held - s->betCoin - s->owed, s->owed, s->betCoin});
  }
  std::vector<Settlement> plan;
  try {
    plan = settlements(money, shares, commission);
  } catch (const std::exception& e) {
    // Cannot happen while the seats' figures are kept right; nothing moves
    // and the holds are given back whole.
    log(std::string("round ") + std::to_string(round_) + " cannot be paid out: " + e.what());
    for (Seat* s : in) {
      for (const auto& h : s->holds) releaseKey(h.key);
      s->holds.clear();
      s->chips = 0;
      s->standAfter = true;
    }
    return;
  }
  for (auto& st : plan) settle(std::move(st), 0);
  for (Seat* s : in) {
    s->holds.clear();
    s->owed = 0;
  }
  // The chips after the round, winnings included, back into holds.
  std::vector<std::pair<std::string, std::int64_t>> again;
  for (Seat* s : in) {
    std::int64_t chips = s->chips;
    for (std::size_t i = 0; i < shares.size(); ++i)
      if (shares[i].account == s->account) chips += shares[i].amount;
    if (chips <= 0 || s->gone || s->standAfter) continue;
    const std::string key = newKey();
    const std::string user = s->id;
    inflight_.insert(key);
    ++s->busy;
    wallet_->hold(key, tableName() + " seat", {{s->account, chips}},
                  [this, user, key, chips](const room::RoomWallet::Reply& r) {
                    inflight_.erase(key);
                    Seat* seat = find(user);
                    const bool ok = !r.failed && r.result.ok();
                    if (seat) --seat->busy;
                    if (!seat || seat->gone || seat->standAfter) {
                      if (ok || r.failed) releaseKey(key);
                      return;
                    }
                    if (!ok) {
                      if (r.failed) releaseKey(key);
                      log("cannot hold the chips of " + user + " again; the seat stands up");
                      seat->chips = 0;
                      seat->standAfter = true;
                      return;
                    }
                    seat->holds.push_back({key, chips});
                  });
  }
}

// A settle that fails is tried again with the same key (it pays at most
// once); one that cannot be paid is released: its chips go back whole.
void TeenPattiLogic::settle(Settlement st, int tries) {
  Settlement copy = st;
  wallet_->settle(
      "settle:" + st.hold, st.hold, std::move(st.payouts), st.house,
      [this, copy = std::move(copy), tries](const room::RoomWallet::Reply& r) {
        if (r.failed && tries < 5) {
          room_->startTimer(options_.settleRetry, [this, copy, tries] { settle(copy, tries + 1); });
          return;
        }
        if (r.failed || !r.result.ok()) {
          log("hold " + copy.hold + " was not paid out (" +
              (r.failed ? std::string("the store failed") : outcomeName(r.result.outcome)) +
              "); its chips go back");
          releaseKey(copy.hold);
        }
      });
}

// After the pause: the seats that asked stand up, the gone leave, and the
// next round starts when two can play.
void TeenPattiLogic::newRound() {
  stopTimer();
  phase_ = Phase::Idle;
  toAll(out::startNewGame("A new round starts."));
  std::vector<std::string> off;
  for (auto& s : seats_) {
    s.inRound = s.seen = s.shown = false;
    s.cards = kHidden;
    s.betCoin = s.lastBet = 0;
    s.blindTurns = 0;
    s.result.clear();
    s.lastAction = "";
    s.status = s.chips < table_.boot ? kOutOfChips : kWaiting;
    if (s.gone || s.standAfter) off.push_back(s.id);
  }
  for (const auto& id : off)
    if (Seat* s = find(id)) standNow(*s, s->gone);
  sendRoomInfo();
  maybeStart();
}

}  // namespace zv::server::teenpatti
