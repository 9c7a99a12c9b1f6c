#pragma once
// Start-up router, the only component of "Splash": a stored account id opens the
// main lobby, otherwise the login screen. Nothing else is consulted.
#include <string>

#include "platform/component.h"

namespace zv::app {

class SplashScript : public Component {
  ZV_COMPONENT(SplashScript)
 public:
  void start() override;
};

}  // namespace zv::app

namespace zv::app {

// Opens `scene` when its button is pressed (open), or at start when atStart.
class SceneLink : public Component {
  ZV_COMPONENT(SceneLink)
 public:
  std::string scene;
  bool atStart = false;
  void fields(Fields& f) override {
    f.field("scene", scene);
    f.field("atStart", atStart);
  }
  void start() override;
  void open();
};

}  // namespace zv::app
