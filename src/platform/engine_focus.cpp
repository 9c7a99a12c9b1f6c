// The engine's text focus: which input typing goes to, how it moves (touch,
// Tab, Enter) and how an edit ends.
#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace zv {

namespace {

bool shown(const Node& n) {
  return !n.destroyed() && n.activeInHierarchy();
}

bool holdsInput(const Node& n) {
  if (!shown(n)) return false;
  if (n.input) return true;
  for (const auto& c : n.children())
    if (holdsInput(*c)) return true;
  return false;
}

void collect(Node& n, std::vector<Node*>& mains, std::vector<Node*>& inputs) {
  if (!shown(n)) return;
  if (n.button && n.button->main) mains.push_back(&n);
  if (n.input) inputs.push_back(&n);
  for (const auto& c : n.children()) collect(*c, mains, inputs);
}

// The panel a main button serves: its nearest ancestor holding a text input.
Node* servedBy(Node& button) {
  for (Node* n = button.parent(); n; n = n->parent())
    if (holdsInput(*n)) return n;
  return nullptr;
}

struct Placed {
  Node* node;
  float x, y, height;
};

}  // namespace

Node* Engine::focusedInput() {
  if (focus_.empty() || !scene_) return nullptr;
  Node* n = scene_->root().find(focus_);
  return n && n->input && n->activeInHierarchy() ? n : nullptr;
}

Error Engine::focus(Node& input) {
  if (!input.input) return Error::because("\"" + input.path() + "\" is not a text input");
  if (input.destroyed() || !input.activeInHierarchy())
    return Error::because("\"" + input.path() + "\" is not active");
  if (focusedInput() == &input) return {};
  noteChange();  // the caret moves
  const bool shown = !focus_.empty();
  // The step keeps input alive while the edit before it hands its text over.
  ++stepDepth_;
  handOver();
  Error err;
  if (input.destroyed() || !input.activeInHierarchy()) {
    err = Error::because("\"" + input.path() + "\" went away when the edit before it ended");
    if (shown) device().showKeyboard(false);
  } else {
    focus_ = input.path();  // by path: the node may go away before the next key
    if (editing_) editing_->startEditing(input);
    if (!shown) device().showKeyboard(true);
  }
  leaveStep();
  return err;
}

void Engine::handOver() {
  Node* n = focusedInput();
  std::optional<std::string> text = editing_ ? editing_->stopEditing() : std::nullopt;
  focus_.clear();
  if (n && text)
    if (auto err = type(*n, *text)) log().warn("Input", err.message());
}

void Engine::endEditing() {
  if (focus_.empty()) return;
  noteChange();
  handOver();
  device().showKeyboard(false);
}

void Engine::dropFocus() {
  if (focus_.empty()) return;
  noteChange();
  focus_.clear();
  if (editing_) editing_->stopEditing();
  device().showKeyboard(false);
}

void Engine::checkFocus() {
  if (!focus_.empty() && !focusedInput()) dropFocus();
}

// A field belongs to the innermost panel served by a main button that holds
// it, so a popup's field never reaches the button of the form behind it.
Node* Engine::panelOf(Node& input, Node** main) {
  if (main) *main = nullptr;
  if (!scene_) return nullptr;
  std::vector<Node*> mains, inputs;
  collect(scene_->root(), mains, inputs);
  Node* best = &scene_->root();
  for (Node* m : mains) {
    Node* p = servedBy(*m);
    if (p && input.isDescendantOf(*p) && (best == &scene_->root() || p->isDescendantOf(*best))) {
      best = p;
      if (main) *main = m;
    }
  }
  return best;
}

Node* Engine::panelMainButton(Node& input) {
  Node* main = nullptr;
  panelOf(input, &main);
  return main;
}

std::vector<Node*> Engine::panelFields(Node& input) {
  std::vector<Node*> all, mains;
  Node* panel = panelOf(input);
  if (panel) collect(*panel, mains, all);
  std::vector<Placed> placed;
  for (Node* n : all) {
    const Vec3 at = n->toWorld({0, 0, 0});
    // A field of an inner panel is that panel's; one under a popup is not
    // one a person can reach.
    if (n != &input && (panelOf(*n) != panel || hitTest({at.x, at.y}) != n)) continue;
    placed.push_back({n, at.x, at.y, std::fabs(n->size().y * n->worldScale().y)});
  }
  // Rows from the top (y up), then left to right within a row; fields whose
  // centres are within half a field's height share a row.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.y > b.y; });
  std::vector<Node*> out;
  for (std::size_t row = 0; row < placed.size();) {
    std::size_t end = row + 1;
    while (end < placed.size() &&
           placed[row].y - placed[end].y <= std::min(placed[row].height, placed[end].height) / 2)
      ++end;
    std::stable_sort(placed.begin() + long(row), placed.begin() + long(end),
                     [](const Placed& a, const Placed& b) { return a.x < b.x; });
    for (std::size_t i = row; i < end; ++i) out.push_back(placed[i].node);
    row = end;
  }
  return out;
}

Error Engine::focusNext(bool backwards) {
  Node* cur = focusedInput();
  if (!cur) return Error::because("no text input has the focus");
  const std::vector<Node*> fields = panelFields(*cur);
  const auto at = std::find(fields.begin(), fields.end(), cur);
  if (fields.size() < 2 || at == fields.end()) return {};
  const long n = long(fields.size());
  const long i = (long(at - fields.begin()) + (backwards ? n - 1 : 1)) % n;
  return focus(*fields[std::size_t(i)]);
}

Error Engine::submit() {
  Node* cur = focusedInput();
  if (!cur) return Error::because("no text input has the focus");
  const std::vector<Node*> fields = panelFields(*cur);
  const auto at = std::find(fields.begin(), fields.end(), cur);
  if (at != fields.end() && at + 1 != fields.end()) return focus(**(at + 1));
  Node* main = panelMainButton(*cur);
  ++stepDepth_;  // the button stays alive while the edit ends
  endEditing();
  Error err;
  if (main && !main->destroyed()) err = click(*main);
  leaveStep();
  return err;
}

}  // namespace zv
