/*
 * Keeps two ordered maps, component factories by type name and operations by their full
 * "Type.operation" name, and answers lookups from them. An unknown name gives null or false, so
 * the caller decides how to report it. The argument helpers read the texts handed to an operation
 * and throw std::invalid_argument on bad input.
 */
#include "platform/registry.h"

#include <stdexcept>

#include "platform/component.h"
#include "platform/json_wire.h"

namespace zv {

void Registry::staticOperation(std::string owner, std::string_view op,
                               std::function<void(Engine&, const OpArgs&)> fn) {
  Operation o;
  o.type = owner;
  o.name = owner + "." + std::string(op);
  o.onStatic = std::move(fn);
  // Registering the same full name again replaces the earlier operation.
  ops_[o.name] = std::move(o);
}

std::unique_ptr<Component> Registry::create(std::string_view type) const {
  auto it = factories_.find(type);
  return it == factories_.end() ? nullptr : it->second();
}

bool Registry::hasComponent(std::string_view type) const {
  return factories_.contains(type);
}

const Operation* Registry::findOperation(std::string_view name) const {
  auto it = ops_.find(name);
  // The pointer stays valid while further operations are added, because map nodes do not move.
  return it == ops_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::operationNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : ops_) out.push_back(k);
  return out;
}

std::vector<std::string> Registry::componentNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : factories_) out.push_back(k);
  return out;
}

const std::string& argText(const OpArgs& a, std::size_t i) {
  // i counts from 0 but the message from 1: i = 0 on an empty list reports "missing argument 1".
  if (i >= a.size()) throw std::invalid_argument("missing argument " + std::to_string(i + 1));
  return a[i];
}

int argInt(const OpArgs& a, std::size_t i) {
  auto v = parseInt32(argText(a, i));
  if (!v) throw std::invalid_argument("argument " + std::to_string(i + 1) + " is not an integer");
  return *v;
}

float argFloat(const OpArgs& a, std::size_t i) {
  auto v = parseDecimal(argText(a, i));
  if (!v) throw std::invalid_argument("argument " + std::to_string(i + 1) + " is not a number");
  return float(*v);
}

std::string argRest(const OpArgs& a, std::size_t i) {
  std::string out;
  for (; i < a.size(); ++i) {
    // {"say", "hi", "all"} with i = 1 gives "hi all".
    if (!out.empty()) out += ' ';
    out += a[i];
  }
  return out;
}

}  // namespace zv
