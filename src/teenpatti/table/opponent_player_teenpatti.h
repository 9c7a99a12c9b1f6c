#pragma once
// OpponentPlayerTeenpatti: the seat of another player ("Opponent_1" to
// "Opponent_5", numbered upward from the local chair). Hidden until the table
// controller seats a player in it, and hidden again when that player leaves.
#include "teenpatti/table/base_player_teenpatti.h"

namespace zv::teenpatti {

class OpponentPlayerTeenpatti : public BasePlayerTeenpatti {
  ZV_COMPONENT(OpponentPlayerTeenpatti)
 public:
  void start() override;
  void UserInactive(const std::string& msg) override;
  void UserActive(const std::string& msg) override;
  void UserLeft() override;
  void ResetGame() override;
  void UpdateCoin(int TotalBetAmt) override;
};

}  // namespace zv::teenpatti
