/*
 * Handles the two answers to a friend popup: challenge or dismiss. Of the stored choices only
 * PRIVATE_TABLE_TYPE is written here; room type, game type and entry fee keep their values.
 */
#include "ludo/lobby/frnd_reach_online.h"

#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::ludo {

void FrndReachOnline::fields(Fields& f) {
  f.field("FrndName", FrndName);
  f.field("player_Image", player_Image);
  f.field("ClosePanel", ClosePanel);
}

void FrndReachOnline::ChallengeFrnd() {
  prefs().setString(app::keys::PRIVATE_TABLE_TYPE, "FB_FRIEND_ONLINE");
  engine().loadScene("GameScene");
  DismisAction();
}

void FrndReachOnline::DismisAction() {
  node().setActive(false);
  if (ClosePanel) ClosePanel->setActive(false);
}

}  // namespace zv::ludo
