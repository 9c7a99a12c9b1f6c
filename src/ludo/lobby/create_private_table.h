#pragma once
// The stake panel: the price buttons (objects tagged "PriceBtn", each named by
// its fee) pick the entry fee, which is checked against the balance and
// stored as "ENTRY_FEE"; on a private table ("ROOM_TYPE" 2) it also marks the
// table as one to create.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/component.h"

namespace zv::ludo {

class CreatePrivateTable : public Component {
  ZV_COMPONENT(CreatePrivateTable)
 public:
  int coin = 0;  // the selected stake

  void fields(Fields& f) override { f.field("coin", coin); }
  void onEnable() override;
  void onDisable() override;

  void selectPrice(Node& button);  // a price button was clicked
  void CreateTableAction();
  void startGame();
  void JoinTableAction();
  void ClosedPanelAction();

 private:
  std::vector<std::pair<Node*, std::uint64_t>> listening_;  // price buttons and their handlers
  std::vector<Node*> buttons_;
};

}  // namespace zv::ludo
