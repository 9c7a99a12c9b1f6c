/*
 * Runs coroutines in steps, one pass a frame. start() takes over a coroutine frame, wraps it in a
 * heap-allocated entry and runs it at once; a co_await then stores the innermost handle and its
 * wake condition in that entry, and tick() tests the condition and resumes that handle. Stopping
 * only sets a dead flag; sweep() later frees the flagged entries, and stop calls made while a
 * routine is running leave that to a later sweep.
 */
#include "platform/routine.h"

#include <algorithm>
#include <limits>

#include "platform/component.h"
#include "platform/log.h"

namespace zv {

namespace detail {
// h may be a nested routine. Its promise points at the outermost routine's entry, so the scheduler
// resumes h directly and not the root waiting for it.
void WakeAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineEntry* e = h.promise().entry;
  if (!e) return;
  e->leaf = h;
  e->wake = cond;
  // A relative wait counts from suspension, not from when the awaiter was built: 0.5 awaited at
  // time 12 gives deadline 12.5. waitUntilTime() leaves delay at -1, so its absolute deadline
  // passes through untouched.
  if (cond.kind == WakeCondition::Kind::Time && cond.delay >= 0)
    e->wake.deadline = e->scheduler->now() + cond.delay;
  if (cond.kind == WakeCondition::Kind::NextFrame) e->wake.frame = e->scheduler->frame();
}
}  // namespace detail

detail::WakeAwaiter wait(double seconds) {
  WakeCondition c;
  c.kind = WakeCondition::Kind::Time;
  // Clamped because a negative delay marks an absolute deadline; wait(-2) becomes wait(0), due at
  // the next tick that tests it.
  c.delay = std::max(0.0, seconds);
  return {std::move(c)};
}

detail::WakeAwaiter waitUntilTime(double time) {
  WakeCondition c;
  c.kind = WakeCondition::Kind::Time;
  c.deadline = time;
  return {std::move(c)};
}

detail::WakeAwaiter until(std::function<bool()> pred) {
  WakeCondition c;
  c.kind = WakeCondition::Kind::Predicate;
  c.predicate = std::move(pred);
  return {std::move(c)};
}

detail::WakeAwaiter nextFrame() {
  WakeCondition c;
  c.kind = WakeCondition::Kind::NextFrame;
  return {std::move(c)};
}

Scheduler::~Scheduler() {
  // Only the root is destroyed: nested routines are owned by Routine objects inside their parents'
  // frames and go with them.
  for (auto& e : entries_)
    if (e->root) e->root.destroy();
}

RoutineId Scheduler::start(Routine r, Component* owner, std::string name) {
  auto h = r.release();
  if (!h) return 0;
  auto e = std::make_unique<RoutineEntry>();
  // Ids start at 1, which leaves 0 to mean that no routine was started.
  e->id = ++nextId_;
  e->name = std::move(name);
  e->owner = owner;
  e->root = h;
  e->leaf = h;
  e->scheduler = this;
  // Must be set before the first resume, since the first wait reads the entry from the promise.
  h.promise().entry = e.get();
  RoutineEntry& ref = *e;
  entries_.push_back(std::move(e));
  resume(ref);
  if (resumeDepth_ == 0) sweep();
  return ref.dead ? 0 : ref.id;
}

void Scheduler::resume(RoutineEntry& e) {
  ++steps_;
  ++resumeDepth_;
  // Cleared before the step, not after, or it would wipe out the condition that the step's own
  // wait has just stored.
  e.wake = {};
  e.leaf.resume();
  --resumeDepth_;
  // An error in a nested routine is rethrown in its parent by await_resume(), so only one that
  // escapes the root is logged here.
  if (e.root.done()) {
    if (auto err = e.root.promise().error) {
      std::string who = e.owner ? std::string(e.owner->typeName()) : "routine";
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        log_.error(who, std::string("routine ") + e.name + " failed: " + ex.what());
      } catch (...) {
        log_.error(who, "routine " + e.name + " failed");
      }
    }
    e.dead = true;
  }
}

