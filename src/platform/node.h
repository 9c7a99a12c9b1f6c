#pragma once
// Scene graph node and its widgets.
//
// [SECTION] Widgets: image, text, button, slider, text input (data on a node)
// [SECTION] Node: identity, hierarchy, transform, activity, lookup, components
//
// A node belongs to exactly one Scene. Children are owned by their parent.
// Destroying is deferred to the end of the frame; a destroyed node is skipped by
// every lookup at once. Every change to what a node draws (transform, activity,
// hierarchy, a widget taken for changing) is noted with the engine, so that a
// window redraws it (Engine::changes).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace zv {

class Component;
class Scene;
class Engine;

// ---- [SECTION] Widgets -------------------------------------------------------

struct ImageWidget {
  std::string picture;  // resource name, e.g. "Dices/d-1"
  Color color;
};

struct TextWidget {
  std::string text;
  float fontSize = 32;
  Color color{0, 0, 0, 1};
  std::string align = "center";
  // One line, cut short with "…" where it is too wide for its box even
  // drawn as small as fitting allows (names on small plates).
  bool ellipsis = false;
};

// Listener lists that can be changed while they are being called: a call works
// on a snapshot, so listeners added during a call run from the next call on.
template <class... Args>
class Listeners {
 public:
  using Fn = std::function<void(Args...)>;
  std::uint64_t add(Fn fn) {
    list_.push_back({++next_, std::move(fn)});
    return next_;
  }
  void remove(std::uint64_t id) {
    std::erase_if(list_, [id](const auto& e) { return e.first == id; });
  }
  void clear() { list_.clear(); }
  std::size_t size() const { return list_.size(); }
  void call(Args... args) const {
    auto snapshot = list_;
    for (auto& [id, fn] : snapshot) fn(args...);
  }

 private:
  std::vector<std::pair<std::uint64_t, Fn>> list_;
  std::uint64_t next_ = 0;
};

struct ButtonWidget {
  bool interactable = true;
  bool main = false;  // Enter in the last text input of its panel presses it
  Listeners<> onClick;
  std::vector<std::string> bindings;  // layout-bound operations, "Type.op [args]"
};

struct SliderWidget {
  float minValue = 0, maxValue = 1, value = 0;
  bool wholeNumbers = false;
  Listeners<float> onValueChanged;
  std::vector<std::string> bindings;
  // Clamps (and rounds, for whole numbers) v and notifies when the value changes.
  void set(float v);
};

struct InputWidget {
  std::string text;
  std::string placeholder;
  bool masked = false;
  Listeners<const std::string&> onEndEdit;
  std::vector<std::string> bindings;
  std::string shown() const { return masked ? std::string(text.size(), '*') : text; }
};

// ---- [SECTION] Node -----------------------------------------------------------

class Node {
 public:
  Node(Scene& scene, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Identity.
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  Scene& scene() const { return *scene_; }
  Engine& engine() const;

  // Hierarchy.
  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Node* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  Node& addChild(std::string name);                                 // new empty child, last sibling
  void setParent(Node& newParent, bool keepWorldPosition = false);  // move under newParent
  int siblingIndex() const;
  void setSiblingIndex(int index);  // clamped; 0 is drawn first
  void setAsLastSibling() { setSiblingIndex(int(1u << 30)); }
  void setAsFirstSibling() { setSiblingIndex(0); }
  std::string path() const;  // "A/B/C" from the scene root
  bool isDescendantOf(const Node& other) const;

  // Lookup (destroyed nodes are skipped).
  Node* find(std::string_view path) const;      // "A/B" below this node
  Node* findDeep(std::string_view name) const;  // first match, depth first, self excluded
  void findAllByTag(std::string_view tag, std::vector<Node*>& out) const;

  // Transform, in design pixels and degrees about z.
  Vec3 position() const { return position_; }
  void setPosition(Vec3 p) {
    if (p == position_) return;
    position_ = p;
    changed();
  }
  Vec3 scale() const { return scale_; }
  void setScale(Vec3 s) {
    if (s == scale_) return;
    scale_ = s;
    changed();
  }
  float rotation() const { return rotation_; }
  void setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    changed();
  }
  Vec2 size() const { return size_; }
  void setSize(Vec2 s) {
    if (s == size_) return;
    size_ = s;
    changed();
  }
  Vec3 worldPosition() const;
  void setWorldPosition(Vec3 p);
  Vec3 worldScale() const;
  // Maps a point in this node's local space to world space and back.
  Vec3 toWorld(Vec3 local) const;
  Vec3 toLocal(Vec3 world) const;

  // Activity. Showing or hiding runs onEnable / onDisable in the subtree.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  // Widgets (absent unless the layout or code adds them).
  std::optional<ImageWidget> image;
  std::optional<TextWidget> text;
  std::optional<ButtonWidget> button;
  std::optional<SliderWidget> slider;
  std::optional<InputWidget> input;
  // The widget, made if missing, for changing: each call counts as a change.
  ImageWidget& img() {
    changed();
    return image ? *image : image.emplace();
  }
  TextWidget& label() {
    changed();
    return text ? *text : text.emplace();
  }
  ButtonWidget& btn() {
    changed();
    return button ? *button : button.emplace();
  }
  void setText(std::string t);  // a change only when the text differs
  const std::string& textValue() const;

  // Components.
  template <class T, class... A>
  T& addComponent(A&&... args);
  Component& addComponent(std::unique_ptr<Component> c);
  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren() const;  // self first, then depth first
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const;
  // The first in getComponentsInChildren's order, without walking further.
  template <class T>
  T* findComponentInChildren(bool includeInactive = true) const;
  Component* getComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Destroys this node (and its subtree) at the end of the frame.
  void destroy();
  bool destroyed() const { return destroyed_; }

 private:
  friend class Scene;
  void changed();  // notes a change to what this node draws
  void refreshActive(bool parentActive);
  void markDestroyed();

  Scene* scene_;
  std::string name_;
  std::string tag_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 position_{};
  Vec3 scale_{1, 1, 1};
  float rotation_ = 0;
  Vec2 size_{100, 100};
  bool active_ = true;
  bool activeInHierarchy_ = false;  // set when attached under the live root
  bool destroyed_ = false;
};

}  // namespace zv

#include "platform/component.h"

namespace zv {

template <class T, class... A>
T& Node::addComponent(A&&... args) {
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *c;
  addComponent(std::move(c));
  return ref;
}

template <class T>
T* Node::getComponent() const {
  for (auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* Node::getComponentInChildren() const {
  if (destroyed_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->getComponentInChildren<T>()) return t;
  return nullptr;
}

template <class T>
T* Node::findComponentInChildren(bool includeInactive) const {
  if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->findComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void Node::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return;
  for (auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (auto& ch : children_) ch->getComponentsInChildren(out, includeInactive);
}

// ---- Fields templates ---------------------------------------------------------

template <class T>
requires std::derived_from<T, Component>
void Fields::field(std::string_view name, T*& v) {
  ref(
      name, [&]() -> Node* { return v ? &v->node() : nullptr; },
      [&](Node* n) { v = n ? n->template getComponent<T>() : nullptr; });
}

template <class T>
requires std::derived_from<T, Component>
void Fields::field(std::string_view name, std::vector<T*>& v) {
  refList(
      name,
      [&] {
        std::vector<Node*> out;
        for (T* t : v) out.push_back(t ? &t->node() : nullptr);
        return out;
      },
      [&](const std::vector<Node*>& ns) {
        v.clear();
        for (Node* n : ns) v.push_back(n ? n->template getComponent<T>() : nullptr);
      });
}

}  // namespace zv
