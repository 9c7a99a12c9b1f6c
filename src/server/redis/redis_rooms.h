#pragma once
// Matchmaking and presence of several room-server nodes on one Redis
// (server/redis/redis_scripts.h holds the data and the scripts):
//
// - every node renews a lease (its heartbeat); the rooms and sessions of a
//   node whose lease expired are nobody's: its rooms are cleared by the
//   other nodes' beats (a few hundred a beat) or when a call meets them;
// - every node's rooms with a free seat are listed by match key (owner,
//   size and properties) and by each property, and the matchmaking
//   decision (joinOrCreate, joinRoomWithProperties) is one script on
//   Redis that walks only those lists: a seat is reserved at the oldest
//   fitting room of any node, and when a table must be made only one
//   request anywhere makes it while the others with the same wish wait for
//   it and sit there;
// - room ids (the codes of private tables) are claimed on Redis before a
//   room takes one, so no two nodes have a room of the same id;
// - one live session per user across the nodes: a session opened on one
//   node ends the user's older one on another (through that node's inbox).
//
// Every Redis call runs on a worker thread with its own connection and a
// deadline; answers come back through the callbacks, on the worker thread.
// The node keeps what it registered (its rooms, its sessions, its claimed
// ids), so that after a restart of Redis, or a lease lost to a cut, it
// registers it all again; meanwhile, and for settle after Redis comes back
// empty, no node makes a table, so none is made twice. The operators' list
// of every node's rooms is read a page at a time; this node's own rooms are
// listed from what it registered, with no call to Redis.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/redis/redis_link.h"
#include "server/redis/redis_worker.h"
#include "server/redis/rooms_page.h"
#include "server/room/matchmaker.h"
#include "server/room/presence.h"
#include "server/room/room_server.h"

namespace zv::server::redis {

struct RedisRoomsOptions {
  RedisAddress address;
  // Names the nodes that share rooms (one cluster per game): the key prefix.
  std::string cluster = "zv";
  std::chrono::milliseconds timeout{500};     // of each Redis call
  std::chrono::milliseconds heartbeat{1000};  // how often the lease is renewed
  std::chrono::milliseconds lease{5000};      // how long a node lives without one
  // After Redis comes back empty (and when it is new): how long no table is
  // made, so every live node has brought back its own first (0: two beats
  // and two call timeouts).
  std::chrono::milliseconds settle{0};
  std::chrono::milliseconds reservationLife{10000};
  // How long a redirect's pass may be taken on the room's node.
  std::chrono::milliseconds passLife{5000};
  // The deadline of an answer (a seat, whereabouts, the rooms), waits for
  // a table another request makes included.
  std::chrono::milliseconds answerWithin{5000};
  std::function<void(const std::string&)> log;  // one line each; default the server log
};

class RedisRooms final : public room::Matchmaker, public room::Presence {
 public:
  // Reaches Redis once (throws when it cannot) and starts the node's
  // heartbeat and inbox.
  explicit RedisRooms(RedisRoomsOptions options);
  ~RedisRooms() override;
  RedisRooms(const RedisRooms&) = delete;
  RedisRooms& operator=(const RedisRooms&) = delete;

  // Where clients reach this node (host:port), told to the other nodes.
  void setAddress(const std::string& address);
  const std::string& node() const { return node_; }  // this node's id
  // Stops the heartbeat and inbox, writes what is still queued (within a
  // second) and takes the node off Redis. Later calls answer failures.
  void stop();

  // Matchmaker
  void findOrReserve(const room::SeatRequest& request, room::RoomMaker make,
                     std::function<void(room::SeatOffer)> done) override;
  void release(const room::Reservation& seat) override;
  void openRooms(std::function<void(std::vector<room::OpenRoom>)> done) override;
  void opened(const room::OpenRoom& room) override;
  void occupancy(std::uint32_t roomId, int members, std::uint64_t version,
                 std::uint64_t consumed) override;
  void closed(std::uint32_t roomId) override;
  std::optional<std::uint32_t> newRoomId() override;
  void passFor(const std::string& user, std::uint32_t roomId, const room::Reservation& seat,
               std::function<void(room::SeatPass)> done) override;
  void redeem(const std::string& user, std::uint32_t roomId, const std::string& pass,
              std::function<void(std::optional<room::Reservation>)> done) override;

