/*
 * Ties a component's hub handlers, asynchronous work and routines to its own lifetime. Enabling
 * and destroying are handed to the scene, and routines to the scene's scheduler with this
 * component as owner. Once destroyed_ is set, new routines and work are turned away. Invokes are
 * ordinary routines whose ids are also kept in invokes_, so they can be told apart and cancelled
 * as a group.
 */
#include "platform/component.h"

#include <algorithm>
#include <exception>

#include "platform/engine.h"
#include "platform/scene.h"

namespace zv {

Component::~Component() {
  // Hubs were given this pointer, so a handler must not stay attached beyond this point.
  detachHubs();
}

void Component::attachHubs() {
  if (hubsAttached_) return;
  // While this is set, listen attaches a newly declared handler at once, since the loop below has
  // already passed.
  hubsAttached_ = true;
  for (auto& l : hubs_) l.attach(l.hub, this);
}

void Component::detachHubs() {
  if (!hubsAttached_) return;
  hubsAttached_ = false;
  for (auto& l : hubs_) l.detach(l.hub, this);
}

std::size_t Component::listening() const {
  return hubsAttached_ ? hubs_.size() : 0;
}

void Component::own(AsyncHandle work) {
  if (destroyed_) return;  // released at once: its callback never runs
  // Clearing finished handles here keeps the list from growing with every request made.
  std::erase_if(owned_, [](const AsyncHandle& h) { return !h.pending(); });
  owned_.push_back(std::move(work));
}

std::size_t Component::ownedPending() const {
  std::size_t n = 0;
  for (auto& h : owned_) n += h.pending();
  return n;
}

Scene& Component::scene() const {
  return node_->scene();
}
Engine& Component::engine() const {
  return node_->engine();
}
Log& Component::log() const {
  return engine().log();
}
Preferences& Component::prefs() const {
  return engine().prefs();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on || destroyed_) return;
  enabled_ = on;
  // Under an inactive node only the flag changes; the scene is not told.
  if (!node_->activeInHierarchy()) return;
  if (on)
    scene().componentActivated(*this);
  else
    scene().componentDeactivated(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && node_->activeInHierarchy();
}

void Component::destroy() {
  if (destroyed_) return;
  scene().componentDestroyed(*this);
}

RoutineId Component::startRoutine(Routine r, std::string name) {
  // Ids of started routines are tested against 0 by the invoke methods, so 0 means nothing was
  // started.
  if (destroyed_) return 0;
  return scene().scheduler().start(std::move(r), this, std::move(name));
}

void Component::stopRoutine(RoutineId id) {
  scene().scheduler().stop(id);
}

void Component::stopAllRoutines() {
  scene().scheduler().stopOwnedBy(this, invokes_);
}

namespace {
Routine invokeOnce(std::function<void()> fn, double delay) {
  co_await wait(delay);
  fn();
}
Routine invokeEvery(Scheduler& s, std::function<void()> fn, double delay, double interval) {
  double next = s.now() + delay;
  for (;;) {
    co_await waitUntilTime(next);
    fn();
    // Advances from the planned time, not the current one, so late calls do not add up: from time
    // 10 with delay 1 and interval 2, the targets are 11, 13, 15.
    next += interval > 0 ? interval : 0;
    // With no interval, next stays in the past; waiting a frame limits fn to one call per frame.
    if (interval <= 0) co_await nextFrame();
  }
}
}  // namespace

RoutineId Component::invoke(std::function<void()> fn, double delay) {
  auto id = startRoutine(invokeOnce(std::move(fn), delay), "invoke");
  if (id) invokes_.push_back(id);
  return id;
}

RoutineId Component::invokeRepeating(std::function<void()> fn, double delay, double interval) {
  auto id = startRoutine(invokeEvery(scene().scheduler(), std::move(fn), delay, interval),
                         "invokeRepeating");
  if (id) invokes_.push_back(id);
  return id;
}

void Component::cancelInvokes() {
  // The list may still hold ids of invokes that have already run.
  for (auto id : invokes_) scene().scheduler().stop(id);
  invokes_.clear();
}

bool Component::guarded(std::string_view step, const std::function<void()>& fn) const {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    engine().log().error(typeName(), std::string(step) + ": " + e.what());
  } catch (...) {
    engine().log().error(typeName(), std::string(step) + ": unknown failure");
  }
  // Reached only after a failure was logged; the exception goes no further, so the caller can
  // carry on.
  return false;
}

}  // namespace zv
