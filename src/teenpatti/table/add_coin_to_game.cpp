/*
 * Lets the player pick an amount on a slider and sends it as a top-up. Each time the panel is
 * enabled it asks for the balance, and the reply sets the slider's range and then live_. Until
 * then slider moves and addCoin do nothing.
 */
#include "teenpatti/table/add_coin_to_game.h"

#include "account/account_client.h"
#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

using account::BackendReply;
using app::GameControllerTeenPatti;
using app::PlayerDetails;

namespace {
constexpr const char* kTooFewCoins = "You do not have sufficient coins to continue game.";
}

void AddCoinToGame::fields(Fields& f) {
  f.field("slider", slider);
  f.field("minCoin", minCoin);
  f.field("maxCoin", maxCoin);
  f.field("currentValue", currentValue);
  f.field("Loading", Loading);
  f.readOnly("amount", std::to_string(coins_.amount()));
  f.readOnly("live", live_ ? "true" : "false");
}

void AddCoinToGame::awake() {
  coins_.bind(slider, minCoin, maxCoin, currentValue);
  if (slider && slider->slider)
    slider->slider->onValueChanged.add(bound([this](float v) { onSlider(v); }));
}

void AddCoinToGame::onSlider(float position) {
  if (live_) coins_.moved(position);
}

void AddCoinToGame::onEnable() {
  // Clears what an earlier showing left behind, so its amount cannot be sent while the new balance
  // is on its way.
  live_ = false;
  coins_.setRange(0, 0, 0);
  if (Loading) Loading->setActive(true);
  account::AccountClient::getCoin(*this, [this](const BackendReply& r) {
    if (!r.ok()) {
      log().warn(typeName(), "balance check failed: " +
                                 (r.kind == BackendReply::Kind::Refused ? r.message : r.error));
      return;  // the spinner stays and add is ignored until the panel closes
    }
    if (Loading) Loading->setActive(false);
    guarded("balance reply", [&] {
      const std::int32_t balance = r.row(0).integer("balance");
      const std::int32_t maxBet = GameControllerTeenPatti::MaxBetAmt;
      // A balance equal to the largest bet is refused too. The spinner is already hidden by now,
      // so live_ staying false is what keeps addCoin ignored.
      if (maxBet >= balance) {
        GameControllerTeenPatti::showToast(engine(), kTooFewCoins);
        return;
      }
      prefs().setString(PlayerDetails::PLAYER_COIN, std::to_string(balance));
      coins_.setRange(maxBet, balance, maxBet);
      live_ = true;
    });
  });
}

void AddCoinToGame::addCoin() {
  if (!live_ || (Loading && Loading->activeSelf())) return;
  // MaxBetAmt is shared state and may have changed since the range was set, so the amount is
  // compared with it again.
  if (coins_.amount() < GameControllerTeenPatti::MaxBetAmt || coins_.amount() <= 0) return;
  TeenPattiOutbox::send(
      TeenPattiOutbox::addCoinToGame(prefs().getString(PlayerDetails::PLAYER_ID), coins_.amount()));
  node().setActive(false);
}

void AddCoinToGame::hidePopUp() {
  node().setActive(false);
}

}  // namespace zv::teenpatti
