#pragma once
// Field reflection for components: one `fields(Fields&)` function per component
// names its fields, and the same list serves layout binding, cloning and the
// driver's `inspect`. Node references are written as paths.
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace zv {

class Node;
class Component;

class Fields {
 public:
  virtual ~Fields() = default;
  virtual void field(std::string_view name, int& v) = 0;
  virtual void field(std::string_view name, float& v) = 0;
  virtual void field(std::string_view name, double& v) = 0;
  virtual void field(std::string_view name, bool& v) = 0;
  virtual void field(std::string_view name, std::string& v) = 0;
  virtual void field(std::string_view name, std::vector<int>& v) = 0;
  virtual void field(std::string_view name, std::vector<float>& v) = 0;
  virtual void field(std::string_view name, std::vector<std::string>& v) = 0;
  virtual void field(std::string_view name, Vec3& v) = 0;   // [x, y, z]
  virtual void field(std::string_view name, Color& v) = 0;  // [r, g, b, a]
  virtual void field(std::string_view name, Node*& v) = 0;
  virtual void field(std::string_view name, std::vector<Node*>& v) = 0;

  // A reference to a component is stored as its node.
  template <class T>
  requires std::derived_from<T, Component>
  void field(std::string_view name, T*& v);
  template <class T>
  requires std::derived_from<T, Component>
  void field(std::string_view name, std::vector<T*>& v);

  // Read-only value shown by inspect (computed state).
  virtual void readOnly(std::string_view name, const std::string& v) { (void)name, (void)v; }

 protected:
  using NodeGet = std::function<Node*()>;
  using NodeSet = std::function<void(Node*)>;
  virtual void ref(std::string_view name, const NodeGet& get, const NodeSet& set) = 0;
  virtual void refList(std::string_view name, const std::function<std::vector<Node*>()>& get,
                       const std::function<void(const std::vector<Node*>&)>& set) = 0;
};

}  // namespace zv
