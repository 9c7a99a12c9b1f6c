#pragma once
// The game logic plug-in interface of the room server.
//
// Each room gets one RoomLogic when it is created, chosen by a LogicChooser
// from the room's owner and properties. Every call into a logic runs on the
// room's own strand, one at a time and in the order the happenings occurred,
// so a logic needs no locks of its own; timers it starts fire there too. The
// sender of every chat is the member's authenticated user name, whatever the
// message text claims.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/room/room_wire.h"

namespace zv::server {
class Store;
}

namespace zv::server::room {

// What a logic may do with its room. Valid for the room's lifetime; call it
// only from the logic's callbacks and timers (the room's strand).
class RoomContext {
 public:
  using TimerId = std::uint64_t;

  virtual ~RoomContext() = default;
  virtual std::uint32_t roomId() const = 0;
  virtual const std::string& name() const = 0;
  virtual const std::string& owner() const = 0;
  virtual int maxUsers() const = 0;
  virtual const Properties& properties() const = 0;
  // Joined users in the order they joined (paused ones included).
  virtual std::vector<std::string> members() const = 0;

  // Sends message as chat to every subscribed member, or to one; sender is
  // what the receivers see as its sender ("" for the logic's own messages).
  virtual void sendToAll(const std::string& message, const std::string& sender = "") = 0;
  virtual void sendTo(const std::string& user, const std::string& message,
                      const std::string& sender = "") = 0;

  // Runs fn on the room's strand after delay, unless cancelled or the room
  // is gone by then.
  virtual TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  virtual void cancelTimer(TimerId id) = 0;

  // The account store (balances), or null when the server runs without one.
  virtual Store* store() = 0;

  // A function that any thread may call to run fn on the room's strand, as
  // the logic's callbacks run; fn never runs once the room has closed. It is
  // how work done elsewhere (a wallet call) completes; null when the room
  // cannot take such completions.
  using Poster = std::function<void(std::function<void()> fn)>;
  virtual Poster poster() { return nullptr; }
};

class RoomLogic {
 public:
  virtual ~RoomLogic() = default;
  virtual void memberJoined(RoomContext& room, const std::string& user) { (void)room, (void)user; }
  virtual void memberLeft(RoomContext& room, const std::string& user) { (void)room, (void)user; }
  // The member subscribed: from this call on the chat the logic sends
  // reaches it, and nothing the logic sent before did.
  virtual void memberSubscribed(RoomContext& room, const std::string& user) {
    (void)room, (void)user;
  }
  // The member's connection was lost; it keeps its seat while it may recover.
  virtual void memberPaused(RoomContext& room, const std::string& user) { (void)room, (void)user; }
  virtual void memberResumed(RoomContext& room, const std::string& user) { (void)room, (void)user; }
  virtual void chatReceived(RoomContext& room, const std::string& sender,
                            const std::string& message) = 0;
};

// Picks the logic of a new room from its owner and properties.
using LogicChooser = std::function<std::unique_ptr<RoomLogic>(const std::string& owner,
                                                              const Properties& properties)>;

}  // namespace zv::server::room
