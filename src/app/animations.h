#pragma once
// Decorative animations: button press, gentle rotation, pulsing star, and the
// scroll control.
#include "platform/component.h"

namespace zv::app {

// Adds a press animation to every active button on or under its direct children.
class ButtonAnimation : public Component {
  ZV_COMPONENT(ButtonAnimation)
 public:
  void start() override;
};

class RotationAnimationScript : public Component {
  ZV_COMPONENT(RotationAnimationScript)
 public:
  float time = 2;
  float angle = 2;
  void fields(Fields& f) override {
    f.field("time", time);
    f.field("angle", angle);
  }
  void start() override;

 private:
  void swing();
};

class StarScriptAnimation : public Component {
  ZV_COMPONENT(StarScriptAnimation)
 public:
  float time = 5;
  float Scale = 0.5f;
  void fields(Fields& f) override {
    f.field("time", time);
    f.field("Scale", Scale);
  }
  void start() override;

 private:
  void pulse();
};

class Scroll : public Component {
  ZV_COMPONENT(Scroll)
 public:
  void start() override;
  void btnChangeHeight();

 private:
  Node* image_ = nullptr;
};

}  // namespace zv::app
