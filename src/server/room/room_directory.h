#pragma once
// The live rooms of one room server and who sits in which. One lock guards
// every room's membership, so a room is never overfilled however many
// clients join at once. A session is in at most one room; joining another
// leaves the first. Every change of a room's membership is reported to the
// matchmaker (its occupancy) and to presence (its members), after the lock
// is let go; each report carries a version, so a late one is ignored. The
// matchmaker's reports also reach it in the order of the changes: one that
// overtook an earlier join's would count that player both as a member and
// as a seat still kept for them, and a free seat would look taken. A call
// that changed a membership returns once its report is delivered.
//
// New rooms get ids drawn from a cryptographic source: decimal numbers from
// kMinRoomId to kMaxRoomId, unique among the live rooms, so the code of a
// private table cannot be guessed from another's.
//
// Members that subscribed get the room's events: userJoined, userLeft,
// userPaused, userResumed and the chat the logic sends. A room is removed
// when its last member leaves, or when nobody joined it within emptyGrace of
// its creation.
#include <boost/asio/any_io_executor.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/room/matchmaker.h"
#include "server/room/presence.h"
#include "server/room/room.h"
#include "server/room/room_logic.h"
#include "server/room/room_session.h"
#include "server/room/room_wire.h"

namespace zv::server::room {

// Room ids: at least six digits, and within a signed 32-bit integer (the
// clients parse them so).
inline constexpr std::uint32_t kMinRoomId = 100000;
inline constexpr std::uint32_t kMaxRoomId = 2147483647;

class RoomDirectory {
 public:
  struct Hooks {
    std::function<void(const std::string&)> log;
    // A member's queue was full: the server ends that session.
    std::function<void(const std::shared_ptr<Session>&)> overflow;
    std::function<void()> changed;  // rooms or members changed (for the operators' list)
  };

  // matchmaker and presence outlive the directory.
  RoomDirectory(boost::asio::any_io_executor io, LogicChooser chooser, RoomServices services,
                std::chrono::milliseconds emptyGrace, Matchmaker& matchmaker, Presence& presence,
                Hooks hooks);
  ~RoomDirectory();

  struct Outcome {
    int result = Result::Success;
    std::string reason;  // on failure
    std::uint32_t roomId = 0;
    bool unknown = false;  // the room named does not exist
  };

  // The room's logic runs on a strand of executor (the creator's thread).
  // announce tells the matchmaker of the room (a room made through the
  // matchmaker is known to it already).
  Outcome create(const std::string& name, const std::string& owner, int maxUsers,
                 const Properties& properties, const boost::asio::any_io_executor& executor,
                 bool announce = true);
  // Joins room id; seat is the matchmaker's reservation the join uses, if any.
  Outcome join(const std::shared_ptr<Session>& s, std::uint32_t id, Reservation seat = {});
  // Whether room id exists.
  bool exists(std::uint32_t id);
  // Whether room id exists and nobody has joined it yet.
  bool unjoined(std::uint32_t id);
  // The id of s's room, 0 for none.
  std::uint32_t roomOf(const std::shared_ptr<Session>& s);
  // The event loop of s's room, if s is in one.
  std::optional<boost::asio::any_io_executor> homeOf(const std::shared_ptr<Session>& s);
  // Checks that s may subscribe to room id; startDelivery, called once the
  // reply is on its way, then starts the room's events for s, so none of
  // them comes before the reply.
  Outcome subscribe(const std::shared_ptr<Session>& s, std::uint32_t id);
  void startDelivery(const std::shared_ptr<Session>& s, std::uint32_t id);
  // The room as getLiveRoomInfo answers it, if it exists.
  std::optional<Json> liveInfo(std::uint32_t id);
  // Hands a chat to the logic of s's room; false when s is in no room.
  bool chat(const std::shared_ptr<Session>& s, const std::string& message);
  void leave(const std::shared_ptr<Session>& s);
  void paused(const std::shared_ptr<Session>& s);
  void resumed(const std::shared_ptr<Session>& s);

  std::size_t size();
  // Closes every room (the server is stopping).
  void closeAll();

  // Queues body for s; a full queue ends s (through the overflow hook).
  void deliver(const std::shared_ptr<Session>& s, Session::Body body);
  // Under the lock: the members of room that get its membership events, or
  // with chat, those that get the logic's chat.
  std::vector<std::shared_ptr<Session>> audience(const Room& room, bool chat = false);

  std::mutex mu;  // guards every room's members and every session's room

 private:
  using After = std::vector<std::function<void()>>;
  Outcome joinLocked(const std::shared_ptr<Session>& s, const std::shared_ptr<Room>& r,
                     std::uint64_t seat, After& after);
  void leaveLocked(const std::shared_ptr<Session>& s, After& after);
  void removeLocked(const std::shared_ptr<Room>& r, After& after);
  // Queues the reports of r's membership now to presence and, unless told
  // not to, the matchmaker.
  void reportLocked(const Room& r, std::uint64_t consumed, After& after, bool toMatchmaker = true);
  // Queues a report to the matchmaker, in the order of the changes, and
  // adds its delivery to after. Never from create: a room made for the
  // matchmaker is made inside its decision, under its lock.
  void toMatchmakerLocked(std::function<void()> report, After& after);
  // Delivers the queued reports up to number upTo, one deliverer at a time.
  void deliverReports(std::uint64_t upTo);
  std::uint32_t freshIdLocked();  // 0: none can be had now
  void sweep(std::uint32_t id);
  void tell(const Room& r, const std::string& op, const std::string& user,
            const std::shared_ptr<Session>& except, std::vector<std::function<void()>>& after);
  void log(const std::string& line) {
    if (hooks_.log) hooks_.log(line);
  }

  boost::asio::any_io_executor io_;
  LogicChooser chooser_;
  RoomServices services_;
  std::chrono::milliseconds emptyGrace_;
  Matchmaker& matchmaker_;
  Presence& presence_;
  Hooks hooks_;
  std::map<std::uint32_t, std::shared_ptr<Room>> rooms_;  // guarded by mu
  std::uint64_t version_ = 0;                             // guarded by mu: every change
  // The matchmaker's reports not yet delivered; queued under mu, so in the
  // order of the changes. reportsMu_ is taken last and holds nothing else.
  std::mutex reportsMu_;
  std::deque<std::function<void()>> reports_;  // guarded by reportsMu_
  std::uint64_t queuedReports_ = 0;            // guarded by reportsMu_: reports ever queued
  // Held while delivering, with no other lock; the matchmaker's is taken under it.
  std::mutex deliverMu_;
  std::uint64_t deliveredReports_ = 0;  // guarded by deliverMu_
};

// {"op":op,"roomId":id,"user":user}: a membership event.
Session::Body memberEvent(const std::string& op, const std::string& roomId,
                          const std::string& user);
// {"op":"chat","roomId":id,"sender":sender,"message":message}
Session::Body chatEvent(const std::string& roomId, const std::string& sender,
                        const std::string& message);

}  // namespace zv::server::room
