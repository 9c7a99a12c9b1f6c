/*
 * Shows the stored referral code and shares an invitation built from the player's name, the code,
 * the coin reward and the download address. All of these come from the preferences, read when the
 * page starts or the share button is pressed.
 */
#include "ludo/lobby/share_refrel_code.h"

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"

namespace zv::ludo {

namespace keys = app::keys;

void ShareRefrelCode::start() {
  if (refrelCode) refrelCode->setText(prefs().getString(keys::REFREL_CODE));
}

void ShareRefrelCode::update() {
  // Polled each frame, so the key works only while update runs.
  if (engine().input().backPressed()) BackbuttonAction();
}

void ShareRefrelCode::BackbuttonAction() {
  engine().loadScene("LobiScene");
}

void ShareRefrelCode::ShareAction() {
  const Preferences& p = prefs();
  app::GameConstantData::shareText(
      engine(), p.getString(app::PlayerDetails::RealName) +
                    " invited you to play Orvanta Ludo. Please enter referral code " +
                    p.getString(keys::REFREL_CODE) + " and get free " +
                    p.getString(keys::REFERRAL_COIN_FOR_OLD_PLAYER) +
                    " Rs worth of coins. Please download the game from: " +
                    p.getString(keys::APP_DOWNLOAD_URL));
}

}  // namespace zv::ludo
