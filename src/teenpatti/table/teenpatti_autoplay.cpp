/*
 * Plays the local seat by clicking its buttons, with one step() per update while switched on.
 * step() takes its cases in order: a side show question, the join button, then the turn, which it
 * tracks by whether the bottom panel is shown. A planned move is clicked and kept in asked_, and
 * the matching room message then moves it from plan to done; seeing cards is settled by the seat's
 * state instead. onCollectBootAmount() clears the round's state, so an unconfirmed move stays
 * planned.
 */
#include "teenpatti/table/teenpatti_autoplay.h"

#include "app/player_details.h"
#include "platform/engine.h"
#include "teenpatti/table/bottom_teenpatti.h"
#include "teenpatti/table/current_player_teenpatti.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/side_show_popup.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/tags_teenpatti.h"

namespace zv::teenpatti {

using S = ServerTagsTeenpatti;
using P = PlayerTagsTeenPatti;

namespace {
constexpr int kPackedStatus = 4;

bool shown(const Node* n) {
  return n && n->activeInHierarchy();
}
bool pressable(const Node* n) {
  return shown(n) && n->button && n->button->interactable;
}

std::string joined(const std::vector<std::string>& moves) {
  std::string out;
  for (const auto& m : moves) out += (out.empty() ? "" : " ") + m;
  return out;
}
}  // namespace

bool TeenPattiAutoplay::knownMove(const std::string& move) {
  return move == "see" || move == "chaal" || move == "sideshow" || move == "show" || move == "pack";
}

void TeenPattiAutoplay::fields(Fields& f) {
  f.field("blindTurns", blindTurns);
  f.readOnly("on", on ? "true" : "false");
  f.readOnly("plan", joined(plan));
  f.readOnly("done", joined(done));
}

// Empty once this round's move is made or while one awaits the server, so step() then plays an
// ordinary turn.
const std::string& TeenPattiAutoplay::goal() const {
  static const std::string none;
  return plan.empty() || goalMet_ || !asked_.empty() ? none : plan.front();
}

void TeenPattiAutoplay::met() {
  done.push_back(plan.front());
  plan.erase(plan.begin());
  goalMet_ = true;
}

void TeenPattiAutoplay::awake() {
  listen<&TeenPattiAutoplay::onCollectBootAmount>(GameDelegateTeenPatti::onCollectBootAmount);
  listen<&TeenPattiAutoplay::onRecivedMassage>(GameDelegateTeenPatti::onRecivedMassage);
}

void TeenPattiAutoplay::onRecivedMassage(const std::string& sender, const std::string& msg) {
  // plan is public and can change while a move awaits its answer, so an answer counts only if that
  // move is still next.
  if (asked_.empty() || plan.empty() || plan.front() != asked_) return;
  guarded("onRecivedMassage", [&] {
    const TableMessage m(sender, msg);
    if (m.fromPlayer()) return;
    const std::string me = prefs().getString(app::PlayerDetails::PLAYER_ID);
    const std::string& tag = m.tag();
    bool confirmed = false;
    if (asked_ == "chaal")
      confirmed = tag == S::PLAYER_RESPONDED && m.text(P::PLAYER_ID) == me &&
                  m.textOr(S::ACCEPTANCE) == "True";
    else if (asked_ == "pack")
      confirmed = tag == S::PLAYER_STATUS_CHANGE && m.text(P::PLAYER_ID) == me &&
                  m.integer(P::PLAYER_STATUS) == kPackedStatus;
    else if (asked_ == "sideshow")
      confirmed = tag == S::SIDE_SHOW_TRANSFER && m.text(S::SIDE_SHOW_FROM_ID) == me;
    else if (asked_ == "show")
      confirmed = tag == S::PLAYER_ASKED_FOR_SHOW;
    if (!confirmed) return;
    asked_.clear();
    met();
  });
}

void TeenPattiAutoplay::onCollectBootAmount(int) {
  blindTurns = 0;
  seeAsked_ = false;
  goalMet_ = false;
  asked_.clear();
}

template <class T>
T* TeenPattiAutoplay::find(std::function<void(T*&)>& probe) {
  // The probe saved by the first scene search spares later calls that search; once the component
  // is gone it leaves found null and the search runs again.
  T* found = nullptr;
  if (probe) probe(found);  // sets found only while the component lives
  if (found) return found;
  found = scene().findObjectOfType<T>(true);
  if (found) probe = found->bound([found](T*& out) { out = found; });
  return found;
}

void TeenPattiAutoplay::update() {
  if (on) step();
}

bool TeenPattiAutoplay::step() {
  Engine& e = engine();
  if (auto* popup = find(popup_); popup && shown(&popup->node()))
    if (Node* accept = popup->node().find("AcceptBtn"); pressable(accept)) return !e.click(*accept);
  CurrentPlayerTeenpatti* seat = find(seat_);
  if (seat && pressable(seat->JoinBtn)) {
    // One press for as long as the button stays pressable; the flag clears once it is not.
    if (joinPressed_) return false;
    joinPressed_ = true;
    return !e.click(*seat->JoinBtn);
  }
  joinPressed_ = false;
  BottomTeenpatti* bottom = find(bottom_);
  if (!bottom || !seat || !shown(bottom->Panel)) {
    // A blind turn counts when the panel closes, and only if a choice was made in it.
    if (turnOpen_ && acted_ && bottom && bottom->MyStatus == 1) ++blindTurns;
    turnOpen_ = acted_ = false;
    return false;
  }
  const double now = e.time();
  if (!turnOpen_) {
    turnOpen_ = true;
    turnAt_ = now;
  }
  // With the turn opened at 10.0 the first choice comes from about 10.6, and acted_ blocks a
  // second one in the same turn.
  if (acted_ || now - turnAt_ < kThinkSeconds) return false;
  const std::string& want = goal();
  const bool seeNow = want == "see" || want == "sideshow";
  // With blindTurns at 2 the cards are seen on the third turn; a see or sideshow goal does it on
  // the first.
  if (bottom->MyStatus == 1 && (blindTurns >= 2 || seeNow)) {
    if (!seeAsked_ && pressable(seat->SeeBtn)) {
      seeAsked_ = true;
      seeAt_ = now;
      return !e.click(*seat->SeeBtn);
    }
    // The seen state changes the amounts: wait for it a while.
    if (seeAsked_ && now - seeAt_ < kSeeWaitSeconds) return false;
  }
  if (want == "see" && seeAsked_ && bottom->MyStatus == 2) met();
  acted_ = true;
  Node* planned = nullptr;
  if (want == "pack") {
    planned = bottom->PackBtn;
  } else if (want == "show" && bottom->TOTAL_ACTIVE_PLAYERS < 3) {
    planned = bottom->ShowBtn;
  } else if (want == "sideshow" && bottom->MyStatus == 2 && bottom->TOTAL_ACTIVE_PLAYERS >= 3) {
    planned = pressable(bottom->SideShow) ? bottom->SideShow : bottom->ShowBtn;
  }
  // A planned move that is not possible now falls through to the ordinary choice below and stays
  // planned.
  if (pressable(planned)) {
    if (e.click(*planned)) return false;
    asked_ = want;
    return true;
  }
  std::int32_t coins = 0;
  if (auto v = parseInt32(seat->totalCoin ? seat->totalCoin->textValue() : "")) coins = *v;
  const bool chance = plan.empty() && e.random().range(0, kPackOneIn) == 0;
  // Unreadable coins count as 0. With a minimum bet of 100, 99 coins pack and 100 can bet.
  const bool pack = chance || coins < bottom->minimumBet;
  Node* choice = pack ? bottom->PackBtn : bottom->minimumBetBtn;
  if (!pressable(choice)) choice = bottom->PackBtn;
  if (!pressable(choice)) return false;
  if (e.click(*choice)) return false;
  // Left unset when the pack button stood in for the bet, so the chaal stays planned.
  if (want == "chaal" && choice == bottom->minimumBetBtn) asked_ = want;
  return true;
}

}  // namespace zv::teenpatti
