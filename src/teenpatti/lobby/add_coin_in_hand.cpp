/*
 * Lets the player pick a buy-in between the table's largest bet and the balance, then opens the
 * table. Showing the screen sets a provisional range from the stored balance and asks the backend
 * for the current one. The reply updates the store and the slider range together. Joining checks
 * the stored balance again, because the slider alone does not prove that the player can afford the
 * table.
 */
#include "teenpatti/lobby/add_coin_in_hand.h"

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
  f.readOnly("amount", std::to_string(coins_.amount()));
}

void AddCoinInHand::awake() {
  coins_.bind(slider, minCoin, maxCoin, currentValue);
  if (slider && slider->slider)
    slider->slider->onValueChanged.add(bound([this](float v) { onSlider(v); }));
}

// Stays true after a failed balance check, which keeps addCoin blocked; with no Loading node it is
// false.
bool AddCoinInHand::waiting() const {
  return Loading && Loading->activeSelf();
}

void AddCoinInHand::onSlider(float position) {
  coins_.moved(position);
}

void AddCoinInHand::onEnable() {
  const std::int32_t maxBet = GameControllerTeenPatti::MaxBetAmt;
  // An unreadable balance falls back to the largest bet, which gives both ends of the range the
  // same value.
  const std::int32_t stored =
      parseInt32(prefs().getString(PlayerDetails::PLAYER_COIN)).value_or(maxBet);
  coins_.setRange(maxBet, stored, maxBet);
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
      // Stored before the range is set, since addCoin reads the balance from the store and not
      // from this reply.
      prefs().setString(PlayerDetails::PLAYER_COIN, std::to_string(balance));
      const std::int32_t maxBet = GameControllerTeenPatti::MaxBetAmt;
      // The comparison is strict: with a largest bet of 1280, a balance of 1280 is refused and
      // 1281 gives a range of 1280 to 1281.
      if (maxBet < balance) {
        coins_.setRange(maxBet, balance, maxBet);
      } else {
        GameControllerTeenPatti::showToast(engine(), kTooFewCoins);
        coins_.setRange(0, balance, 0);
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
  // The range is set again from the stored balance before the amount is read back for InHand,
  // which must be written before the table scene loads.
  coins_.setRange(maxBet, *coin, coins_.amount());
  prefs().setString(app::keys::InHand, std::to_string(coins_.amount()));
  engine().loadScene("GameScene_Teenpatti");
}

void AddCoinInHand::hidePopUp() {
  engine().loadScene("MainLobby");
}

}  // namespace zv::teenpatti
