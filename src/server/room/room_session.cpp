/*
 * Keeps the numbered frames a client has not acknowledged and counts those it sent, so a session
 * can carry on over a new connection. send() numbers a body and wakes the connection, next() reads
 * the queue without removing anything, and acknowledged() drops entries from the front. One mutex
 * guards the queue, the counters, the state and the connection pointer.
 */
#include "server/room/room_session.h"

#include "server/room/room_connection.h"

#include <algorithm>

namespace zv::server::room {

GuessGuard::Clock::duration GuessGuard::refusedFor(Clock::time_point now) const {
  std::lock_guard lock(mu_);
  return until_ > now ? until_ - now : Clock::duration::zero();
}

bool GuessGuard::miss(Clock::time_point now, int perMinute, Clock::duration pause) {
  std::lock_guard lock(mu_);
  std::erase_if(misses_, [&](Clock::time_point t) { return t <= now - std::chrono::minutes(1); });
  misses_.push_back(now);
  // With perMinute 5, the sixth miss inside a minute starts the pause. Clearing the list makes the
  // count start afresh.
  if (static_cast<int>(misses_.size()) <= perMinute) return false;
  misses_.clear();
  until_ = now + pause;
  return true;
}

Session::Session(std::int64_t id, std::string user, std::chrono::seconds recovery,
                 SendQueueLimits limits, boost::asio::any_io_executor executor)
    : id_(id), user_(std::move(user)), recovery_(recovery), limits_(limits), expiry_(executor) {}

void Session::Ring::push_back(Entry e) {
  if (size_ == v_.size()) {
    std::vector<Entry> grown(std::max<std::size_t>(8, v_.size() + v_.size() / 2));
    // Entries are moved in queue order, so the oldest lands at index 0 and head_ can restart
    // there.
    for (std::size_t i = 0; i < size_; ++i) grown[i] = std::move((*this)[i]);
    v_ = std::move(grown);
    head_ = 0;
  }
  (*this)[size_++] = std::move(e);
}

bool Session::send(Body body) {
  std::shared_ptr<RoomConnection> wake;
  {
    std::lock_guard lock(mu_);
    if (state_ == State::Ended) return false;
    // Checked before a number is taken, so a refused body leaves no gap in seq.
    if (sendQueue_.size() >= limits_.frames || sendQueueBytes_ + body->size() > limits_.bytes)
      return false;
    sendQueueBytes_ += body->size();
    sendQueue_.push_back({nextSeq_++, std::move(body)});
    wake = connection_.lock();
  }
  // Runs with mu_ released, so a session method called from wake() cannot deadlock on the
  // non-recursive mutex.
  if (wake) wake->wake();
  return true;
}

std::optional<Session::Entry> Session::next(std::int64_t after) {
  std::lock_guard lock(mu_);
  if (sendQueue_.empty() || sendQueue_.back().seq <= after) return std::nullopt;
  // Entries are consecutive: index by distance from the front.
  std::int64_t first = sendQueue_.front().seq;
  // With seq 5 at the front, after 7 gives index 3, which is seq 8; after 2 gives the front.
  std::size_t i = after < first ? 0 : static_cast<std::size_t>(after - first + 1);
  return sendQueue_[i];
}

bool Session::acknowledged(std::int64_t received) {
  std::lock_guard lock(mu_);
  if (received >= nextSeq_) return false;
  while (!sendQueue_.empty() && sendQueue_.front().seq <= received) {
    sendQueueBytes_ -= sendQueue_.front().body->size();
    sendQueue_.pop_front();
  }
  return true;
}

Session::Inbound Session::inbound(std::int64_t seq) {
  std::lock_guard lock(mu_);
  if (seq <= received_) return Inbound::Duplicate;
  // With received_ at 4, seq 5 is fresh and 6 is a gap that leaves the count unchanged.
  if (seq != received_ + 1) return Inbound::Gap;
  received_ = seq;
  return Inbound::Fresh;
}

std::int64_t Session::received() const {
  std::lock_guard lock(mu_);
  return received_;
}

Session::State Session::state() const {
  std::lock_guard lock(mu_);
  return state_;
}

void Session::setState(State s) {
  std::lock_guard lock(mu_);
  state_ = s;
  // nextSeq_ stays, so a late acknowledgment of frames already sent is still accepted.
  if (s == State::Ended) {
    sendQueue_.clear();
    sendQueueBytes_ = 0;
  }
}

std::shared_ptr<RoomConnection> Session::connection() const {
  std::lock_guard lock(mu_);
  return connection_.lock();
}

void Session::setConnection(std::shared_ptr<RoomConnection> c) {
  std::lock_guard lock(mu_);
  connection_ = c;
}

}  // namespace zv::server::room
