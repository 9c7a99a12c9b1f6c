// The engine's one input path: what every driver calls for clicks, taps,
// typing, sliders and touches at a point.
#include <algorithm>
#include <sstream>

#include "platform/engine.h"

namespace zv {

namespace {
Error notActive(const Node& n) {
  return Error::because("\"" + n.path() + "\" is not active");
}

bool takesInput(const Node& n) {
  if (n.button || n.slider || n.input) return true;
  for (auto& c : n.components())
    if (c->takesTaps() && c->isActiveAndEnabled()) return true;
  return false;
}

// Drawn things catch touches, as widgets with pictures or text do on a phone:
// a panel in front of a button keeps the touch from reaching it.
bool catchesTouch(const Node& n) {
  return n.image || n.text || takesInput(n);
}

bool contains(const Node& n, Vec2 point) {
  const Vec3 local = n.toLocal({point.x, point.y, 0});
  const Vec2 sz = n.size();
  return local.x >= -sz.x / 2 && local.x <= sz.x / 2 && local.y >= -sz.y / 2 && local.y <= sz.y / 2;
}

// Front-most node under point: the last one drawn, children over their
// parent and later siblings over earlier ones.
void frontMost(Node& n, Vec2 point, Node*& best) {
  if (n.destroyed() || !n.activeInHierarchy()) return;
  if (n.parent() && catchesTouch(n) && contains(n, point)) best = &n;
  for (auto& c : n.children()) frontMost(*c, point, best);
}
}  // namespace

Error Engine::click(Node& node) {
  if (!node.button) return Error::because("\"" + node.path() + "\" is not a button");
  if (!node.activeInHierarchy()) return notActive(node);
  if (!node.button->interactable)
    return Error::because("\"" + node.path() + "\" is not interactable");
  ++stepDepth_;
  noteChange();
  // The edit ends first, so the button sees the finished text; what the edit
  // set off may have taken the button away.
  endEditing();
  if (node.destroyed() || !node.activeInHierarchy() || !node.button->interactable) {
    leaveStep();
    return Error::because("\"" + node.path() + "\" went away when the edit ended");
  }
  // Copy first: a handler may destroy the node.
  auto bindings = node.button->bindings;
  try {
    node.button->onClick.call();
  } catch (const std::exception& e) {
    log().error("Button", node.path() + ": click handler failed: " + e.what());
  }
  for (auto& b : bindings)
    if (!node.destroyed()) runBinding(b, node);
  leaveStep();
  return {};
}

Error Engine::tap(Node& node) {
  if (!node.activeInHierarchy()) return notActive(node);
  std::vector<Component*> cs;
  for (auto& comp : node.components())
    if (comp->isActiveAndEnabled()) cs.push_back(comp.get());
  asInput([&] {
    for (Component* comp : cs)
      if (!comp->destroyed()) comp->guarded("tap", [&] { comp->onTap(); });
  });
  return {};
}

Error Engine::type(Node& node, const std::string& text) {
  if (!node.input) return Error::because("\"" + node.path() + "\" is not a text input");
  if (!node.activeInHierarchy()) return notActive(node);
  node.input->text = text;
  // A script's text replaces what the editor of the focused input holds.
  if (editing_ && focusedInput() == &node) editing_->startEditing(node);
  auto bindings = node.input->bindings;
  asInput([&] {
    node.input->onEndEdit.call(node.input->text);
    for (auto& b : bindings)
      if (!node.destroyed()) runBinding(b, node);
  });
  return {};
}

Error Engine::slide(Node& node, float value) {
  if (!node.slider) return Error::because("\"" + node.path() + "\" is not a slider");
  if (!node.activeInHierarchy()) return notActive(node);
  asInput([&] {
    const float before = node.slider->value;
    node.slider->set(value);
    if (node.slider->value == before) return;
    std::ostringstream v;
    v << node.slider->value;
    auto bindings = node.slider->bindings;
    for (auto& b : bindings)
      if (!node.destroyed()) runBinding(b, node, v.str());
  });
  return {};
}

Node* Engine::hitTest(Vec2 point) {
  if (!scene_) return nullptr;
  Node* hit = nullptr;
  frontMost(scene_->root(), point, hit);
  // A touch on a button's picture or label reaches the button.
  for (Node* n = hit; n && n->parent(); n = n->parent())
    if (takesInput(*n)) return n;
  return nullptr;
}

Error Engine::touch(Vec2 point) {
  Node* n = hitTest(point);
  if (n && n->input) return focus(*n);
  if (!focus_.empty()) {
    // A touch outside the focused input ends its edit first; the step keeps
    // n alive meanwhile, and it must still be what the touch reaches.
    ++stepDepth_;
    endEditing();
    const bool still = n && !n->destroyed() && hitTest(point) == n;
    leaveStep();
    if (!n) return Error::because("nothing that takes input is there");
    if (!still) return Error::because("what was there went away when the edit ended");
  }
  if (!n) return Error::because("nothing that takes input is there");
  if (n->button) return click(*n);
  if (n->slider) {
    const Vec3 local = n->toLocal({point.x, point.y, 0});
    const float w = n->size().x > 0 ? n->size().x : 1;
    const float k = std::clamp(local.x / w + 0.5f, 0.f, 1.f);
    return slide(*n, n->slider->minValue + k * (n->slider->maxValue - n->slider->minValue));
  }
  return tap(*n);
}

}  // namespace zv
