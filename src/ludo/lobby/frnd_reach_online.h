#pragma once
// A popup announcing a friend who is online: challenging them loads the match
// screen as a friend's table; the table choice stored before stays as it was.
#include "platform/component.h"

namespace zv::ludo {

class FrndReachOnline : public Component {
  ZV_COMPONENT(FrndReachOnline)
 public:
  Node* FrndName = nullptr;
  Node* player_Image = nullptr;
  Node* ClosePanel = nullptr;

  void fields(Fields& f) override;
  void ChallengeFrnd();
  void DismisAction();
};

}  // namespace zv::ludo
