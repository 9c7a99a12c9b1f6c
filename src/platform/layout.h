#pragma once
// Layout files: assets/scenes/NAME.json describes a scene (or a template such as
// "_prefeb/PopUp"): its nodes, widgets, components with their field bindings,
// and the operations buttons call.
//
//   {"nodes": [ NODE, ... ]}
//   NODE = {"name": "Panel", "tag": "PopUp", "active": true,
//           "pos": [x, y], "size": [w, h], "scale": [sx, sy], "rot": degrees,
//           "image": "Dices/d-1" | {"picture": "...", "color": [r, g, b, a]},
//           "text": "Hello" | {"text": "...", "size": 32, "color": [...], "align": "left"},
//           "button": {"interactable": true, "onClick": ["Type.op arg ..."]},
//           "slider": {"min": 0, "max": 10, "value": 0, "whole": true, "onChange": [...]},
//           "input": {"text": "", "masked": false, "placeholder": "", "onEndEdit": [...]},
//           "components": [{"type": "TypeName", "fields": {"name": value}}],
//           "template": "_prefeb/PopUp",   // this node's content comes from another layout
//           "children": [NODE, ...]}
//
// Node references in fields are paths from the layout's root ("Board/Cell1"),
// "." for the component's own node, or "./A/B" below it. A malformed file raises
// LayoutError naming the file, the node path and the fault.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace zv {

class Engine;
class Scene;
class Node;
class Component;

struct LayoutError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where layouts live; names with "..", a leading "/" or a backslash are refused.
std::filesystem::path layoutFile(const std::filesystem::path& assets, const std::string& name);
bool layoutExists(const std::filesystem::path& assets, const std::string& name);

// Builds a scene from its layout (not yet active). Throws LayoutError.
std::unique_ptr<Scene> buildScene(Engine& engine, const std::string& name);

// Builds a template layout's first node under parent and makes it live. Throws LayoutError.
Node& instantiateTemplate(Scene& scene, const std::string& name, Node& parent);

// Copies src and its subtree, widgets, components and fields under parent.
Node& cloneSubtree(Scene& scene, const Node& src, Node& parent);

// A component's fields as JSON (node references as paths from the scene root).
nlohmann::ordered_json componentFields(Component& c);

}  // namespace zv
