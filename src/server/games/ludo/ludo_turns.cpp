// LudoLogic, turn half: rolls, the tokens offered, moves, the time limit of
// each decision and the logic playing for a player who lets it pass.
#include <algorithm>

#include "server/games/ludo/ludo_logic.h"
#include "server/games/ludo/ludo_wire.h"

namespace zv::server::ludo {

namespace rl = zv::ludo::rules;

LudoLogic::Player* LudoLogic::current() {
  return turn_.empty() ? nullptr : find(turn_);
}

// The next player still in the match after p, round the table.
LudoLogic::Player* LudoLogic::nextAfter(const Player& p) {
  auto it =
      std::find_if(players_.begin(), players_.end(), [&](const Player& o) { return &o == &p; });
  if (it == players_.end()) return nullptr;
  const std::size_t from = static_cast<std::size_t>(it - players_.begin());
  for (std::size_t k = 1; k <= players_.size(); ++k) {
    Player& o = players_[(from + k) % players_.size()];
    if (o.playing) return &o;
  }
  return nullptr;
}

void LudoLogic::startTurn(Player& p) {
  if (!hold_.empty() && wallet_ && wallet_->leaseLost())
    return interrupt("this server's wallet node lost its lease");
  turn_ = p.id;
  dice_.reset();
  offered_.clear();
  actedThisTurn_ = missedThisTurn_ = false;
  toTable(out::turn(p.id));
  roll();
}

void LudoLogic::roll() {
  rolledValue_ = static_cast<int>(options_.random(6)) + 1;
  toTable(out::diceRoll(turn_, rolledValue_));
  await(Await::Roll);
}

void LudoLogic::diceRollDone(const std::string& user, const Incoming& m) {
  if (await_ != Await::Roll || user != turn_)
    return refuse(user, "DICE_ROLL_DONE when no roll of theirs is shown");
  if (auto who = m.text("PLAYER"); who && *who != user)
    return refuse(user, "DICE_ROLL_DONE in another player's name");
  if (m.integer("VALUE") != rolledValue_)
    return refuse(user, "DICE_ROLL_DONE with a value that was not rolled");
  actedThisTurn_ = true;
  rolled();
}

// The roll has been shown: relayed with its value, then what it leads to.
void LudoLogic::rolled() {
  stopAwaiting();
  toTable(out::diceRollDone(turn_, rolledValue_));
  const auto next = dice_.rolled(rolledValue_);
  toTable(out::totalDice(turn_, dice_.values()));
  switch (next) {
    case rl::TurnDice::Next::RollAgain:
      return roll();
    case rl::TurnDice::Next::Forfeit:
      log(turn_ + " rolled three sixes: the turn is lost");
      return endTurn();
    case rl::TurnDice::Next::Play:
      return offer();
  }
}

// The tokens that can use a value left, or on to what follows when none can.
void LudoLogic::offer() {
  Player* p = current();
  offered_ = board_->options(p->seat, dice_.values());
  if (offered_.empty()) {
    if (!dice_.values().empty()) {
      dice_.discard();
      toTable(out::totalDice(turn_, dice_.values()));
    }
    return afterValues();
  }
  for (const auto& o : offered_) toTable(out::readyGoti(turn_, o.token, o.values));
  await(Await::Choice);
}

void LudoLogic::selectGoti(const std::string& user, const Incoming& m) {
  if (await_ != Await::Choice || user != turn_)
    return refuse(user, "SELECT_GOTI when no token of theirs is offered");
  if (auto who = m.text("PLAYER"); who && *who != user)
    return refuse(user, "SELECT_GOTI in another player's name");
  const auto token = m.integer("POSITION");
  const auto value = m.integer("STEPS");
  const bool offered =
      token && value && std::any_of(offered_.begin(), offered_.end(), [&](const rl::Option& o) {
        return o.token == *token &&
               std::find(o.values.begin(), o.values.end(), *value) != o.values.end();
      });
  if (!offered) return refuse(user, "SELECT_GOTI of a token or value not offered");
  actedThisTurn_ = true;
  play(*token, *value);
}

void LudoLogic::play(int token, int value) {
  stopAwaiting();
  Player* p = current();
  dice_.use(value);
  offered_.clear();
  const rl::Move mv = board_->move(p->seat, token, value);
  toTable(out::moveGoti(p->id, token, mv.from, mv.to));
  for (const rl::Cut& c : mv.cuts) {
    auto victim = std::find_if(players_.begin(), players_.end(),
                               [&](const Player& o) { return o.seat == c.seat; });
    if (victim != players_.end()) toTable(out::moveGoti(victim->id, c.token, c.from, -1));
  }
  if (mv.home) toTable(out::gotiWin(p->id, token));
  if (!mv.cuts.empty() || mv.home) dice_.earnExtraRoll();
  if (board_->hasWon(p->seat)) return finish(*p);
  toTable(out::totalDice(p->id, dice_.values()));
  if (!dice_.values().empty()) return offer();
  afterValues();
}

void LudoLogic::afterValues() {
  if (dice_.takeExtraRoll()) return roll();
  endTurn();
}

// A turn the logic played wholly counts as missed, unless the player's
// connection was lost (the room server's recovery allowance rules those);
// three in a row remove a player.
void LudoLogic::endTurn() {
  stopAwaiting();
  Player* p = current();
  if (!p) return;
  if (actedThisTurn_)
    p->misses = 0;
  else if (missedThisTurn_ && !p->paused)
    ++p->misses;
  if (p->misses >= kMissedTurnsToRemove) {
    log(p->id + " missed " + std::to_string(p->misses) + " turns in a row and is removed");
    toTable(out::removePlayer(p->id));
    turn_.clear();
    playerOut(*p, "removed");
    if (phase_ != Phase::Playing) return;  // that ended the match
  }
  if (Player* next = nextAfter(*p)) startTurn(*next);
}

void LudoLogic::await(Await what) {
  await_ = what;
  deadline_ = room_->now() + turnTime_;
  toTable(out::timer(secondsLeft()));
  timer_ = room_->startTimer(turnTime_, [this] {
    timer_ = 0;
    timeout();
  });
}

void LudoLogic::stopAwaiting() {
  if (await_ == Await::Nothing) return;
  await_ = Await::Nothing;
  if (timer_) room_->cancelTimer(timer_);
  timer_ = 0;
  toTable(out::stopTimer());
}

// The time is up: the logic rolls, or moves the first offered token by its
// first value.
void LudoLogic::timeout() {
  const Await was = await_;
  if (was == Await::Nothing) return;
  missedThisTurn_ = true;
  if (was == Await::Roll) return rolled();
  const rl::Option first = offered_.front();
  play(first.token, first.values.front());
}

int LudoLogic::secondsLeft() const {
  const auto left = deadline_ - room_->now();
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
}

}  // namespace zv::server::ludo
