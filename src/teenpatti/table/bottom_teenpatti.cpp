/*
 * Turns the room server's table messages into betting offers for the local player and sends back
 * the one chosen. Messages come in through onRecivedMassage to handle, which stores the stake, the
 * statuses and the player count; updateBetSystem then derives the amounts and writes them on the
 * buttons. The two bet controls read their amount back from those texts, while ChalAction and
 * ShowAction use the stored fields. The choice goes into the shared
 * GameControllerTeenPatti::BetAmount, which coinValidation checks before a bet or show request is
 * sent. ROOM_INFO has to supply MaxBetAmt before a turn can offer an amount.
 */
#include "teenpatti/table/bottom_teenpatti.h"

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "teenpatti/rules/betting.h"
#include "teenpatti/table/current_player_teenpatti.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/tags_teenpatti.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;
using S = ServerTagsTeenpatti;
using P = PlayerTagsTeenPatti;

namespace {
// Node members start as null and may stay unbound, so both helpers skip a null and a handler can
// run on a partly bound panel.
void show(Node* n, bool on) {
  if (n) n->setActive(on);
}
void usable(Node* n, bool on = true) {
  if (n) n->btn().interactable = on;
}
}  // namespace

void BottomTeenpatti::fields(Fields& f) {
  f.field("Panel", Panel);
  f.field("SideShow", SideShow);
  f.field("stakeAmount", stakeAmount);
  f.field("currentAmount", currentAmount);
  f.field("minimumBet", minimumBet);
  f.field("maximumBet", maximumBet);
  f.field("MyStatus", MyStatus);
  f.field("PreviousPlayerStatus", PreviousPlayerStatus);
  f.field("previousPlayerId", previousPlayerId);
  f.field("TOTAL_ACTIVE_PLAYERS", TOTAL_ACTIVE_PLAYERS);
  f.field("currentPlayer", currentPlayer);
  f.field("minimumBettext", minimumBettext);
  f.field("maximumBettext", maximumBettext);
  f.field("minimumBetTitle", minimumBetTitle);
  f.field("maximumBetTitle", maximumBetTitle);
  f.field("showTitle", showTitle);
  f.field("PackBtn", PackBtn);
  f.field("ShowBtn", ShowBtn);
  f.field("minimumBetBtn", minimumBetBtn);
  f.field("maximumBetBtn", maximumBetBtn);
  f.field("addCoinButton", addCoinButton);
  f.field("animationPlay", animationPlay);
  // BetAmount is a static shared through GameControllerTeenPatti, not a member of this component,
  // so it is exposed as a read-only text copy.
  f.readOnly("BetAmount", std::to_string(GameControllerTeenPatti::BetAmount));
}

void BottomTeenpatti::awake() {
  listen<&BottomTeenpatti::onRecivedMassage>(GameDelegateTeenPatti::onRecivedMassage);
  listen<&BottomTeenpatti::onShowControlPanel>(GameDelegateTeenPatti::onShowControlPanel);
  listen<&BottomTeenpatti::onHideControlPanel>(GameDelegateTeenPatti::onHideControlPanel);
  listen<&BottomTeenpatti::onEnableSideShow>(GameDelegateTeenPatti::onEnableSideShow);
  listen<&BottomTeenpatti::onGetRoomInfo>(GameDelegateTeenPatti::onGetRoomInfo);
}

void BottomTeenpatti::start() {
  animationPlay = false;
  show(Panel, false);
  show(SideShow, false);
  startRoutine(pulse(), "pulse");
}

Routine BottomTeenpatti::pulse() {
  for (;;) {
    if (animationPlay && addCoinButton) {
      scene().tweens().scale(*addCoinButton, {1.5f, 1.5f, 1.5f}, 0.5);
      co_await wait(0.5);
      scene().tweens().scale(*addCoinButton, {1, 1, 1}, 0.5);
      co_await wait(0.5);
      co_await wait(1.0);
    } else {
      co_await wait(1.0);
    }
  }
}

// Clearing the flag only prevents the next pulse, so the button is also scaled back to normal
// here. A pass of pulse() already under way still runs to its end, which leaves the same scale of
// 1.
void BottomTeenpatti::stopAddButton() {
  animationPlay = false;
  if (addCoinButton) scene().tweens().scale(*addCoinButton, {1, 1, 1}, 0.5);
}

