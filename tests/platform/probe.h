/*
 * Hooks add the id and hook name to one list shared by all probes, so a test can compare call
 * order across components. The two update hooks count their calls instead, and update also logs on
 * request.
 */
#pragma once
// A component that records its lifecycle calls, for engine tests.
#include <string>
#include <vector>

#include "platform/component.h"

namespace zv::test {

// Being inline, the function shares one list among all sources that include it. Entries stay until
// a test clears them.
inline std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

class Probe : public Component {
  ZV_COMPONENT(Probe)
 public:
  std::string id = "p";
  int count = 0;
  Node* target = nullptr;
  std::vector<Node*> targets;
  Color tint;
  Vec3 spot;
  // The counters and logUpdates are not listed here, so they are set from code only.
  void fields(Fields& f) override {
    f.field("tint", tint);
    f.field("spot", spot);
    f.field("id", id);
    f.field("count", count);
    f.field("target", target);
    f.field("targets", targets);
  }
  void awake() override { calls().push_back(id + ".awake"); }
  void start() override { calls().push_back(id + ".start"); }
  void onEnable() override { calls().push_back(id + ".onEnable"); }
  void onDisable() override { calls().push_back(id + ".onDisable"); }
  void onDestroy() override { calls().push_back(id + ".onDestroy"); }
  void update() override {
    ++updates;
    if (logUpdates) calls().push_back(id + ".update");
  }
  void fixedUpdate() override { ++fixedUpdates; }
  void bump() { ++count; }
  int updates = 0;
  int fixedUpdates = 0;
  bool logUpdates = false;
};

}  // namespace zv::test
