#pragma once
// AsyncHandle: ownership of one piece of asynchronous work (an HTTP request, a
// room listener registration, a picture decode).
//
// Contract:
//  - move-only; releasing or destroying the handle cancels the work, so its
//    callback never runs afterwards;
//  - once the work has finished (its callback ran or it was refused), the
//    handle is inert and cancelling it does nothing;
//  - handles live and are released on the main loop only.
// A component keeps its handles with Component::own(), which releases them
// when the component is destroyed; a caller outside a scene keeps the handle.
#include <functional>
#include <memory>
#include <utility>

namespace zv {

// Shared between a handle and the service running the work.
struct AsyncState {
  bool finished = false;
  std::function<void()> cancel;  // tells the service to drop the work
};

class [[nodiscard]] AsyncHandle {
 public:
  AsyncHandle() = default;
  explicit AsyncHandle(std::shared_ptr<AsyncState> state) : state_(std::move(state)) {}
  AsyncHandle(AsyncHandle&& o) noexcept : state_(std::move(o.state_)) {}
  AsyncHandle& operator=(AsyncHandle&& o) noexcept {
    if (this != &o) {
      release();
      state_ = std::move(o.state_);
    }
    return *this;
  }
  AsyncHandle(const AsyncHandle&) = delete;
  AsyncHandle& operator=(const AsyncHandle&) = delete;
  ~AsyncHandle() { release(); }

  // Cancels the work if it is still pending and lets go of it.
  void release() {
    auto s = std::move(state_);
    if (s && !s->finished) {
      s->finished = true;
      if (s->cancel) s->cancel();
    }
  }
  // Whether the work is still running (its callback may yet run).
  bool pending() const { return state_ && !state_->finished; }

 private:
  std::shared_ptr<AsyncState> state_;
};

}  // namespace zv
