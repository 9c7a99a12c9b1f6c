#include "platform/room_service.h"

#include <algorithm>
#include <exception>

namespace zv {

RoomService::~RoomService() = default;

AsyncHandle RoomService::listen(RoomListener& l) {
  const std::uint64_t id = nextId_++;
  listeners_.push_back({id, &l});
  auto state = std::make_shared<AsyncState>();
  std::weak_ptr<void> alive = anchor_;
  state->cancel = [this, alive, id] {
    if (!alive.expired()) std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  };
  return AsyncHandle(std::move(state));
}

std::size_t RoomService::listenerCount() const {
  std::vector<RoomListener*> distinct;
  for (const Entry& e : listeners_)
    if (std::find(distinct.begin(), distinct.end(), e.listener) == distinct.end())
      distinct.push_back(e.listener);
  return distinct.size();
}

void RoomService::notify(const std::function<void(RoomListener&)>& fn) {
  std::vector<RoomListener*> order;
  for (const Entry& e : listeners_)
    if (std::find(order.begin(), order.end(), e.listener) == order.end())
      order.push_back(e.listener);
  // One listener that throws does not keep the callback from the others; the
  // first failure is passed on for the hand-off queue to log.
  std::exception_ptr failure;
  for (RoomListener* l : order) {
    // A callback may release another listener's handle: it is then skipped.
    const bool still = std::any_of(listeners_.begin(), listeners_.end(),
                                   [l](const Entry& e) { return e.listener == l; });
    if (!still) continue;
    try {
      fn(*l);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zv
