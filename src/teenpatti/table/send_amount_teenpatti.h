#pragma once
// SendAmountTeenPatti: a coin counter showing the stored balance ("coin"),
// and the balance the backend last gave while the table is open.
#include <string>

#include "platform/component.h"

namespace zv::teenpatti {

class SendAmountTeenPatti : public Component {
  ZV_COMPONENT(SendAmountTeenPatti)
 public:
  Node* Coin = nullptr;  // its first child, a text
  void fields(Fields& f) override { f.field("Coin", Coin); }
  void start() override;
  void Resetcoin();
  void showBalance(const std::string& coins);
};

}  // namespace zv::teenpatti
