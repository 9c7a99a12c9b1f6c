#pragma once
// SoundTeenPatti: the table's sound player. It turns the hub's sound events
// into short clips on one audio source, so a new sound cuts off the one
// playing. Nothing plays while the session's sound switch is off; the switch
// is read from the stored "Sound" setting each time the player is shown.
#include <string>

#include "platform/component.h"

namespace zv::teenpatti {

class SoundTeenPatti : public Component {
  ZV_COMPONENT(SoundTeenPatti)
 public:
  std::string TurnSound = "Sounds/TeenPatti/turn";
  std::string BlindSound = "Sounds/TeenPatti/blind";
  std::string ChalSound = "Sounds/TeenPatti/chaal";
  std::string ShowSound = "Sounds/TeenPatti/show";
  std::string ClappingSound = "Sounds/TeenPatti/clapping";
  std::string DistributeCardSound = "Sounds/TeenPatti/card";
  std::string CollectAmtSound = "Sounds/TeenPatti/coins";
  std::string ClockSound = "Sounds/TeenPatti/clock";

  void fields(Fields& f) override;
  void awake() override;
  void onEnable() override;
  // The one audio source's player name.
  std::string source() const { return node().path() + "#0"; }

  void onTurnChange() { play(TurnSound); }
  void onBlindChal() { play(BlindSound); }
  void onChaalChal() { play(ChalSound); }
  void onShowChal() { play(ShowSound); }
  void onClappingSound() { play(ClappingSound); }
  void onDistrubuteCardSound() { play(DistributeCardSound); }
  void onCollectBootSound() { play(CollectAmtSound); }
  void onStartClockSound();

 private:
  void play(const std::string& clip);
};

}  // namespace zv::teenpatti
