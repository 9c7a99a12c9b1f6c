#pragma once
// Registry of component types (by type name, for layouts and clones) and of
// operations ("Type.operation", for buttons and the driver's `call`).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zv {

class Component;
class Engine;

using OpArgs = std::vector<std::string>;

struct Operation {
  std::string type;  // component type, or the owner name of a static operation
  std::string name;  // "Type.operation"
  std::function<void(Component&, const OpArgs&)> onComponent;  // set for component operations
  std::function<void(Engine&, const OpArgs&)> onStatic;        // set for static operations
};

class Registry {
 public:
  template <class T>
  void component() {
    static_assert(requires { T::kTypeName; },
                  "Registry::component<T>: put ZV_COMPONENT(T) at the top of T's class body");
    static_assert(std::is_default_constructible_v<T>,
                  "Registry::component<T>: layouts create components without arguments; give T a "
                  "default constructor and bind its settings as fields");
    factories_[std::string(T::kTypeName)] = [] { return std::make_unique<T>(); };
  }
  // Registers Type.op calling fn on the target component of type T.
  template <class T>
  void operation(std::string_view op, std::function<void(T&, const OpArgs&)> fn) {
    static_assert(requires { T::kTypeName; },
                  "Registry::operation<T>: T must be a component declared with ZV_COMPONENT(T)");
    Operation o;
    o.type = std::string(T::kTypeName);
    o.name = o.type + "." + std::string(op);
    o.onComponent = [fn = std::move(fn)](Component& c, const OpArgs& a) {
      fn(static_cast<T&>(c), a);
    };
    ops_[o.name] = std::move(o);
  }
  // Shorthand for an operation without arguments: reg.action<T>("op", &T::op).
  template <class T>
  void action(std::string_view op, void (T::*method)()) {
    operation<T>(op, [method](T& t, const OpArgs&) { (t.*method)(); });
  }
  void staticOperation(std::string owner, std::string_view op,
                       std::function<void(Engine&, const OpArgs&)> fn);

  std::unique_ptr<Component> create(std::string_view type) const;
  bool hasComponent(std::string_view type) const;
  const Operation* findOperation(std::string_view name) const;
  std::vector<std::string> operationNames() const;
  std::vector<std::string> componentNames() const;

 private:
  std::map<std::string, std::function<std::unique_ptr<Component>()>, std::less<>> factories_;
  std::map<std::string, Operation, std::less<>> ops_;
};

// Argument helpers for operations; they throw std::invalid_argument with a clear text.
int argInt(const OpArgs& a, std::size_t i);
float argFloat(const OpArgs& a, std::size_t i);
const std::string& argText(const OpArgs& a, std::size_t i);
// All arguments from i on joined with single spaces ("" when none).
std::string argRest(const OpArgs& a, std::size_t i);

}  // namespace zv
