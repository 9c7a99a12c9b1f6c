/*
 * Matches seat requests to rooms held in memory, counting a seat as taken by a member or by a hold
 * that has not run out. decide scans the rooms in order of opening and places a hold, or has a
 * room made and holds a seat there; occupancy later trades the hold for a member, and release
 * drops it. No timer clears old holds: they are purged when decide or openRooms looks at the room.
 * rooms_ and byAge_ describe the same rooms and change together under mu_.
 */
#include "server/room/matchmaker.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace zv::server::room {
namespace {

using Clock = std::chrono::steady_clock;

class LocalMatchmaker final : public Matchmaker {
 public:
  explicit LocalMatchmaker(std::chrono::milliseconds life) : life_(life) {}

  void findOrReserve(const SeatRequest& req, RoomMaker make,
                     std::function<void(SeatOffer)> done) override {
    SeatOffer offer;
    {
      std::lock_guard lock(mu_);
      offer = decide(req, make);
    }
    // Called after mu_ is released, so done may call back into the matchmaker without deadlock.
    done(std::move(offer));
  }

  void release(const Reservation& seat) override {
    if (seat.id == 0) return;
    std::lock_guard lock(mu_);
    auto it = rooms_.find(seat.roomId);
    if (it != rooms_.end()) drop(it->second, seat.id);
  }

  void openRooms(std::function<void(std::vector<OpenRoom>)> done) override {
    std::vector<OpenRoom> out;
    {
      std::lock_guard lock(mu_);
      const auto now = Clock::now();
      for (const auto& [order, id] : byAge_) {
        Entry& e = rooms_.at(id);
        expire(e, now);
        out.push_back(e.room);
      }
    }
    done(std::move(out));
  }

  void opened(const OpenRoom& room) override {
    std::lock_guard lock(mu_);
    insert(room);
  }

  void occupancy(std::uint32_t roomId, int members, std::uint64_t version,
                 std::uint64_t consumed) override {
    std::lock_guard lock(mu_);
    auto it = rooms_.find(roomId);
    if (it == rooms_.end()) return;
    Entry& e = it->second;
    // Dropped even when the version is old, since the hold is used up whichever report arrives
    // first. Hold and member count change under one lock, so no request sees the seat free in
    // between.
    if (consumed) drop(e, consumed);
    if (version > e.version) {
      e.version = version;
      e.room.members = members;
    }
  }

  void closed(std::uint32_t roomId) override {
    std::lock_guard lock(mu_);
    auto it = rooms_.find(roomId);
    if (it == rooms_.end()) return;
    // byAge_ goes first because its key is read from the entry that the next line destroys.
    byAge_.erase(it->second.order);
    rooms_.erase(it);
  }

 private:
  struct Hold {
    std::uint64_t id;
    Clock::time_point until;
  };
  struct Entry {
    OpenRoom room;
    std::uint64_t order = 0;
    std::uint64_t version = 0;
    std::vector<Hold> holds;
  };

  static bool matches(const Entry& e, const SeatRequest& req) {
    const Properties& have = e.room.properties;
    if (req.match == SeatRequest::Match::Equal)
      return e.room.owner == req.owner && e.room.maxUsers == req.maxUsers && have == req.properties;
    // Owner and size play no part here, and a request without properties matches any room.
    return std::all_of(req.properties.begin(), req.properties.end(), [&](const auto& kv) {
      auto it = have.find(kv.first);
      return it != have.end() && it->second == kv.second;
    });
  }

  void expire(Entry& e, Clock::time_point now) {
    std::erase_if(e.holds, [now](const Hold& h) { return h.until <= now; });
    e.room.reserved = static_cast<int>(e.holds.size());
  }
  void drop(Entry& e, std::uint64_t hold) {
    std::erase_if(e.holds, [hold](const Hold& h) { return h.id == hold; });
    e.room.reserved = static_cast<int>(e.holds.size());
  }
  Reservation reserve(Entry& e, Clock::time_point now) {
    // Numbering starts at 1, so 0 stays free to mean that no seat is kept.
    Reservation r{e.room.id, nextHold_++};
    e.holds.push_back({r.id, now + life_});
    e.room.reserved = static_cast<int>(e.holds.size());
    return r;
  }
  Entry& insert(const OpenRoom& room) {
    auto [it, fresh] = rooms_.try_emplace(room.id);
    // A room already known keeps its entry, with its holds and its place in the order.
    if (fresh) {
      it->second.room = room;
      it->second.room.reserved = 0;
      it->second.order = nextOrder_++;
      byAge_[it->second.order] = room.id;
    }
    return it->second;
  }

  // Under the lock.
  SeatOffer decide(const SeatRequest& req, const RoomMaker& make) {
    const auto now = Clock::now();
    const bool equal = req.match == SeatRequest::Match::Equal;
    // Already at a table that fits: that is the answer.
    if (equal && req.currentRoom) {
      // The player has a seat there already, so the answer carries hold id 0 and a full room is no
      // obstacle.
      auto it = rooms_.find(req.currentRoom);
      if (it != rooms_.end() && matches(it->second, req))
        return {Result::Success, "", {req.currentRoom, 0}, false};
    }
    for (const auto& [order, id] : byAge_) {
      Entry& e = rooms_.at(id);
      if (id == req.currentRoom || !matches(e, req)) continue;
      expire(e, now);
      // With maxUsers 4, 2 members and 2 live holds fill the room and it is passed over; had one
      // hold expired, the sum would be 3 and the seat given.
      if (e.room.members + e.room.reserved >= e.room.maxUsers) continue;
      return {Result::Success, "", reserve(e, now), false};
    }
    if (!req.mayCreate) return {Result::BadRequest, "no room matches these properties", {}, false};
    // make runs with mu_ held, and that mutex is not recursive, so it must not call this
    // matchmaker. Keeping the lock until the room is inserted stops a concurrent request from
    // making a second one.
    MadeRoom made = make ? make(req) : MadeRoom{0, "rooms cannot be made here"};
    if (made.id == 0) return {Result::BadRequest, made.reason, {}, false};
    OpenRoom room;
    room.id = made.id;
    room.owner = req.owner;
    room.maxUsers = req.maxUsers;
    room.properties = req.properties;
    return {Result::Success, "", reserve(insert(room), now), true};
  }

  const std::chrono::milliseconds life_;
  std::mutex mu_;
  std::unordered_map<std::uint32_t, Entry> rooms_;  // guarded by mu_
  std::map<std::uint64_t, std::uint32_t> byAge_;    // guarded by mu_: order of opening -> id
  std::uint64_t nextOrder_ = 1, nextHold_ = 1;      // guarded by mu_
};

}  // namespace

std::unique_ptr<Matchmaker> makeLocalMatchmaker(std::chrono::milliseconds reservationLife) {
  return std::make_unique<LocalMatchmaker>(reservationLife);
}

}  // namespace zv::server::room
