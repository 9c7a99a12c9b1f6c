/*
 * Keeps a tree of nodes in which each parent owns its children, and works out paths, positions and
 * activity by walking it. Positions are stored relative to the parent, so world values are
 * computed through the ancestors on each call. Activity is instead cached per node and pushed down
 * by refreshActive after a move, a switch or a destroy, which also tells the scene about the
 * components affected. Destroying marks the subtree and notifies the scene, while the objects stay
 * in their parent's list.
 */
#include "platform/node.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scene.h"

namespace zv {

namespace {
Vec3 rotateZ(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  const float r = degrees * 3.14159265358979f / 180.f;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

void SliderWidget::set(float v) {
  // The inner max keeps the bounds in order, as std::clamp is undefined when the upper one is
  // smaller; minValue then wins.
  v = std::clamp(v, minValue, std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  if (v == value) return;
  // Stored before the call, so a listener that sets the same value again returns at the comparison
  // above instead of recursing.
  value = v;
  onValueChanged.call(v);
}

Node::Node(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

Node::~Node() = default;

Engine& Node::engine() const {
  return scene_->engine();
}

void Node::changed() {
  scene_->engine().noteChange();
}

void Node::setText(std::string t) {
  if (text && text->text == t) return;
  label().text = std::move(t);
}

const std::string& Node::textValue() const {
  static const std::string empty;
  return text ? text->text : empty;
}

Node& Node::addChild(std::string name) {
  auto n = std::make_unique<Node>(*scene_, std::move(name));
  n->parent_ = this;
  n->activeInHierarchy_ = activeInHierarchy_ && n->active_;
  children_.push_back(std::move(n));
  changed();
  return *children_.back();
}

void Node::setParent(Node& newParent, bool keepWorldPosition) {
  // Moving a node into its own subtree would make it own itself, and the root has no parent list
  // to be taken from.
  if (&newParent == parent_ || &newParent == this || newParent.isDescendantOf(*this) || !parent_)
    return;
  // Must be read before parent_ changes, because it is computed through the old parent.
  const Vec3 world = worldPosition();
  auto& siblings = parent_->children_;
  auto it =
      std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == this; });
  // Ownership is taken out first; erasing a slot that still held it would delete this node.
  std::unique_ptr<Node> self = std::move(*it);
  siblings.erase(it);
  parent_ = &newParent;
  newParent.children_.push_back(std::move(self));
  if (keepWorldPosition) setWorldPosition(world);
  refreshActive(newParent.activeInHierarchy_);
  changed();
}

int Node::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return int(i);
  return 0;
}

void Node::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  const int from = siblingIndex();
  // The target counts positions after removal: in A B C D, moving A to 2 leaves B C D and inserts
  // at 2, giving B C A D.
  const int to = std::clamp(index, 0, int(s.size()) - 1);
  if (from == to) return;
  auto self = std::move(s[from]);
  s.erase(s.begin() + from);
  s.insert(s.begin() + to, std::move(self));
  changed();
}

std::string Node::path() const {
  if (!parent_) return "";
  const std::string up = parent_->path();
  return up.empty() ? name_ : up + "/" + name_;
}

bool Node::isDescendantOf(const Node& other) const {
  for (const Node* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

Node* Node::find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
    // An empty rest ends the loop, so "A/" finds A and an empty path returns this node. Only the
    // first live match at each level is followed, without backtracking.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(cur);
}

Node* Node::findDeep(std::string_view name) const {
  for (auto& c : children_) {
    if (c->destroyed_) continue;
    if (c->name_ == name) return c.get();
    if (Node* n = c->findDeep(name)) return n;
  }
  return nullptr;
}

void Node::findAllByTag(std::string_view tag, std::vector<Node*>& out) const {
  for (auto& c : children_) {
    if (c->destroyed_) continue;
    if (c->tag_ == tag) out.push_back(c.get());
    c->findAllByTag(tag, out);
  }
}

Vec3 Node::toWorld(Vec3 local) const {
  Vec3 p = local;
  // Stops before the root, whose own transform is not applied. With scale 2, rotation 90 and
  // position (10,0), local (1,0) becomes (2,0), then (0,2), then (10,2).
  for (const Node* n = this; n && n->parent_; n = n->parent_) {
    p = {p.x * n->scale_.x, p.y * n->scale_.y, p.z * n->scale_.z};
    p = rotateZ(p, n->rotation_) + n->position_;
  }
  return p;
}

Vec3 Node::toLocal(Vec3 world) const {
  // Undo the chain from the root down to this node.
  std::vector<const Node*> chain;
  for (const Node* n = this; n && n->parent_; n = n->parent_) chain.push_back(n);
  Vec3 p = world;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Node* n = *it;
    p = rotateZ(p - n->position_, -n->rotation_);
    // An axis scaled to zero cannot be inverted, so it maps to 0 instead of dividing by zero.
    p = {n->scale_.x ? p.x / n->scale_.x : 0, n->scale_.y ? p.y / n->scale_.y : 0,
         n->scale_.z ? p.z / n->scale_.z : 0};
  }
  return p;
}

Vec3 Node::worldPosition() const {
  return parent_ ? parent_->toWorld(position_) : position_;
}

void Node::setWorldPosition(Vec3 p) {
  setPosition(parent_ ? parent_->toLocal(p) : p);
}

Vec3 Node::worldScale() const {
  Vec3 s = scale_;
  for (const Node* n = parent_; n && n->parent_; n = n->parent_)
    s = {s.x * n->scale_.x, s.y * n->scale_.y, s.z * n->scale_.z};
  return s;
}

void Node::setActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  changed();
  refreshActive(parent_ ? parent_->activeInHierarchy_ : (scene_->live() && true));
}

void Node::refreshActive(bool parentActive) {
  const bool now = parentActive && active_ && !destroyed_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (c.destroyed_) continue;
      if (now)
        scene_->componentActivated(c);
      else
        scene_->componentDeactivated(c);
    }
  }
  // Runs even when this node's state did not change; descendants already in the right state
  // trigger no component calls.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

Component& Node::addComponent(std::unique_ptr<Component> c) {
  c->node_ = this;
  components_.push_back(std::move(c));
  Component& ref = *components_.back();
  scene_->attach(ref);
  // On an inactive node this call is left to refreshActive, once the node becomes active.
  if (activeInHierarchy_) scene_->componentActivated(ref);
  return ref;
}

Component* Node::getComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->destroyed_ && c->typeName() == typeName) return c.get();
  return nullptr;
}

void Node::destroy() {
  if (destroyed_) return;
  markDestroyed();
  scene_->nodeDestroyed(*this);
}

void Node::markDestroyed() {
  // Children first go inactive with their parent, then everything is torn down.
  if (activeInHierarchy_) {
    // Clears the whole subtree's cached activity, so the recursive calls below skip this block and
    // do not deactivate the children twice.
    active_ = false;
    refreshActive(false);
  }
  destroyed_ = true;
  changed();
  scene_->tweens().kill(*this);
  for (auto& c : components_)
    if (!c->destroyed_) scene_->componentDestroyed(*c);
  for (auto& ch : children_)
    if (!ch->destroyed_) ch->markDestroyed();
}

}  // namespace zv