  // Presence
  void online(const std::string& user, std::int64_t session,
              std::function<void(std::int64_t replaced)> done) override;
  void offline(const std::string& user, std::int64_t session) override;
  void where(const std::string& user,
             std::function<void(std::optional<room::Whereabouts>)> done) override;
  void roomChanged(const room::RoomListing& room, std::uint64_t version) override;
  void roomClosed(std::uint32_t roomId, std::uint64_t version) override;
  void rooms(std::function<void(std::vector<room::RoomListing>)> done) override;
  void ownRooms(std::function<void(std::vector<room::RoomListing>)> done) override;
  void onReplaced(std::function<void(std::int64_t session)> end) override;

 private:
  using Clock = RedisWorker::Clock;
  // A room of this node as it was last reported.
  struct Mine {
    room::RoomListing listing;
    int members = 0;
    std::uint64_t memberVersion = 0, listingVersion = 0;
    std::vector<std::uint64_t> consumed;  // holds used by joins, not yet written
    bool queued = false;                  // a write of it is on its way
    std::uint64_t order = 0;              // its age among this node's rooms
  };
  struct Claim {
    std::uint32_t id;
    Clock::time_point at;
  };
  using Listed = ListedRoom;
  // The operators' list being read, page by page.
  struct Listing {
    std::function<void(std::vector<Listed>)> done;
    std::vector<Listed> rooms;
    std::unordered_set<std::uint32_t> seen;
  };

  void log(const std::string& line);
  Clock::time_point deadline() const { return Clock::now() + options_.answerWithin; }
  void seatTry(std::shared_ptr<room::SeatRequest> request, room::RoomMaker make,
               std::function<void(room::SeatOffer)> done, Clock::time_point by, std::string token,
               RedisLink* link);
  Mine& mine(std::uint32_t id);     // under mu_: the entry, made with its age if new
  void queuePut(std::uint32_t id);  // under mu_
  void put(std::uint32_t id, RedisLink* link);
  void listed(std::function<void(std::vector<Listed>)> done);
  void listPage(std::shared_ptr<Listing> listing, std::string after);
  void beat(RedisLink* link);
  void resync(RedisLink& link);
  void refill(RedisLink& link);
  void inbox();
  void replaced(std::int64_t session);
  std::vector<std::string> args(std::initializer_list<std::string> rest) const;

  RedisRoomsOptions options_;
  std::string node_, prefix_;
  RedisWorker worker_;
  std::mutex mu_;
  std::string address_;                                     // guarded by mu_
  std::map<std::uint32_t, Mine> rooms_;                     // guarded by mu_
  std::unordered_map<std::uint32_t, std::uint64_t> tombs_;  // guarded by mu_
  std::deque<std::uint32_t> tombOrder_;                     // guarded by mu_
  struct Online {
    std::int64_t session = 0;
    std::int64_t opened = 0;  // µs of the system clock
  };
  std::unordered_map<std::string, Online> users_;             // guarded by mu_
  std::deque<Claim> pool_;                                    // guarded by mu_
  bool resync_ = true, refilling_ = false, stopped_ = false;  // guarded by mu_
  std::uint64_t tokens_ = 0;                                  // guarded by mu_
  std::uint64_t nextOrder_ = 0;                               // guarded by mu_
  std::mutex handlerMu_;
  std::function<void(std::int64_t)> handler_;  // guarded by handlerMu_
  RedisLink inboxLink_;
  std::mutex inboxMu_;
  bool inboxStop_ = false;  // guarded by inboxMu_
  std::thread inboxThread_;
};

// The services of a room server on rooms: the same object is its
// matchmaker and its presence.
room::MatchmakingServices redisServices(const std::shared_ptr<RedisRooms>& rooms);

}  // namespace zv::server::redis
