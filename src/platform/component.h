#pragma once
// Component: behaviour attached to a node.
//
// Lifecycle, in order: awake (when its node first becomes active in the
// hierarchy), onEnable (each time it becomes active and enabled), start (once,
// before its first update or fixed tick), update (every frame), fixedUpdate
// (every fixed tick), onDisable (when hidden, disabled or destroyed), onDestroy
// (once, when its node or itself is destroyed). Routines and invokes it starts
// are owned by it: hiding its node stops its routines (invokes keep running),
// destroying it stops both.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fields.h"
#include "platform/routine.h"

namespace zv {

class Node;
class Scene;
class Engine;
class Log;
class Preferences;

// Declares a component's type name, used by layouts, the registry and inspect:
//   class LudoManager : public Component { ZV_COMPONENT(LudoManager) ... };
#define ZV_COMPONENT(Name)                             \
 public:                                               \
  static constexpr std::string_view kTypeName = #Name; \
  std::string_view typeName() const override {         \
    return kTypeName;                                  \
  }                                                    \
                                                       \
 private:

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual std::string_view typeName() const = 0;

  virtual void awake() {}
  virtual void start() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void onDestroy() {}
  // A touch on this component's node (a non-button object such as a token).
  virtual void onTap() {}
  // Names the fields for binding, cloning and inspect.
  virtual void fields(Fields& f) { (void)f; }

  Node& node() const { return *node_; }
  Scene& scene() const;
  Engine& engine() const;
  Log& log() const;
  Preferences& prefs() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }
  void destroy();  // removes this component at the end of the frame

  // Routines owned by this component.
  RoutineId startRoutine(Routine r, std::string name = {});
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  // Calls fn once after delay seconds; repeating calls every interval after that.
  RoutineId invoke(std::function<void()> fn, double delay);
  RoutineId invokeRepeating(std::function<void()> fn, double delay, double interval);
  void cancelInvokes();

  // Alive while this component exists; callbacks that may outlive it hold a weak copy.
  std::weak_ptr<void> lifeToken() const { return life_; }

  // Runs fn, writing any exception to the log under this component's name.
  bool guarded(std::string_view step, const std::function<void()>& fn) const;

 private:
  friend class Node;
  friend class Scene;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
  bool destroyed_ = false;
  std::vector<RoutineId> invokes_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace zv

#include "platform/node.h"
