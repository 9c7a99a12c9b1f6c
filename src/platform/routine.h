#pragma once
// Routines: C++20 coroutines that run across frames, owned by a component.
//
//   Routine blink(Node& n) {
//     for (;;) { n.setActive(!n.activeSelf()); co_await wait(0.5); }
//   }
//   startRoutine(blink(node()));
//
// A routine runs synchronously until its first suspension when started. A wait
// resumes on the first frame at or after its deadline; until() is tested once a
// frame; nextFrame() resumes on the next frame. Awaiting another Routine runs it
// to completion as a nested step. The scheduler destroys a routine's frame when
// the routine finishes, is stopped, or its owner is destroyed or hidden, so a
// routine never resumes after its component is gone. An exception escaping a
// routine is written to the log with the owner's name and ends that routine.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace zv {

class Component;
class Log;
struct RoutineEntry;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineEntry* entry = nullptr;         // bookkeeping of the outermost routine
    std::coroutine_handle<> continuation;  // awaiting parent, if nested
    std::exception_ptr error;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto c = h.promise().continuation;
        return c ? c : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }

  // Awaiting a routine runs it as a nested step of the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    h_.promise().entry = parent.promise().entry;
    h_.promise().continuation = parent;
    return h_;
  }
  void await_resume() {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

  Handle release() { return std::exchange(h_, {}); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// What a suspended routine waits for.
struct WakeCondition {
  enum class Kind { Now, Time, Predicate, NextFrame } kind = Kind::Now;
  double deadline = 0;              // Time: resume at the first frame at or after it
  double delay = -1;                // Time: when >= 0, deadline = now at suspension + delay
  std::function<bool()> predicate;  // Predicate: resume when it yields true
  std::int64_t frame = 0;           // NextFrame: resume on a frame after this one
};

struct RoutineEntry {
  std::uint64_t id = 0;
  std::string name;
  Component* owner = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // innermost suspended coroutine
  WakeCondition wake;
  bool dead = false;
  class Scheduler* scheduler = nullptr;
};

using RoutineId = std::uint64_t;

// Runs the routines of one scene. Time comes from the host, never a global clock.
class Scheduler {
 public:
  Scheduler(Log& log, const Clock& clock) : log_(log), clock_(clock) {}
  ~Scheduler();

  // Starts r for owner (may be null), running it until its first suspension.
  RoutineId start(Routine r, Component* owner, std::string name = {});
  void stop(RoutineId id);
  // Stops owner's routines except those listed in keep.
  void stopOwnedBy(const Component* owner, const std::vector<RoutineId>& keep = {});
  bool running(RoutineId id) const;
  std::size_t count() const;

  // Resumes every routine whose condition holds; called once a frame.
  void tick();
  // When a routine next wants to run: -infinity when one waits for a
  // condition or the next frame (tested every frame), else the earliest
  // deadline, +infinity when none waits.
  double nextDue() const;
  // Routine steps run so far (starts and resumes).
  std::uint64_t steps() const { return steps_; }

  double now() const { return clock_.time; }
  std::int64_t frame() const { return clock_.frame; }

  struct Info {
    std::string name;
    std::string waiting;
  };
  std::vector<Info> describe(const Component* owner) const;

 private:
  void resume(RoutineEntry& e);
  void sweep();

  Log& log_;
  std::vector<std::unique_ptr<RoutineEntry>> entries_;
  std::uint64_t nextId_ = 0;
  std::uint64_t steps_ = 0;
  const Clock& clock_;
  int resumeDepth_ = 0;
};

// ---- awaitables ----------------------------------------------------------------

namespace detail {
struct WakeAwaiter {
  WakeCondition cond;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

// Suspends for `seconds` of host time.
detail::WakeAwaiter wait(double seconds);
// Suspends until host time reaches `time` exactly (used for drift-free repeats).
detail::WakeAwaiter waitUntilTime(double time);
// Suspends until pred() is true, tested once a frame (not tested at suspension).
detail::WakeAwaiter until(std::function<bool()> pred);
// Suspends until the next frame.
detail::WakeAwaiter nextFrame();

}  // namespace zv
