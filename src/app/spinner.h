#pragma once
// Loading icons that turn clockwise while shown: by a step each fixed tick, or
// each frame. WaitingScreenTeenpatti and ConnctionPanel are spinners with the
// default step of 3 degrees a fixed tick; the waiting screen's back key (tested
// on fixed ticks) opens "FirstSceneTeenpatti".
#include "platform/component.h"

namespace zv::app {

// Turns icon clockwise by degrees when it is shown.
void turnIcon(Node* icon, float degrees);
// Whether icon is there and shown: a spinner is idle while it is not.
bool shownIcon(const Node* icon);

class Spinner : public Component {
  ZV_COMPONENT(Spinner)
 public:
  Node* loadingIcon = nullptr;  // defaults to this node
  float degrees = 3;            // per fixed tick, or per frame when perFrame
  bool perFrame = false;
  void fields(Fields& f) override {
    f.field("loadingIcon", loadingIcon);
    f.field("degrees", degrees);
    f.field("perFrame", perFrame);
  }
  void update() override;
  void fixedUpdate() override;
  bool idle() const override { return !shownIcon(loadingIcon ? loadingIcon : &node()); }
  void turn();
};

class WaitingScreenTeenpatti : public Component {
  ZV_COMPONENT(WaitingScreenTeenpatti)
 public:
  Node* loadingIcon = nullptr;
  void fields(Fields& f) override { f.field("loadingIcon", loadingIcon); }
  void fixedUpdate() override;
  bool idle() const override { return !shownIcon(loadingIcon); }
};

class ConnctionPanel : public Component {
  ZV_COMPONENT(ConnctionPanel)
 public:
  Node* loadingIcon = nullptr;
  void fields(Fields& f) override { f.field("loadingIcon", loadingIcon); }
  void fixedUpdate() override;
  bool idle() const override { return !shownIcon(loadingIcon); }
};

}  // namespace zv::app
