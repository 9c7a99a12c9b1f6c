/*
 * Writes a coin balance into one text node, from the stored value at start and from callers later.
 */
#include "teenpatti/table/send_amount_teenpatti.h"

#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::teenpatti {

void SendAmountTeenPatti::start() {
  // Replaces any node the field held before.
  Coin = node().child(0);
  if (Coin) Coin->setText(prefs().getString(app::PlayerDetails::PLAYER_COIN));
}

void SendAmountTeenPatti::showBalance(const std::string& coins) {
  if (Coin) Coin->setText(coins);
}

void SendAmountTeenPatti::Resetcoin() {
  if (Coin) Coin->setText("");
}

}  // namespace zv::teenpatti
