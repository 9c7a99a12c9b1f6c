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
//
// Hub handlers are declared once, with listen<&T::handler>(hub) (usually in
// awake); the engine attaches them just before each onEnable and detaches them
// just after each onDisable, and on destroy. Asynchronous work a component
// starts (HTTP requests, room listeners) is kept with own() and cancelled when
// the component is destroyed, so no callback ever reaches a destroyed component.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/async_handle.h"
#include "platform/event.h"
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
  // A component that does not override update or fixedUpdate is called once,
  // then skipped: the default marks it. (So an override must not call these.)
  virtual void update() { updates_ = false; }
  virtual void fixedUpdate() { fixedUpdates_ = false; }
  // Whether update and fixedUpdate have nothing to do until something
  // happens: input, hand-off work, a routine's step or a change in the scene.
  // While every component with an update is idle and nothing moves, a window
  // runs no frames at all. The default is no; a component whose update only
  // answers the back key says yes, and one that animates a node says yes
  // while that node is hidden.
  virtual bool idle() const { return false; }
  virtual void onDestroy() {}
  // A touch on this component's node (a non-button object such as a token).
  // A component that acts on touches says so, which makes its node a touch
  // target for hit testing.
  virtual void onTap() {}
  virtual bool takesTaps() const { return false; }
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

  // Declares a hub handler, attached while this component is enabled:
  //   listen<&DiceScript::onRoll>(LudoDelegate::onDiceRoll);
  template <auto Method, class... Args>
  void listen(Event<Args...>& hub);
  // Hub handlers attached right now (for tests and inspect).
  std::size_t listening() const;

  // Wraps fn so that it does nothing once this component is destroyed: for
  // callbacks held by things that may outlive it (a button's click list, a
  // tween's completion).
  template <class F>
  auto bound(F fn) const {
    return [alive = std::weak_ptr<void>(life_), fn = std::move(fn)](auto&&... args) {
      if (!alive.expired()) fn(std::forward<decltype(args)>(args)...);
    };
  }

  // Keeps work this component started; it is cancelled when the component is
  // destroyed. Finished work is let go of as new work arrives.
  void own(AsyncHandle work);
  std::size_t ownedPending() const;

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
  bool updates_ = true;       // has an update of its own (until shown otherwise)
  bool fixedUpdates_ = true;  // has a fixedUpdate of its own
  struct HubLink {
    void* hub;
    void (*attach)(void* hub, Component* self);
    void (*detach)(void* hub, Component* self);
  };
  void attachHubs();
  void detachHubs();

  std::vector<RoutineId> invokes_;
  std::vector<HubLink> hubs_;
  bool hubsAttached_ = false;
  std::vector<AsyncHandle> owned_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

namespace detail {
template <class M>
struct MemberOf {
  static constexpr bool valid = false;
};
template <class T, class R, class... A>
struct MemberOf<R (T::*)(A...)> {
  static constexpr bool valid = true;
  using type = T;
};
}  // namespace detail

template <auto Method, class... Args>
void Component::listen(Event<Args...>& hub) {
  using M = detail::MemberOf<decltype(Method)>;
  static_assert(M::valid, "listen<&T::handler>(hub): pass a member function of your component");
  using T = typename M::type;
  static_assert(std::is_base_of_v<Component, T>,
                "listen<&T::handler>(hub): T must be the listening component's own class");
  using H = Event<Args...>;
  hubs_.push_back(
      {&hub,
       [](void* h, Component* self) {
         static_cast<H*>(h)->template add<Method>(static_cast<T*>(self));
       },
       [](void* h, Component* self) {
         static_cast<H*>(h)->template remove<Method>(static_cast<T*>(self));
       }});
  if (hubsAttached_) hubs_.back().attach(&hub, this);
}

}  // namespace zv

#include "platform/node.h"
