#pragma once
// Presence: who is online where. Each user has at most one live session (a
// new one replaces the older, which its server then ends), and that session
// is in at most one room; the live rooms are listed with their members for
// the operators.
//
// The room core reports sessions opening and ending, the room directory each
// room's membership as it changes; it holds ids and names only, never a
// pointer into a room or a session, so an implementation over a networked
// store fits behind the same calls. Answers come through callbacks, which may
// run before the call returns or later on another thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/room/room_wire.h"

namespace zv::server::room {

// A live room with its members, as the operators' list shows it.
struct RoomListing {
  std::uint32_t id = 0;
  std::string name, owner;
  int maxUsers = 0;
  Properties properties;
  std::vector<std::string> users;  // in the order they joined
};

struct Whereabouts {
  std::int64_t session = 0;
  std::uint32_t roomId = 0;  // 0: in no room
};

class Presence {
 public:
  virtual ~Presence() = default;

  // user's session is live now; done gets the session it replaces (0 for
  // none), which the caller ends.
  virtual void online(const std::string& user, std::int64_t session,
                      std::function<void(std::int64_t replaced)> done) = 0;
  // The session ended; nothing when the user has a newer one.
  virtual void offline(const std::string& user, std::int64_t session) = 0;
  // Where user is, if online.
  virtual void where(const std::string& user,
                     std::function<void(std::optional<Whereabouts>)> done) = 0;

  // From the room directory: the room's description and members now.
  // version grows with every change of any room, so a late report of an
  // older state (one from before the room closed, too) is ignored.
  virtual void roomChanged(const RoomListing& room, std::uint64_t version) = 0;
  virtual void roomClosed(std::uint32_t roomId, std::uint64_t version) = 0;
  // Every live room, oldest first: of every node, with a shared presence.
  virtual void rooms(std::function<void(std::vector<RoomListing>)> done) = 0;
  // This process's own live rooms, oldest first, from its memory: no shared
  // store is read, so the operators' file costs the same however large the
  // cluster. done runs before the call returns.
  virtual void ownRooms(std::function<void(std::vector<RoomListing>)> done) = 0;

  // A presence shared by several nodes: end is called (from any thread) with
  // a session of this node that a newer session of its user on another node
  // replaced. Setting another (or null) waits for a call under way.
  virtual void onReplaced(std::function<void(std::int64_t session)> end) { (void)end; }
};

// The presence of one room server process, in memory.
std::unique_ptr<Presence> makeLocalPresence();

}  // namespace zv::server::room
