/*
 * Plays one clip for each table event it listens to, as long as the shared sound flag is on.
 * Events reach the small handlers in the class, which pass their clip name to play; the clock has
 * its own handler because it stops the source first. The flag lives in GameControllerTeenPatti, is
 * refreshed from preferences in onEnable and is read again for each sound, so a change takes
 * effect at the next event.
 */
#include "teenpatti/table/sound_teenpatti.h"

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "teenpatti/table/game_delegate_teenpatti.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;
using D = GameDelegateTeenPatti;

// The clips are asked for at twice full scale; the audio output's full scale
// is the most it can give, so that is what is asked of it.
constexpr float kVolume = 1.f;

void SoundTeenPatti::fields(Fields& f) {
  f.field("TurnSound", TurnSound);
  f.field("BlindSound", BlindSound);
  f.field("ChalSound", ChalSound);
  f.field("ShowSound", ShowSound);
  f.field("ClappingSound", ClappingSound);
  f.field("DistributeCardSound", DistributeCardSound);
  f.field("CollectAmtSound", CollectAmtSound);
  f.field("ClockSound", ClockSound);
  // Read-only because the flag belongs to the controller, not to this component.
  f.readOnly("isSoundOn", GameControllerTeenPatti::isSoundOn ? "true" : "false");
}

void SoundTeenPatti::awake() {
  listen<&SoundTeenPatti::onTurnChange>(D::onTurnChange);
  listen<&SoundTeenPatti::onBlindChal>(D::onBlindChal);
  listen<&SoundTeenPatti::onChaalChal>(D::onChaalChal);
  listen<&SoundTeenPatti::onShowChal>(D::onShowChal);
  listen<&SoundTeenPatti::onClappingSound>(D::onClappingSound);
  listen<&SoundTeenPatti::onDistrubuteCardSound>(D::onDistrubuteCardSound);
  listen<&SoundTeenPatti::onCollectBootSound>(D::onCollectBootSound);
  listen<&SoundTeenPatti::onStartClockSound>(D::onStartClockSound);
}

void SoundTeenPatti::onEnable() {
  // Only a stored 1 turns sound on; 0 or another number leaves the table silent.
  GameControllerTeenPatti::isSoundOn = prefs().getInt(app::keys::Sound) == 1;
}

void SoundTeenPatti::play(const std::string& clip) {
  if (!GameControllerTeenPatti::isSoundOn) return;
  guarded("play", [&] { engine().audio().play(source(), clip, kVolume, false); });
}

void SoundTeenPatti::onStartClockSound() {
  if (!GameControllerTeenPatti::isSoundOn) return;
  guarded("clock", [&] {
    // Whatever the source is playing ends before the clock clip is started on it.
    engine().audio().stop(source());
    engine().audio().play(source(), ClockSound, kVolume, false);
  });
}

}  // namespace zv::teenpatti
