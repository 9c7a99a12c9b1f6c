#pragma once
// AmountSelectionTeenpatti: the stake selection screen ("AmountSelectionTeenpatti").
// A stake button selects a boot amount b: the largest single bet is 128 x b
// (`MaxBetAmt`) and the pot limit 1024 x b (`PortLimit`), both shown on the
// screen (at the table the server's figures replace them). Boot 10 is
// selected when the screen starts. Play now opens the buy-in ("AmountInHand")
// when the stored balance is more than the largest bet (the buy-in's own
// rule, so a balance of exactly 128 x b is told at once); back (and the back
// key) opens the main lobby.
#include <cstdint>

#include "platform/component.h"

namespace zv::teenpatti {

class AmountSelectionTeenpatti : public Component {
  ZV_COMPONENT(AmountSelectionTeenpatti)
 public:
  static constexpr std::int32_t kFirstBoot = 10;
  static constexpr std::int32_t kChaalLimit = 128;  // x boot
  static constexpr std::int32_t kPotLimit = 1024;   // x boot

  Node* MaxBet = nullptr;     // label of the largest bet
  Node* PotAmount = nullptr;  // label of the pot limit
  Node* infoPanel = nullptr;

  void fields(Fields& f) override;
  void start() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only

  // Applies the stake rule to boot b and shows the two limits.
  void selectStake(std::int32_t boot);
  // The same rule without the labels (the boot as text).
  static void MoveRoller(const std::string& boot);
  void playNow();
  void information();
  void closeInformation();
  void back();
};

}  // namespace zv::teenpatti
