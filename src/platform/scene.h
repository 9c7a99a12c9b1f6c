#pragma once
// Scene: one full screen, its node tree, and the lifecycle, routines and tweens
// of everything in it. Opening another scene destroys this one and every node
// and component in it (onDisable, then onDestroy, for each).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/node.h"
#include "platform/routine.h"
#include "platform/tween.h"

namespace zv {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Engine& engine() const { return engine_; }
  Node& root() { return *root_; }
  Scheduler& scheduler() { return scheduler_; }
  Tweens& tweens() { return tweens_; }

  // Lookup. find() takes a path "A/B/C" from the root, "@Type" for the first
  // node carrying that component, or a bare name (first match, depth first).
  Node* find(std::string_view nameOrPath);
  Node* findByName(std::string_view name);
  Node* findWithTag(std::string_view tag);
  std::vector<Node*> findAllWithTag(std::string_view tag);
  Component* findComponent(std::string_view typeName);
  template <class T>
  T* findObjectOfType(bool includeInactive = false) {
    return root_->findComponentInChildren<T>(includeInactive);
  }

  // Makes the tree live: awake and onEnable run for everything active.
  void activate();
  bool live() const { return live_; }

  // Host steps.
  void fixedStep();
  void frameStep(double dt);
  void endOfFrame();  // frees destroyed nodes and components
  // When this scene next needs a frame (see Engine::nextFrameDue): now while
  // a start is due, a tween runs, a routine waits for a condition or the next
  // frame, or a component that is not idle has an update; else the earliest
  // routine deadline, or +infinity.
  double nextFrameDue(double now) const;

  // Creates a copy of src (with its components and their fields) under parent.
  Node& clone(const Node& src, Node& parent);

  // Called by Node and Component.
  void attach(Component& c);
  void componentActivated(Component& c);
  void componentDeactivated(Component& c);
  void componentDestroyed(Component& c);
  void nodeDestroyed(Node& n);

 private:
  bool runStarts();
  void step(Component& c, void (Component::*fn)(), bool Component::*has, const char* what);
  void call(Component& c, void (Component::*fn)(), const char* what);

  Engine& engine_;
  std::string name_;
  Scheduler scheduler_;
  Tweens tweens_;
  std::unique_ptr<Node> root_;
  std::vector<Component*> all_;  // creation order
  std::vector<Component*> pendingStart_;
  std::vector<Node*> doomedNodes_;
  bool live_ = false;
  bool dirty_ = false;  // all_ holds destroyed components
};

}  // namespace zv