// Caches the seat but looks it up again by node name once the cached one is destroyed. The result
// can still be null, so callers test it before use.
CurrentPlayerTeenpatti* BottomTeenpatti::local() {
  if (currentPlayer && !currentPlayer->destroyed()) return currentPlayer;
  Node* n = scene().findByName("CurrentPlayerDetails");
  currentPlayer = n ? n->getComponent<CurrentPlayerTeenpatti>() : nullptr;
  return currentPlayer;
}

// The balance is whatever the seat currently shows, so handle must update the seat's coins before
// it calls updateBetSystem.
std::int32_t BottomTeenpatti::localCoins() {
  CurrentPlayerTeenpatti* seat = local();
  if (!seat) throw std::runtime_error("no local seat");
  return shownInt(seat->coinsText(), "the coins text");
}

// Computed from MyStatus on each call, so a change from blind (1) to seen (2) takes effect at
// once. With a MaxBetAmt of 800 a blind player is held to 400.
std::int32_t BottomTeenpatti::blindLimit() const {
  return rules::blindLimit(MyStatus, GameControllerTeenPatti::MaxBetAmt);
}

// ---- amounts --------------------------------------------------------------------------------

void BottomTeenpatti::updateBetSystem() {
  const std::int32_t limit = GameControllerTeenPatti::MaxBetAmt;
  if (limit <= 0) {
    // Before "ROOM_INFO" brings the table's limits there is no amount to
    // offer: the bet buttons wait (Pack stays), and nothing of 0 is sent.
    maximumBet = currentAmount = minimumBet = 0;
    for (Node* t : {minimumBettext, maximumBettext})
      if (t) t->setText("");
    for (Node* b : {maximumBetBtn, ShowBtn, minimumBetBtn}) usable(b, false);
    log().warn("BottomTeenpatti", "a turn before the table's limits: no amount offered");
    return;
  }
  // 1-4. The rule the room server checks bets by: one copy for both.
  const std::int32_t boot = prefs().getInt(app::keys::COLLECT_BOOT_AMOUNT);
  const auto offers = rules::betOffers(stakeAmount, PreviousPlayerStatus, MyStatus, boot, limit);
  // Thrown before the three amounts are assigned, so the previous offer stays whole instead of
  // being half replaced.
  if (!offers)
    throw WireError("the amounts for a stake of " + std::to_string(stakeAmount) +
                    " overflow 32 bits");
  minimumBet = offers->smaller;
  maximumBet = offers->larger;
  currentAmount = offers->chaal;
  // The blind limit holds for both offers: a smaller amount above it comes
  // down to it like the larger one.
  if (const std::int32_t L = blindLimit(); minimumBet > L) minimumBet = L;
  // 5.
  if (minimumBettext) minimumBettext->setText(std::to_string(minimumBet));
  if (maximumBettext) maximumBettext->setText(std::to_string(maximumBet));
  // 6. The add-coins button pulses while the larger amount is not below the coins.
  const std::int32_t c = localCoins();
  if (maximumBet < c)
    stopAddButton();
  else
    animationPlay = true;
  // 7.
  if (c >= currentAmount && limit >= currentAmount)
    for (Node* b : {maximumBetBtn, PackBtn, ShowBtn, minimumBetBtn}) usable(b);
}

// Coins equal to the bet are enough: 200 covers 200. The test for a positive amount comes first,
// so a zero bet is refused without needing a local seat.
bool BottomTeenpatti::coinValidation() {
  // An amount of 0 or less is never a bet.
  return GameControllerTeenPatti::BetAmount > 0 &&
         localCoins() >= GameControllerTeenPatti::BetAmount;
}

void BottomTeenpatti::sendChaal() {
  TeenPattiOutbox::send(TeenPattiOutbox::SendChaalAmount(
      prefs().getString(app::PlayerDetails::PLAYER_ID), GameControllerTeenPatti::BetAmount));
}

// ---- controls -------------------------------------------------------------------------------

void BottomTeenpatti::minimumChal() {
  // The amount is read back from the button's text, so what is sent is what the player saw.
  // BetAmount is overwritten before the check and keeps the new value even when the bet is
  // refused. The onChaalChal event is raised synchronously, so its handlers finish before the bet
  // goes out.
  guarded("minimumChal", [this] {
    if (!minimumBettext) throw std::runtime_error("no smaller amount text");
    GameControllerTeenPatti::BetAmount =
        shownInt(minimumBettext->textValue(), "the smaller amount");
    if (!coinValidation()) return;
    GameDelegateTeenPatti::challChal();
    sendChaal();
  });
}

