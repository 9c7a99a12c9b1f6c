#pragma once
// One player's session on a room server: who it is (the authenticated user),
// what it still owes the client and what it has received from it.
//
// Everything the server sends in the session is numbered and kept in its
// send queue until the client acknowledges it, so a cut connection loses
// nothing: the next connection sends again what the client has not received.
// The queue is bounded, and a session
// whose queue fills (a client that stopped reading, or one away too long) is
// ended by the server. Thread-safe: rooms deliver from their strands while
// the connection writes from its own.
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/room/room_limits.h"

namespace zv::server::room {

class RoomConnection;
class Room;

// The rooms a session named that do not exist: more than perMinute of them
// within a minute and the session is refused rooms by id for pause, so
// nobody finds a private table by trying codes. Thread-safe.
class GuessGuard {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the session is still refused for; zero when it is not.
  Clock::duration refusedFor(Clock::time_point now) const;
  // Counts a miss; true when it starts a refusal.
  bool miss(Clock::time_point now, int perMinute, Clock::duration pause);

 private:
  mutable std::mutex mu_;
  // guarded by mu_: the misses within the last minute, oldest first (a few;
  // a vector allocates nothing for the many sessions that never miss)
  std::vector<Clock::time_point> misses_;
  Clock::time_point until_{};  // guarded by mu_
};

class Session {
 public:
  enum class State { Live, Paused, Ended };
  using Body = std::shared_ptr<const std::string>;  // a frame's JSON text without "seq"
  struct Entry {
    std::int64_t seq;
    Body body;
  };

  Session(std::int64_t id, std::string user, std::chrono::seconds recovery, SendQueueLimits limits,
          boost::asio::any_io_executor executor);

  std::int64_t id() const { return id_; }
  const std::string& user() const { return user_; }
  std::chrono::seconds recovery() const { return recovery_; }

  // Queues body for the client; false when the queue is full or the session
  // ended (nothing queued). Wakes the attached connection.
  bool send(Body body);
  // The first queued entry after seq `after`, for the connection to write.
  std::optional<Entry> next(std::int64_t after);
  // The client has everything up to received: those entries are dropped.
  // False when received is ahead of what was sent (a lying client).
  bool acknowledged(std::int64_t received);

  // A numbered client frame: Fresh to process (and now counted as received),
  // Duplicate to skip (sent again after a recovery), Gap to refuse.
  enum class Inbound { Fresh, Duplicate, Gap };
  Inbound inbound(std::int64_t seq);
  std::int64_t received() const;

  // Connection and state, changed by the core.
  State state() const;
  void setState(State s);
  std::shared_ptr<RoomConnection> connection() const;
  void setConnection(std::shared_ptr<RoomConnection> c);
  // Expiry of a paused session; runs on the session's own executor.
  boost::asio::steady_timer& expiry() { return expiry_; }

  // Bumped by the core (under its lock) at each pause and resume, so an expiry
  // that fires after a recovery sees it is stale.
  std::uint64_t generation = 0;

  int protocol = 1;                             // the version the client opened the session with
  GuessGuard guesses;                           // rooms by id it named that do not exist
  ChatAllowance chats;                          // what it may still chat (checked by the core)
  std::atomic<std::uint64_t> limitRefusals{0};  // chats and rooms refused it, for sparse logging

  // The session's room (guarded by the room directory's lock).
  std::shared_ptr<Room> room;
  bool subscribed = false;  // asked for the room's events; gets membership events
  bool hearsChat = false;   // gets the logic's chat: set on the room's strand once
                            // the logic has heard of the subscribe
  // Read without the directory's lock on a chat's path: the room whose
  // logic's chat the session gets now (set with hearsChat, cleared when it
  // leaves), and the room it is in (set with room).
  std::atomic<const Room*> hears{nullptr};
  std::atomic<std::shared_ptr<Room>> chatRoom;

 private:
  // The send queue's storage: a ring that keeps what it grew to, so a
  // frame queued costs no allocation.
  class Ring {
   public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    Entry& front() { return v_[head_]; }
    Entry& back() { return (*this)[size_ - 1]; }
    Entry& operator[](std::size_t i) {
      const std::size_t k = head_ + i;
      return v_[k < v_.size() ? k : k - v_.size()];
    }
    void push_back(Entry e);
    void pop_front() {
      v_[head_].body.reset();
      head_ = head_ + 1 == v_.size() ? 0 : head_ + 1;
      --size_;
    }
    void clear() {
      v_ = {};
      head_ = size_ = 0;
    }

   private:
    std::vector<Entry> v_;  // grows by half: a queue of 33 frames takes 40 places, not 64
    std::size_t head_ = 0, size_ = 0;
  };

  const std::int64_t id_;
  const std::string user_;
  const std::chrono::seconds recovery_;
  const SendQueueLimits limits_;
  mutable std::mutex mu_;
  Ring sendQueue_;  // guarded by mu_, seq ascending
  std::size_t sendQueueBytes_ = 0;
  std::int64_t nextSeq_ = 1;
  std::int64_t received_ = 0;  // last client seq processed
  State state_ = State::Live;
  std::weak_ptr<RoomConnection> connection_;
  boost::asio::steady_timer expiry_;
};

}  // namespace zv::server::room
