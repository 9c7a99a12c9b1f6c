/*
 * Runs the component lifecycle of one screen. Activation calls awake once and then onEnable, while
 * start waits in a queue that each fixed or frame step empties before its updates; a frame step
 * then runs routines and, last, tweens. Destroying a component runs its final callbacks but leaves
 * its memory in place until endOfFrame(), which removes the raw pointers from the lists before
 * freeing the objects. Callbacks go through call(), so an exception is logged and the other
 * components carry on.
 */
#include "platform/scene.h"

#include <algorithm>
#include <exception>

#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/log.h"

namespace zv {

Scene::Scene(Engine& engine, std::string name)
    : engine_(engine),
      name_(std::move(name)),
      scheduler_(engine.log(), engine.clock()),
      tweens_(engine.log()) {
  root_ = std::make_unique<Node>(*this, name_);
}

Scene::~Scene() {
  // Everything goes inactive, then is destroyed, so hubs lose their handlers.
  if (root_ && !root_->destroyed()) {
    root_->markDestroyed();
  }
  // Done by hand because all_, pendingStart_ and doomedNodes_ are declared after root_ and would
  // otherwise be destroyed before it.
  root_.reset();
}

Node* Scene::find(std::string_view q) {
  if (q.empty()) return nullptr;
  // Tested before the slash, so a query that starts with '@' is never taken as a path.
  if (q.front() == '@') {
    Component* c = findComponent(q.substr(1));
    return c ? &c->node() : nullptr;
  }
  if (q.find('/') != std::string_view::npos) return root_->find(q);
  return findByName(q);
}

Node* Scene::findByName(std::string_view name) {
  return root_->findDeep(name);
}

Node* Scene::findWithTag(std::string_view tag) {
  // Collects every match just to take the first, so it costs as much as findAllWithTag().
  auto all = findAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<Node*> Scene::findAllWithTag(std::string_view tag) {
  std::vector<Node*> out;
  root_->findAllByTag(tag, out);
  return out;
}

Component* Scene::findComponent(std::string_view typeName) {
  // Depth first, self before children.
  std::vector<Node*> stack{root_.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    // Skipping a destroyed node skips its whole subtree too, since its children are never pushed.
    if (n->destroyed()) continue;
    if (Component* c = n->getComponent(typeName)) return c;
    // Pushed in reverse so that the first child is popped first: with children A and B, all of A's
    // subtree is searched before B.
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
      stack.push_back(it->get());
  }
  return nullptr;
}

void Scene::activate() {
  if (live_) return;
  // Set before the refresh, so callbacks that run during it already see a live scene.
  live_ = true;
  root_->refreshActive(true);
}

void Scene::attach(Component& c) {
  all_.push_back(&c);
}

void Scene::call(Component& c, void (Component::*fn)(), const char* what) {
  try {
    (c.*fn)();
  } catch (const std::exception& e) {
    engine_.log().error(c.typeName(), std::string(what) + " failed: " + e.what());
  } catch (...) {
    engine_.log().error(c.typeName(), std::string(what) + " failed");
  }
}

void Scene::componentActivated(Component& c) {
  if (c.destroyed_) return;
  if (!c.awoken_) {
    // Set before the call, so a component activated again from within awake does not run it twice.
    // awake does not depend on enabled_.
    c.awoken_ = true;
    call(c, &Component::awake, "awake");
  }
  // Checked after awake, which may have disabled, hidden or destroyed the component.
  if (c.enabled_ && !c.enabledCalled_ && c.node_->activeInHierarchy() && !c.destroyed_) {
    c.enabledCalled_ = true;
    c.attachHubs();
    call(c, &Component::onEnable, "onEnable");
    // Hiding and showing a component before its start can queue it twice; runStarts() skips the
    // second entry because started_ is set by then.
    if (!c.started_) pendingStart_.push_back(&c);
  }
}

void Scene::componentDeactivated(Component& c) {
  // Pairs each onDisable with an earlier onEnable; a component that was never enabled gets
  // neither.
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  call(c, &Component::onDisable, "onDisable");
  c.detachHubs();
  // Hiding stops a component's routines; its invokes keep running.
  if (!c.node_->activeInHierarchy()) scheduler_.stopOwnedBy(&c, c.invokes_);
}

void Scene::componentDestroyed(Component& c) {
  if (c.destroyed_) return;
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    call(c, &Component::onDisable, "onDisable");
  }
  c.detachHubs();
  c.destroyed_ = true;
  // A component that never woke gets no onDestroy. destroyed_ is already set, so destroying it
  // again from inside the callback returns at once.
  if (c.awoken_) call(c, &Component::onDestroy, "onDestroy");
  // Nothing is listed to keep here, so invokes stop as well, unlike when the component is merely
  // hidden.
  scheduler_.stopOwnedBy(&c);
  c.owned_.clear();  // cancels pending requests and listeners
  c.life_.reset();
  // The object itself stays allocated until endOfFrame(), so a pass that is still walking all_ can
  // read its flags.
  dirty_ = true;
}

void Scene::nodeDestroyed(Node& n) {
  doomedNodes_.push_back(&n);
}

bool Scene::runStarts() {
  bool ran = false;
  while (!pendingStart_.empty()) {
    // A start may activate further components, which append to pendingStart_. Taking the batch out
    // keeps this loop's iterators valid, and the outer loop starts the newcomers within the same
    // step.
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : batch) {
      // One hidden again before its start is queued anew by its next onEnable.
      if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      ran = true;
      call(*c, &Component::start, "start");
    }
  }
  return ran;
}