void BottomTeenpatti::maximumChal() {
  guarded("maximumChal", [this] {
    if (!maximumBettext) throw std::runtime_error("no larger amount text");
    GameControllerTeenPatti::BetAmount = shownInt(maximumBettext->textValue(), "the larger amount");
    if (!coinValidation()) return;
    GameDelegateTeenPatti::blindChal();
    sendChaal();
  });
}

void BottomTeenpatti::ChalAction() {
  guarded("ChalAction", [this] {
    const std::int32_t L = blindLimit();
    // Caps the chaal at the limit for the player's state: blind with a MaxBetAmt of 800, a chaal
    // of 500 becomes 400. The larger offer is set to the same value, though its text is not
    // rewritten here.
    if (currentAmount >= L) maximumBet = currentAmount = L;
    GameControllerTeenPatti::BetAmount = currentAmount;
    if (coinValidation()) sendChaal();
  });
}

void BottomTeenpatti::ShowAction() {
  guarded("ShowAction", [this] {
    // A show is paid at the smaller offer. That amount also replaces currentAmount, until
    // updateBetSystem works out the offers again.
    currentAmount = GameControllerTeenPatti::BetAmount = minimumBet;
    if (!coinValidation()) return;
    TeenPattiOutbox::send(TeenPattiOutbox::SendShowRequest(
        prefs().getString(app::PlayerDetails::PLAYER_ID), GameControllerTeenPatti::BetAmount));
  });
}

void BottomTeenpatti::PackAction() {
  GameDelegateTeenPatti::ShowoDistrubuteCardSound();
  // A pack carries the last bet's amount: the server reads only the refusal.
  TeenPattiOutbox::send(TeenPattiOutbox::SendPackAmount(
      prefs().getString(app::PlayerDetails::PLAYER_ID), GameControllerTeenPatti::BetAmount));
  // The pack has already been sent at this point, so stopping the timer is a separate guarded step
  // that concerns only the seat's display.
  guarded("PackAction timer", [this] {
    Node* n = scene().findByName("CurrentPlayerDetails");
    auto* seat = n ? n->getComponent<CurrentPlayerTeenpatti>() : nullptr;
    if (!seat) throw std::runtime_error("no \"CurrentPlayerDetails\" seat");
    seat->StopTimer();
  });
  show(Panel, false);
}

// ---- show button ----------------------------------------------------------------------------

void BottomTeenpatti::setTitles(const char* title) {
  if (minimumBetTitle) minimumBetTitle->setText(title);
  if (maximumBetTitle) maximumBetTitle->setText(title);
}

// With fewer than three active players the button asks for a plain show. With three or more it is
// hidden while the previous player is blind (1), and becomes a side show once both that player and
// the local one have seen their cards (2). A blind local player after a seen one matches no
// branch, so the button stays as it was.
void BottomTeenpatti::showButtonRule() {
  if (TOTAL_ACTIVE_PLAYERS < 3) {
    if (showTitle) showTitle->setText("Show");
    show(ShowBtn, true);
  } else if (PreviousPlayerStatus == 1) {
    show(ShowBtn, false);
  } else if (MyStatus == 2) {
    show(ShowBtn, true);
    if (showTitle) showTitle->setText("Side Show");
  }
}

// Sets visibility only and leaves the title alone. With two active players the button shows
// whatever the previous status; with four it is hidden after a blind player.
void BottomTeenpatti::seenButtonRule() {
  if (TOTAL_ACTIVE_PLAYERS < 3)
    show(ShowBtn, true);
  else
    show(ShowBtn, PreviousPlayerStatus != 1);
}

// ---- hub ------------------------------------------------------------------------------------

void BottomTeenpatti::onHideControlPanel() {
  show(Panel, false);
}

void BottomTeenpatti::onGetRoomInfo() {
  show(Panel, false);
}

// Raised from CurrentPlayerTeenpatti::SeeCard, so the control can appear in the middle of a turn,
// when the local player looks at the cards.
void BottomTeenpatti::onEnableSideShow() {
  // Only during the local player's own turn: the control belongs to the turn.
  if (PreviousPlayerStatus == 2 && Panel && Panel->activeSelf()) show(SideShow, true);
}

