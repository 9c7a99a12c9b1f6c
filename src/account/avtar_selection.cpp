/*
 * Records the tapped avatar as the player's stored picture, which the sign-up form reads when it
 * is sent.
 */
#include "account/avtar_selection.h"

#include <stdexcept>

#include "app/avatar.h"
#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::account {

void avtarSelection::fields(Fields& f) {
  f.field("image", image);
  f.field("preview", preview);
  f.field("avatarCount", avatarCount);
}

void avtarSelection::selectAvtar(int n) {
  // Checked before anything is stored: with avatarCount at 12, both 0 and 13 throw and the earlier
  // choice stays.
  if (n < 1 || n > avatarCount)
    throw std::invalid_argument("no avatar " + std::to_string(n) + " (1 to " +
                                std::to_string(avatarCount) + ")");
  const std::string value = std::to_string(n);
  prefs().setString(app::PlayerDetails::PLAYER_IMAGE, value);
  for (Node* n2 : {image, preview})
    if (n2) n2->img().picture = app::avatarPicture(value);
}

// Saves nothing, as selectAvtar has already stored the choice.
void avtarSelection::ok() {
  node().setActive(false);
}

}  // namespace zv::account
