#include "teenpatti/lobby/add_coin_in_hand.h"

#include <algorithm>

#include "account/account_client.h"
#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"

namespace zv::teenpatti {

using account::BackendReply;
using app::GameControllerTeenPatti;
using app::PlayerDetails;

namespace {
constexpr const char* kTooFewCoins = "You do not have sufficient coins to join this table.";
}

void AddCoinInHand::fields(Fields& f) {
  f.field("slider", slider);
  f.field("minCoin", minCoin);
  f.field("maxCoin", maxCoin);
  f.field("currentValue", currentValue);
  f.field("Loading", Loading);
  f.readOnly("amount", std::to_string(amount_));
}

void AddCoinInHand::awake() {
  if (slider && slider->slider)
    slider->slider->onValueChanged.add(bound([this](float v) { onSlider(v); }));
}

bool AddCoinInHand::waiting() const {
  return Loading && Loading->activeSelf();
}

void AddCoinInHand::setRange(std::int32_t low, std::int32_t high, std::int32_t value) {
  low_ = low;
  high_ = std::max(low, high);
  amount_ = std::clamp(value, low_, high_);
  if (slider && slider->slider) {
    SliderWidget& s = *slider->slider;
    const std::int64_t span = std::int64_t(high_) - low_;
    s.wholeNumbers = true;
    s.minValue = 0;
    s.maxValue = float(std::min<std::int64_t>(span, kSteps));
    s.value = span == 0 ? 0 : float((std::int64_t(amount_) - low_) * s.maxValue / span);
  }
  if (minCoin) minCoin->setText(std::to_string(low_));
  if (maxCoin) maxCoin->setText(std::to_string(high_));
  showAmount();
}

void AddCoinInHand::showAmount() {
  if (currentValue) currentValue->setText(std::to_string(amount_));
}

void AddCoinInHand::onSlider(float position) {
  if (!slider || !slider->slider) return;
  const std::int64_t steps = std::int64_t(slider->slider->maxValue);
  const std::int64_t span = std::int64_t(high_) - low_;
  const std::int64_t pos = std::clamp<std::int64_t>(std::int64_t(position + 0.5f), 0, steps);
  amount_ = steps == 0 ? low_ : std::int32_t(low_ + span * pos / steps);
  showAmount();
}

void AddCoinInHand::onEnable() {
  const std::int32_t maxBet = GameControllerTeenPatti::MaxBetAmt;
  const std::int32_t stored =
      parseInt32(prefs().getString(PlayerDetails::PLAYER_COIN)).value_or(maxBet);
  setRange(maxBet, stored, maxBet);
  if (Loading) Loading->setActive(true);
  account::AccountClient::getCoin(*this, [this](const BackendReply& r) {
    if (!r.ok()) {
      log().warn(typeName(), "balance check failed: " +
                                 (r.kind == BackendReply::Kind::Refused ? r.message : r.error));
      return;  // the spinner stays; close is still there
    }
    guarded("balance reply", [&] {
      const WireReader row = r.row(0);
      if (row.textOr("token", "") != prefs().getString(PlayerDetails::PLAYER_TOKEN)) {
        log().info(typeName(), "this session is no longer the account's current one");
        prefs().clear();
        engine().loadScene("Splash");
        return;
      }
      if (Loading) Loading->setActive(false);
      const std::int32_t balance = row.integer("balance");
      prefs().setString(PlayerDetails::PLAYER_COIN, std::to_string(balance));
      const std::int32_t maxBet = GameControllerTeenPatti::MaxBetAmt;
      if (maxBet < balance) {
        setRange(maxBet, balance, maxBet);
      } else {
        GameControllerTeenPatti::showToast(engine(), kTooFewCoins);
        setRange(0, balance, 0);
      }
    });
  });
}

void AddCoinInHand::update() {
  if (engine().input().backPressed()) hidePopUp();
}

void AddCoinInHand::addCoin() {
  if (waiting()) return;
  const std::string stored = prefs().getString(PlayerDetails::PLAYER_COIN);
  auto coin = parseInt32(stored);
  if (!coin) {
    log().warn(typeName(), "the stored balance is not a number: \"" + stored + "\"");
    return;
  }
  const std::int32_t maxBet = GameControllerTeenPatti::MaxBetAmt;
  if (maxBet >= *coin) {
    GameControllerTeenPatti::showToast(engine(), kTooFewCoins);
    return;
  }
  setRange(maxBet, *coin, amount_);
  prefs().setString(app::keys::InHand, std::to_string(amount_));
  engine().loadScene("GameScene_Teenpatti");
}

void AddCoinInHand::hidePopUp() {
  engine().loadScene("MainLobby");
}

}  // namespace zv::teenpatti
