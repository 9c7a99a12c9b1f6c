#pragma once
// The two fee popups: pick a stake and load the match screen without touching
// the stored table choice. OneOnOneScript's buttons are bound by the layout;
// SelectAmoutPanel wires its own buttons when it starts.
#include <string>
#include <vector>

#include "platform/component.h"

namespace zv::ludo {

class FeePopup : public Component {
 public:
  Node* Title = nullptr;
  std::vector<Node*> priceButtons;  // one per stake, in the order of stakes()
  int coin = 0;                     // the selected stake

  void fields(Fields& f) override;
  virtual const std::vector<int>& stakes() const = 0;
  virtual int defaultStake() const = 0;

  // Shows the popup titled msg with the default stake selected.
  void Showpopup(const std::string& msg);
  void click(int stake);  // selects a stake
  void PlayNow();
  void ClosedPanelAction();
};

class OneOnOneScript : public FeePopup {
  ZV_COMPONENT(OneOnOneScript)
 public:
  const std::vector<int>& stakes() const override;
  int defaultStake() const override { return 10; }
};

class SelectAmoutPanel : public FeePopup {
  ZV_COMPONENT(SelectAmoutPanel)
 public:
  Node* CloseBtn = nullptr;
  Node* PlayNowBtn = nullptr;

  void fields(Fields& f) override;
  const std::vector<int>& stakes() const override;
  int defaultStake() const override { return 50; }
  void start() override;
};

}  // namespace zv::ludo
