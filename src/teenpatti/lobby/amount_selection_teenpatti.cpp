/*
 * Turns a chosen boot amount into the session's bet limits and decides whether the player may go
 * on to the buy-in. The limits live in static session fields, so they outlast this scene and the
 * buy-in screen reads the largest bet from there. Selecting a stake writes those fields first and
 * then fills the labels from them.
 */
#include "teenpatti/lobby/amount_selection_teenpatti.h"

#include <limits>

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "platform/json_wire.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;

namespace {
constexpr const char* kTooFewCoins = "Account balence very low?";

// The stake rule, refusing a boot whose limits do not fit 32 bits.
bool applyStake(std::int32_t boot) {
  // Checking against the larger factor covers both products. The highest boot accepted is
  // 2147483647 / 1024 = 2097151. A refused boot changes none of the three fields, so they stay
  // consistent with each other.
  if (boot <= 0 ||
      boot > std::numeric_limits<std::int32_t>::max() / AmountSelectionTeenpatti::kPotLimit)
    return false;
  GameControllerTeenPatti::BootAmount = boot;
  GameControllerTeenPatti::MaxBetAmt = AmountSelectionTeenpatti::kChaalLimit * boot;
  GameControllerTeenPatti::PortLimit = AmountSelectionTeenpatti::kPotLimit * boot;
  return true;
}
}  // namespace

void AmountSelectionTeenpatti::fields(Fields& f) {
  f.field("MaxBet", MaxBet);
  f.field("PotAmount", PotAmount);
  f.field("infoPanel", infoPanel);
}

void AmountSelectionTeenpatti::start() {
  if (infoPanel) infoPanel->setActive(false);
  // Applies boot 10 at once, giving limits of 1280 and 10240, so playNow has a stake to compare
  // with before a button is pressed.
  selectStake(kFirstBoot);
}

void AmountSelectionTeenpatti::update() {
  if (engine().input().backPressed()) back();
}

void AmountSelectionTeenpatti::selectStake(std::int32_t boot) {
  if (!applyStake(boot)) {
    log().warn(typeName(), "boot amount " + std::to_string(boot) + " is out of range");
    return;
  }
  if (MaxBet) MaxBet->setText(std::to_string(GameControllerTeenPatti::MaxBetAmt));
  if (PotAmount) PotAmount->setText(std::to_string(GameControllerTeenPatti::PortLimit));
}

void AmountSelectionTeenpatti::MoveRoller(const std::string& boot) {
  // Text that is not a number, or a boot out of range, leaves the previous stake in force without
  // a log line.
  if (auto b = parseInt32(boot)) applyStake(*b);
}

void AmountSelectionTeenpatti::playNow() {
  const std::string stored = prefs().getString(app::PlayerDetails::PLAYER_COIN);
  auto coin = parseInt32(stored);
  if (!coin) {
    log().warn(typeName(), "the stored balance is not a number: \"" + stored + "\"");
    return;
  }
  if (*coin > GameControllerTeenPatti::MaxBetAmt)
    engine().loadScene("AmountInHand");
  else
    GameControllerTeenPatti::showToast(engine(), kTooFewCoins);
}

void AmountSelectionTeenpatti::information() {
  if (infoPanel) infoPanel->setActive(true);
}

void AmountSelectionTeenpatti::closeInformation() {
  if (infoPanel) infoPanel->setActive(false);
}

void AmountSelectionTeenpatti::back() {
  engine().loadScene("MainLobby");
}

}  // namespace zv::teenpatti
