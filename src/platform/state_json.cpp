/*
 * Builds ordered JSON snapshots of live nodes, with keys in the order they are assigned here.
 * nodeJson writes one node's own state and, when asked, calls itself for the children; inspectJson
 * wraps a non-recursive nodeJson and adds the components with their scheduled routines. Both leave
 * out objects already marked destroyed.
 */
#include "platform/state_json.h"

#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/node.h"

namespace zv {

namespace {
nlohmann::ordered_json vec(Vec3 v) {
  return {v.x, v.y, v.z};
}
nlohmann::ordered_json color(Color c) {
  return {c.r, c.g, c.b, c.a};
}
}  // namespace

nlohmann::ordered_json nodeJson(const Node& n, bool recursive) {
  nlohmann::ordered_json j;
  j["name"] = n.name();
  j["path"] = n.path();
  j["tag"] = n.tag();
  j["active"] = n.activeSelf();
  j["activeInHierarchy"] = n.activeInHierarchy();
  j["position"] = vec(n.position());
  j["scale"] = vec(n.scale());
  j["rotation"] = n.rotation();
  j["siblingIndex"] = n.siblingIndex();
  // The keys for text, image, button, slider and input exist only when the node has that part, so
  // a missing key differs from an empty value.
  if (n.text) j["text"] = n.text->text;
  if (n.image) {
    j["picture"] = n.image->picture;
    j["colour"] = color(n.image->color);
  }
  if (n.button) j["interactable"] = n.button->interactable;
  if (n.slider)
    j["slider"] = {{"min", n.slider->minValue},
                   {"max", n.slider->maxValue},
                   {"value", n.slider->value},
                   {"wholeNumbers", n.slider->wholeNumbers}};
  if (n.input) j["input"] = {{"text", n.input->shown()}, {"masked", n.input->masked}};
  if (recursive) {
    // Starts as an array so that a leaf gives [] and not null.
    auto kids = nlohmann::ordered_json::array();
    for (auto& c : n.children())
      if (!c->destroyed()) kids.push_back(nodeJson(*c, true));
    j["children"] = kids;
  }
  return j;
}

nlohmann::ordered_json inspectJson(Node& n) {
  nlohmann::ordered_json j;
  j["path"] = n.path();
  j["node"] = nodeJson(n, false);
  // An explicit object, so a node without components gives {}.
  auto comps = nlohmann::ordered_json::object();
  for (auto& c : n.components()) {
    if (c->destroyed()) continue;
    auto f = componentFields(*c);
    f["enabled"] = c->enabled();
    auto routines = nlohmann::ordered_json::array();
    for (auto& r : n.scene().scheduler().describe(c.get()))
      routines.push_back(r.name + ": " + r.waiting);
    // The key is left out when the component has nothing scheduled.
    if (!routines.empty()) f["routines"] = routines;
    comps[std::string(c->typeName())] = f;
  }
  j["components"] = comps;
  return j;
}

}  // namespace zv