// An update of a component that is not idle counts as a change: it is there
// to move something.
void Scene::step(Component& c, void (Component::*fn)(), bool Component::*has, const char* what) {
  // Read before the call, so an update that brings its component to rest still counts as a change.
  // The has flag is read afterwards, so a callback that clears it is not counted.
  const bool quiet = c.idle();
  call(c, fn, what);
  if (!quiet && c.*has) engine_.noteChange();
}

// Components created during a pass wait for the next one; all_ only grows
// during a pass (destroyed ones are dropped at the end of the frame), so the
// first n entries stay valid while the pass runs.
void Scene::fixedStep() {
  if (runStarts()) engine_.noteChange();
  const std::size_t n = all_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = all_[i];
    if (c->fixedUpdates_ && c->started_ && c->isActiveAndEnabled())
      step(*c, &Component::fixedUpdate, &Component::fixedUpdates_, "fixedUpdate");
  }
}

void Scene::frameStep(double dt) {
  if (runStarts()) engine_.noteChange();
  const std::size_t n = all_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = all_[i];
    if (c->updates_ && c->started_ && c->isActiveAndEnabled())
      step(*c, &Component::update, &Component::updates_, "update");
  }
  // The step counter tells whether tick() resumed anything; routines that are only waiting do not
  // count as a change.
  const std::uint64_t steps = scheduler_.steps();
  scheduler_.tick();
  if (scheduler_.steps() != steps) engine_.noteChange();
  // Counted before the update, so the frame in which the last tween finishes is still reported.
  if (tweens_.count() > 0) engine_.noteChange();
  tweens_.update(dt);
}

double Scene::nextFrameDue(double now) const {
  if (!pendingStart_.empty() || tweens_.count() > 0) return now;
  const double due = scheduler_.nextDue();
  // Also catches the -infinity of routines that need testing every frame. With now at 10, a sole
  // deadline of 12.5 and no busy component, the result is 12.5.
  if (due <= now) return now;
  for (const Component* c : all_)
    if ((c->updates_ || c->fixedUpdates_) && c->started_ && !c->destroyed_ &&
        c->isActiveAndEnabled() && !c->idle())
      return now;
  return due;
}

void Scene::endOfFrame() {
  if (!doomedNodes_.empty()) {
    auto doomed = std::move(doomedNodes_);
    doomedNodes_.clear();
    // Free outermost doomed nodes; their subtrees go with them.
    for (Node* n : doomed) {
      bool inner = false;
      for (Node* o : doomed)
        if (o != n && n->isDescendantOf(*o)) inner = true;
      // The root has no parent and is not freed here; it goes with the scene.
      if (inner || !n->parent()) continue;
      auto& sib = n->parent_->children_;
      auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == n; });
      if (it != sib.end()) {
        // Drop component pointers of the whole subtree before freeing it.
        std::vector<Component*> gone;
        std::vector<Node*> stack{n};
        while (!stack.empty()) {
          Node* x = stack.back();
          stack.pop_back();
          for (auto& c : x->components_) gone.push_back(c.get());
          for (auto& ch : x->children_) stack.push_back(ch.get());
        }
        std::erase_if(all_, [&](Component* c) {
          return std::find(gone.begin(), gone.end(), c) != gone.end();
        });
        std::erase_if(pendingStart_, [&](Component* c) {
          return std::find(gone.begin(), gone.end(), c) != gone.end();
        });
        // Must come last: this frees the node and its subtree, and the two lists above may not
        // keep pointers into it.
        sib.erase(it);
      }
    }
  }
  if (dirty_) {
    dirty_ = false;
    // Components destroyed on their own (node still alive) are freed here.
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
      Node* x = stack.back();
      stack.pop_back();
      for (auto it = x->components_.begin(); it != x->components_.end();) {
        if ((*it)->destroyed_) {
          Component* c = it->get();
          // The raw pointers go before the erase below frees the component.
          std::erase(all_, c);
          std::erase(pendingStart_, c);
          it = x->components_.erase(it);
        } else {
          ++it;
        }
      }
      for (auto& ch : x->children_) stack.push_back(ch.get());
    }
  }
}

Node& Scene::clone(const Node& src, Node& parent) {
  return cloneSubtree(*this, src, parent);
}

}  // namespace zv