void BottomTeenpatti::onRecivedMassage(const std::string& sender, const std::string& msg) {
  guarded("onRecivedMassage", [&] {
    const TableMessage m(sender, msg);
    // Table state is taken only from messages that do not come from a player, so chat cannot
    // change the amounts or statuses.
    if (m.fromPlayer()) return;
    handle(m);
  });
}

void BottomTeenpatti::handle(const TableMessage& m) {
  const std::string& tag = m.tag();
  const std::string me = prefs().getString(app::PlayerDetails::PLAYER_ID);
  // An empty stored id never matches, so a message without a usable id is not mistaken for the
  // local player's.
  auto isMe = [&] { return !me.empty() && m.text(P::PLAYER_ID) == me; };
  if (tag == S::ROOM_INFO) {
    GameControllerTeenPatti::MaxBetAmt = m.integer(S::MAX_BET_AMOUNT);
    GameControllerTeenPatti::PortLimit = m.integer(S::POT_AMOUNT);
    GameControllerTeenPatti::BootAmount = m.integer(S::BOOT_AMOUNT);
  } else if (tag == S::ROOM_BETTING) {
    // Stored on every turn, not just the local one, because PLAYER_STATUS_CHANGE later compares
    // its id with previousPlayerId and the button rules need the current player count.
    previousPlayerId = m.text(S::PREVIOUS_PLAYER_ID);
    TOTAL_ACTIVE_PLAYERS = m.integer(S::TOTAL_ACTIVE_PLAYERS);
    if (!isMe()) {
      show(Panel, false);
      show(SideShow, false);
      return;
    }
    CurrentPlayerTeenpatti* seat = local();
    if (!seat) throw std::runtime_error("no local seat");
    // The order matters: the coins, the previous status and the stake must be in place before the
    // button rule and updateBetSystem read them.
    seat->showCoins(m.integer(P::TOTAL_COINS));
    PreviousPlayerStatus = m.integer(S::PREVIOUS_PLAYER_STATUS);
    stakeAmount = m.integer(S::BET_AMOUNT);
    show(Panel, true);
    show(SideShow, MyStatus == 2 && PreviousPlayerStatus == 2 && TOTAL_ACTIVE_PLAYERS >= 3);
    showButtonRule();
    updateBetSystem();
  } else if (tag == S::PLAYER_RESPONDED) {
    if (!isMe()) return;
    CurrentPlayerTeenpatti* seat = local();
    if (!seat) throw std::runtime_error("no local seat");
    seat->showCoins(m.integer(P::TOTAL_COINS));
    show(Panel, false);
    show(SideShow, false);
    seat->StopTimer();
  } else if (tag == S::PLAYER_STATUS_CHANGE) {
    GameControllerTeenPatti::TeenPatti_message = m.textOr(S::ROOM_MESSAGE);
    const std::string id = m.text(P::PLAYER_ID);
    const std::int32_t status = m.integer(P::PLAYER_STATUS);
    if (!me.empty() && id == me) {
      MyStatus = status;
      updateBetSystem();
    }
    if (!previousPlayerId.empty() && id == previousPlayerId) {
      PreviousPlayerStatus = status;
      showButtonRule();
    }
  } else if (tag == S::CARD_SEEN) {
    GameControllerTeenPatti::TeenPatti_message = m.textOr(S::ROOM_MESSAGE);
    if (!isMe()) return;
    setTitles("Chal");
    if (PreviousPlayerStatus == 1 && TOTAL_ACTIVE_PLAYERS > 2) show(ShowBtn, false);
    MyStatus = 2;
    updateBetSystem();
  } else if (tag == S::CARD_SHOW_REQUEST) {
    if (!isMe()) return;
    MyStatus = 2;
    seenButtonRule();
    updateBetSystem();
  } else if (tag == S::COLLECT_BOOT_AMOUNT) {
    show(Panel, false);
    // Collecting the boot begins a round with everyone blind, so both statuses return to 1.
    MyStatus = PreviousPlayerStatus = 1;
  } else if (tag == S::WINNER_PLAYER) {
    // With the amounts at zero, ChalAction and ShowAction set a BetAmount that coinValidation
    // refuses until new offers are worked out.
    maximumBet = currentAmount = minimumBet = 0;
    setTitles("Blind");
    show(Panel, false);
    show(SideShow, false);
    usable(PackBtn);
    usable(ShowBtn);
  } else if (tag == S::START_NEW_GAME) {
    show(SideShow, false);
    show(Panel, false);
  }
}

}  // namespace zv::teenpatti
