#pragma once
// SideShowPopUp: the question put to the local player when another player
// asks for a side show. Accepting or declining answers once and closes it; a
// popup still open when the next turn starts is declined then, so every
// request gets exactly one answer.
#include <string>

#include "platform/component.h"

namespace zv::teenpatti {

class SideShowPopUp : public Component {
  ZV_COMPONENT(SideShowPopUp)
 public:
  Node* messageText = nullptr;
  std::string anotherPlayerID;  // who asks

  void fields(Fields& f) override {
    f.field("messageText", messageText);
    f.field("anotherPlayerID", anotherPlayerID);
  }
  void awake() override;
  // Shows the question and remembers who asks.
  void showData(const std::string& message, const std::string& FrndID);
  void AccceptRequest();
  void CancelRequest();
  void onHideSideShowPanel() { CancelRequest(); }

 private:
  void answer(bool accept);
};

}  // namespace zv::teenpatti