void Scheduler::stop(RoutineId id) {
  for (auto& e : entries_)
    if (e->id == id) e->dead = true;
  // Inside a running step the sweep must wait, as it could destroy the very frame that is
  // executing.
  if (resumeDepth_ == 0) sweep();
}

void Scheduler::stopOwnedBy(const Component* owner, const std::vector<RoutineId>& keep) {
  for (auto& e : entries_)
    if (e->owner == owner && std::find(keep.begin(), keep.end(), e->id) == keep.end())
      e->dead = true;
  if (resumeDepth_ == 0) sweep();
}

bool Scheduler::running(RoutineId id) const {
  for (auto& e : entries_)
    if (e->id == id) return !e->dead;
  return false;
}

std::size_t Scheduler::count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; });
}

void Scheduler::tick() {
  const double now = clock_.time;
  const std::int64_t frame = clock_.frame;
  // Routines started during this pass are not resumed until the next frame.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.dead) continue;
    if (e.owner && e.owner->destroyed()) {
      e.dead = true;
      continue;
    }
    bool ready = false;
    switch (e.wake.kind) {
      case WakeCondition::Kind::Now:
        ready = true;
        break;
      case WakeCondition::Kind::Time:
        // The tolerance absorbs rounding: a deadline of 0.1 + 0.2, stored slightly above 0.3,
        // still fires at time 0.3 and not a frame late.
        ready = now + 1e-9 >= e.wake.deadline;
        break;
      case WakeCondition::Kind::NextFrame:
        // Strictly greater, so a routine that suspends in this frame cannot run twice in it.
        ready = frame > e.wake.frame;
        break;
      case WakeCondition::Kind::Predicate: {
        try {
          // An empty predicate is never ready; calling it would throw.
          ready = e.wake.predicate && e.wake.predicate();
        } catch (const std::exception& ex) {
          log_.error(e.owner ? e.owner->typeName() : "routine",
                     std::string("routine condition failed: ") + ex.what());
          e.dead = true;
        }
        break;
      }
    }
    if (ready && !e.dead) resume(e);
  }
  sweep();
}

double Scheduler::nextDue() const {
  double due = std::numeric_limits<double>::infinity();
  for (auto& e : entries_) {
    if (e->dead || (e->owner && e->owner->destroyed())) continue;
    if (e->wake.kind != WakeCondition::Kind::Time) return -std::numeric_limits<double>::infinity();
    due = std::min(due, e->wake.deadline);
  }
  return due;
}

// Dead entries leave entries_ before their frames are destroyed, because that runs the destructors
// of the coroutines' locals, which should find the list consistent. The stable partition keeps the
// survivors in start order.
void Scheduler::sweep() {
  std::vector<std::unique_ptr<RoutineEntry>> doomed;
  auto it =
      std::stable_partition(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; });
  std::move(it, entries_.end(), std::back_inserter(doomed));
  entries_.erase(it, entries_.end());
  for (auto& e : doomed)
    if (e->root) e->root.destroy();
}

std::vector<Scheduler::Info> Scheduler::describe(const Component* owner) const {
  std::vector<Info> out;
  for (auto& e : entries_) {
    if (e->dead || e->owner != owner) continue;
    Info i{e->name.empty() ? "routine#" + std::to_string(e->id) : e->name, ""};
    switch (e->wake.kind) {
      case WakeCondition::Kind::Time:
        i.waiting = "until t=" + std::to_string(e->wake.deadline);
        break;
      case WakeCondition::Kind::Predicate:
        i.waiting = "condition";
        break;
      case WakeCondition::Kind::NextFrame:
        i.waiting = "next frame";
        break;
      case WakeCondition::Kind::Now:
        i.waiting = "ready";
        break;
    }
    out.push_back(std::move(i));
  }
  return out;
}

}  // namespace zv
