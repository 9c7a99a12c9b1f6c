#pragma once
// Matchmaker: where a player who asks for a table by its properties sits.
//
// It keeps the rooms open to matchmaking (every live room, oldest first, with
// how many seats are taken) and decides one request at a time: the oldest
// open room that matches and has a free seat gets a seat reserved for the
// player, or, when none has and the request allows it, a new room is made and
// its first seat reserved. So concurrent requests never both take the last
// seat, and never each make a room where one would do. The player then joins
// the room by its id; the join consumes the reservation.
//
// The room directory reports each room's life to it (opened, occupancy,
// closed); it holds no pointer into a room, only ids and counts, so an
// implementation over a networked store fits behind the same calls. Every
// answer comes through a callback, which may run before the call returns or
// later on another thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/room/room_wire.h"

namespace zv::server::room {

// A room as matchmaking sees it.
struct OpenRoom {
  std::uint32_t id = 0;
  std::string owner;
  int maxUsers = 0;
  Properties properties;
  int members = 0;   // joined players
  int reserved = 0;  // seats kept for players on their way in
};

struct SeatRequest {
  std::string user;
  std::uint32_t currentRoom = 0;  // the player's room now, if any
  // Equal: a room of this owner and size with exactly these properties
  // (joinOrCreate). Includes: any room that has every given property with
  // an equal value, other than the player's own (joinRoomWithProperties).
  enum class Match { Equal, Includes };
  Match match = Match::Equal;
  std::string owner;  // Equal only
  int maxUsers = 0;   // Equal only
  std::string name;   // of a room made for the request
  Properties properties;
  bool mayCreate = true;
};

struct Reservation {
  std::uint32_t roomId = 0;
  std::uint64_t id = 0;  // 0: no seat is kept
};

struct SeatOffer {
  int result = Result::Success;
  std::string reason;  // on failure
  Reservation seat;
  bool created = false;  // the room was made for this request
  // The address of the node that holds the room when another node does
  // (a matchmaker shared by several nodes); "" for this one.
  std::string elsewhere;
};

// A seat at a room another node of the cluster holds, for a redirect: the
// node's address and a pass, a secret that lets only this user take the
// kept seat there once, within a few seconds.
struct SeatPass {
  enum class Kind { Pass, None, Full };
  Kind kind = Kind::None;  // None: no other node holds the room (or no cluster)
  std::string address;     // HOST:PORT
  std::string pass;
  std::chrono::milliseconds life{0};
};

// Makes a room for a request no open room can seat: its id (0 and a reason
// when it cannot). Called inside the matchmaker's decision.
struct MadeRoom {
  std::uint32_t id = 0;
  std::string reason;
};
using RoomMaker = std::function<MadeRoom(const SeatRequest&)>;

class Matchmaker {
 public:
  virtual ~Matchmaker() = default;

  // Finds or reserves a seat for request.user; make is called when a room
  // must be made. done gets the seat, or result 4 when none matches (and
  // none may be made) or the room cannot be made.
  virtual void findOrReserve(const SeatRequest& request, RoomMaker make,
                             std::function<void(SeatOffer)> done) = 0;
  // The reserved seat is no longer wanted (the join failed or never came);
  // a consumed or expired reservation is ignored.
  virtual void release(const Reservation& seat) = 0;
  // Every open room, oldest first.
  virtual void openRooms(std::function<void(std::vector<OpenRoom>)> done) = 0;

  // From the room directory. A room opened by createRoom (with no members);
  // rooms made through findOrReserve are known already.
  virtual void opened(const OpenRoom& room) = 0;
  // The room has this many members now. version grows with every change of
  // the room's membership, so a late report of an older state is ignored;
  // consumed is the reservation the join that caused it used (0 for none).
  virtual void occupancy(std::uint32_t roomId, int members, std::uint64_t version,
                         std::uint64_t consumed) = 0;
  virtual void closed(std::uint32_t roomId) = 0;

  // An id for a room about to be made, unique across every node that shares
  // this matchmaker: nullopt lets the directory draw one unique among its
  // own rooms (one node); 0 means no room can be made now. Never waits.
  virtual std::optional<std::uint32_t> newRoomId() { return std::nullopt; }

  // Redirects (several nodes). A pass for user to room roomId on the node
  // that holds it, keeping seat (a reservation findOrReserve offered there)
  // or, when seat.id is 0, reserving a free seat there.
  virtual void passFor(const std::string& user, std::uint32_t roomId, const Reservation& seat,
                       std::function<void(SeatPass)> done) {
    (void)user, (void)roomId, (void)seat;
    done({});
  }
  // Takes a pass on the node that holds roomId: the reservation it keeps,
  // or nullopt when the pass is unknown, expired, used, or another user's
  // or room's. A pass is taken once.
  virtual void redeem(const std::string& user, std::uint32_t roomId, const std::string& pass,
                      std::function<void(std::optional<Reservation>)> done) {
    (void)user, (void)roomId, (void)pass;
    done(std::nullopt);
  }
};

// The matchmaker of one room server process: everything in memory, every
// decision under one lock. A reservation not consumed within reservationLife
// frees its seat.
std::unique_ptr<Matchmaker> makeLocalMatchmaker(
    std::chrono::milliseconds reservationLife = std::chrono::seconds(10));

}  // namespace zv::server::room
