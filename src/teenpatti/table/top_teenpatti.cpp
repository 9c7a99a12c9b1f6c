/*
 * Flips the shared sound flag and swaps the button picture to match, and opens the menu with its
 * close panel; a node left unset is skipped, though the flag still flips.
 */
#include "teenpatti/table/top_teenpatti.h"

#include "app/session.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;

void TopTeenpatti::SoundAction() {
  GameControllerTeenPatti::isSoundOn = !GameControllerTeenPatti::isSoundOn;
  if (soundButton)
    soundButton->img().picture = GameControllerTeenPatti::isSoundOn ? "Images_Teenpatti/sound_on"
                                                                    : "Images_Teenpatti/sound_off";
}

void TopTeenpatti::MenuBar() {
  if (Closepanel) Closepanel->setActive(true);
  if (GameMenu) GameMenu->setActive(true);
}

}  // namespace zv::teenpatti
