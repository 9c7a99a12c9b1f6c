/*
 * Runs two Ludo lobby panels, both closed by deactivating their own node. The profile copies the
 * stored values into its nodes whenever it is enabled, so reopening it picks up a changed balance.
 */
#include "ludo/lobby/account_dialogs.h"

#include "app/avatar.h"
#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::ludo {

using app::PlayerDetails;

void QuitApplication::yesAction() {
  engine().device().quit();
}

void QuitApplication::noAction() {
  node().setActive(false);
}

void GameProfile::fields(Fields& f) {
  f.field("Name", Name);
  f.field("Mobile", Mobile);
  f.field("Coin", Coin);
  f.field("Pic", Pic);
}

void GameProfile::onEnable() {
  // Each node is optional, and one left unset is skipped.
  if (Name) Name->setText(prefs().getString(PlayerDetails::RealName));
  if (Mobile) Mobile->setText(prefs().getString(PlayerDetails::PLAYER_MOBILE));
  if (Coin) Coin->setText(prefs().getString(PlayerDetails::PLAYER_COIN));
  // A stored "3" gives "Avtar/3"; an empty value gives the default picture.
  if (Pic) Pic->img().picture = app::avatarPicture(prefs().getString(PlayerDetails::PLAYER_IMAGE));
}

void GameProfile::CloseAction() {
  node().setActive(false);
}

}  // namespace zv::ludo
