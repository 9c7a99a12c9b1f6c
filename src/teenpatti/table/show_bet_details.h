#pragma once
// ShowBetDetails: the limits strip, the table's chaal limit and pot limit
// during a round (shown, never applied: the server enforces them).
#include <string>

#include "platform/component.h"

namespace zv::teenpatti {

class TableMessage;

class ShowBetDetails : public Component {
  ZV_COMPONENT(ShowBetDetails)
 public:
  Node* MaxBetAmt = nullptr;  // chaal limit text
  Node* PotLimit = nullptr;   // pot limit text

  void fields(Fields& f) override {
    f.field("MaxBetAmt", MaxBetAmt);
    f.field("PotLimit", PotLimit);
  }
  void awake() override;
  void start() override;
  void onRecivedMassage(const std::string& sender, const std::string& msg);

 private:
  void handle(const TableMessage& m);
};

}  // namespace zv::teenpatti
