#pragma once
// PrivateGameTeenpatti: the private table choice, the private panel of the
// private table screen. Create goes on to the stake selection; join opens the
// table with its join panel and leaves the chips in hand as they are (the
// joined room's stake replaces them there). The back key, every frame while
// the panel is shown, opens the main lobby.
#include "platform/component.h"

namespace zv::teenpatti {

class PrivateGameTeenpatti : public Component {
  ZV_COMPONENT(PrivateGameTeenpatti)
 public:
  void update() override;
  bool idle() const override { return true; }  // answers the back key only

  void createTable();
  void joinTable();
};

}  // namespace zv::teenpatti
