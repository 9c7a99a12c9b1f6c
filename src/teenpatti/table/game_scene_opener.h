#pragma once
// GameScene: the table's openers of the information panel and the side drawer.
#include "platform/component.h"

namespace zv::teenpatti {

class GameScene : public Component {
  ZV_COMPONENT(GameScene)
 public:
  Node* iPanel = nullptr;
  Node* leftPanel = nullptr;
  void fields(Fields& f) override {
    f.field("iPanel", iPanel);
    f.field("leftPanel", leftPanel);
  }
  void Ipanel() {
    if (iPanel) iPanel->setActive(true);
  }
  void LeftPanel() {
    if (leftPanel) leftPanel->setActive(true);
  }
};

}  // namespace zv::teenpatti
