#pragma once
// Opens `scene` when the device back key is pressed (tested every frame):
// the way back from a simple page.
#include <string>

#include "platform/component.h"

namespace zv::app {

class BackKeyLink : public Component {
  ZV_COMPONENT(BackKeyLink)
 public:
  std::string scene;
  void fields(Fields& f) override { f.field("scene", scene); }
  void update() override;
  bool idle() const override { return true; }  // answers the back key only
};

}  // namespace zv::app
