#pragma once
// Live state as JSON, for the driver's `dump` and `inspect`.
#include <nlohmann/json.hpp>

namespace zv {

class Node;

// The node's own state; with children when recursive.
nlohmann::ordered_json nodeJson(const Node& n, bool recursive);
// {"path":..., "node":{...}, "components":{"Type":{field:value}}}
nlohmann::ordered_json inspectJson(Node& n);

}  // namespace zv
