/*
 * Drives the local player's seat: it fills the seat from stored preferences, sends the player's
 * requests and reacts to the table through hooks overridden from BasePlayerTeenpatti. Pressing See
 * only sends a request; the cards turn when the SeeCard hook runs. Turn and side-show news is
 * passed on through GameDelegateTeenPatti, where BottomTeenpatti listens. Coins live in the coin
 * field and are copied to the seat's text whenever this code changes them.
 */
#include "teenpatti/table/current_player_teenpatti.h"

#include <algorithm>

#include "app/avatar.h"
#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "teenpatti/table/card_script.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/tags_teenpatti.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;

void CurrentPlayerTeenpatti::fields(Fields& f) {
  BasePlayerTeenpatti::fields(f);
  f.field("statusMsg", statusMsg);
  f.field("SeeBtn", SeeBtn);
  f.field("JoinBtn", JoinBtn);
  f.field("connectingScreen", connectingScreen);
}

// The base seat is set up first, then each part in a guarded step of its own, since a throw
// abandons the rest of its step. The missing-avatar error, for example, skips only the picture
// assignment within that lambda.
void CurrentPlayerTeenpatti::start() {
  BasePlayerTeenpatti::start();
  guarded("connecting overlay", [this] {
    if (connectingScreen && connectingScreen->activeSelf()) connectingScreen->setActive(false);
  });
  guarded("avatar", [this] {
    const std::string picture = prefs().getString(app::PlayerDetails::PLAYER_IMAGE);
    if (!player_Image) throw std::runtime_error("no avatar bound");
    player_Image->img().picture = app::avatarPicture(picture);
  });
  guarded("join", [this] { HidejoinBtn(); });
  guarded("coins", [this] { setCoinsText(std::to_string(coin)); });
  guarded("see", [this] { hideSeeButton(); });
  guarded("player", [this] { player_id = prefs().getString(app::PlayerDetails::PLAYER_ID); });
  guarded("name", [this] {
    username =
        GameControllerTeenPatti::UppercaseFirst(prefs().getString(app::PlayerDetails::RealName));
    if (player_name) player_name->setText(username);
  });
  guarded("bet", [this] { setBetText("0"); });
  guarded("see", [this] { hideSeeButton(); });
}

// ---- controls -----------------------------------------------------------------------------

void CurrentPlayerTeenpatti::SeeBtnAction() {
  TeenPattiOutbox::send(TeenPattiOutbox::CardSeeRequest(localPlayerId()));
}

void CurrentPlayerTeenpatti::joinGame() {
  Preferences& p = prefs();
  TeenPattiOutbox::send(TeenPattiOutbox::gameRequest(
      p.getString(app::PlayerDetails::RealName), p.getString(app::PlayerDetails::PLAYER_IMAGE),
      p.getString(app::keys::InHand), GameControllerTeenPatti::isGuest));
}

void CurrentPlayerTeenpatti::TipAction() {
  const int tip = GameControllerTeenPatti::TipAmt;
  // A tip equal to the balance is allowed: 50 coins and a tip of 50 leave 0. The coins are
  // deducted and shown before the message is sent, without waiting for a reply.
  if (coin < tip) {
    GameControllerTeenPatti::showToast(engine(), MessageScriptTeenPatti::TIP_ERROR_MSG);
    return;
  }
  coin -= tip;
  setCoinsText(std::to_string(coin));
  TeenPattiOutbox::send(TeenPattiOutbox::SendTip(localPlayerId(), tip));
}

void CurrentPlayerTeenpatti::sendIn_Hand() {
  TeenPattiOutbox::send(TeenPattiOutbox::sendCardInHand(CardValues, localPlayerId()));
}

// ---- hooks ----------------------------------------------------------------------------------

void CurrentPlayerTeenpatti::onTotalGameUser(int user) {
  // A count of one means that nobody else is at the table, so the player goes back to the lobby.
  if (user <= 1) engine().loadScene("MainLobby");
}

void CurrentPlayerTeenpatti::ShowSeeBtn() {
  // See shows over the backs while the player is blind: the own codes come
  // from the server only once the player has asked to see them.
  if (dealt() && Status == BLIND && SeeBtn) SeeBtn->setActive(true);
}

void CurrentPlayerTeenpatti::myTrun(int amount) {
  GameDelegateTeenPatti::showPanel(amount);
}

// The See control goes first, as it has no use once the cards are face up. The hub event then lets
// BottomTeenpatti offer a side show if the local turn is open.
void CurrentPlayerTeenpatti::SeeCard() {
  hideSeeButton();
  GameDelegateTeenPatti::ShowEnableSideShow();
  ShowUserCard();
}

void CurrentPlayerTeenpatti::StatusMsg(const std::string& msg) {
  if (statusMsg) statusMsg->setText(msg);
}

void CurrentPlayerTeenpatti::hideSeeButton() {
  if (SeeBtn && SeeBtn->activeSelf()) SeeBtn->setActive(false);
}

void CurrentPlayerTeenpatti::UserInactive(const std::string&) {
  if (PlayerStatus) PlayerStatus->setActive(true);
  hideSeeButton();
  setBetText("");
}

void CurrentPlayerTeenpatti::UserActive(const std::string&) {
  if (PlayerStatus) PlayerStatus->setActive(true);
  if (player_Image) {
    // Only the alpha is restored; the avatar keeps its other colour channels. The coin holder
    // receives the same colour, so the two match.
    Color c = player_Image->img().color;
    c.a = 1;
    player_Image->img().color = c;
    if (player_coinHolder) player_coinHolder->img().color = c;
  }
  setBetText("");
}

void CurrentPlayerTeenpatti::UserLeft() {
  // The connection is closed before the scene changes, while this seat still exists.
  TeenPattiOutbox::Disconnect();
  engine().loadScene("MainLobby");
}

void CurrentPlayerTeenpatti::ShowjoinBtn() {
  if (JoinBtn) JoinBtn->setActive(true);
}

void CurrentPlayerTeenpatti::HidejoinBtn() {
  if (JoinBtn) JoinBtn->setActive(false);
}

// Clears what belongs to one round: bet, status, cards, timer and avatar tint. The coin balance is
// left alone because it carries over to the next round.
void CurrentPlayerTeenpatti::ResetGame() {
  setBetText("0");
  if (PlayerStatus) PlayerStatus->setActive(false);
  for (int i = 0; i < kHandSize; ++i)
    if (Node* slot = cardSlot(i)) {
      slot->setActive(false);
      // A tween still running could change the scale again after the reset, so it is killed before
      // the scale is set to 1.
      scene().tweens().kill(*slot);
      slot->setScale({1, 1, 1});
    }
  StopTimer();
  SoundPlay = false;
  Betcoin = 0;
  if (player_Image) player_Image->img().color = Color::white();
}

void CurrentPlayerTeenpatti::UpdateCoin(int TotalBetAmt) {
  setBetText(std::to_string(TotalBetAmt));
}

}  // namespace zv::teenpatti
