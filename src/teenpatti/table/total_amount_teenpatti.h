#pragma once
// TotalAmountTeenPatti: the pot in the middle of the table. The figure is
// always the server's "TOTAL_BET_AMOUNT"; the client never adds chips to it.
// The component sits on an object that stays shown and shows or hides its
// display, so it hears room messages for the whole table screen and the boot
// of the next round brings the display back.
#include <string>

#include "platform/component.h"

namespace zv::teenpatti {

class TableMessage;

class TotalAmountTeenPatti : public Component {
  ZV_COMPONENT(TotalAmountTeenPatti)
 public:
  Node* TotalCoin = nullptr;  // the pot figure
  Node* display = nullptr;    // the pot's chips and figure

  void fields(Fields& f) override {
    f.field("TotalCoin", TotalCoin);
    f.field("display", display);
  }
  void awake() override;
  void onRecivedMassage(const std::string& sender, const std::string& msg);
  void UpdateAmount(int amount) { (void)amount; }

 private:
  void handle(const TableMessage& m);
};

}  // namespace zv::teenpatti
