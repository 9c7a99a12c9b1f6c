/*
 * Keeps one process's users and rooms in memory behind a single mutex. A user's entry holds just
 * the current session; rooms_ holds the latest accepted report of each room and byAge_ lists the
 * same rooms in the order first reported, so the two must change together. Room reports may arrive
 * out of order: versions decide which one counts, and tombs_ keeps the versions of closed rooms.
 * Answers are gathered under the lock and handed over after it is released.
 */
#include "server/room/presence.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

namespace zv::server::room {
namespace {

class LocalPresence final : public Presence {
 public:
  void online(const std::string& user, std::int64_t session,
              std::function<void(std::int64_t)> done) override {
    std::int64_t replaced = 0;
    {
      std::lock_guard lock(mu_);
      auto& w = users_[user];
      // Reporting the same session again replaces nothing: done gets 0, and the caller is not told
      // to end the session that is still live.
      if (w.session != session) replaced = w.session;
      w.session = session;
    }
    // Called without mu_, which is not recursive: a callback that asks this presence something
    // would otherwise block on its own lock.
    done(replaced);
  }

  void offline(const std::string& user, std::int64_t session) override {
    std::lock_guard lock(mu_);
    auto it = users_.find(user);
    // When session 5 has been replaced by 6, a late offline for 5 leaves the entry alone.
    if (it != users_.end() && it->second.session == session) users_.erase(it);
  }

  void where(const std::string& user,
             std::function<void(std::optional<Whereabouts>)> done) override {
    std::optional<Whereabouts> out;
    {
      std::lock_guard lock(mu_);
      auto it = users_.find(user);
      if (it != users_.end()) {
        // Asked rarely (operators, diagnostics): the rooms are searched
        // rather than every join and leave kept in a second index.
        out = Whereabouts{it->second.session, 0};
        for (const auto& [order, id] : byAge_) {
          const auto& users = rooms_.at(id).room.users;
          if (std::find(users.begin(), users.end(), user) != users.end()) out->roomId = id;
        }
      }
    }
    done(out);
  }

  void roomChanged(const RoomListing& room, std::uint64_t version) override {
    std::lock_guard lock(mu_);
    if (auto t = tombs_.find(room.id); t != tombs_.end()) {
      // After a close at version 7, a late report with 6 or 7 would list the dead room again; 8
      // lifts the tomb.
      if (version <= t->second) return;  // from before its close
      tombs_.erase(t);
    }
    auto [it, fresh] = rooms_.try_emplace(room.id);
    Entry& e = it->second;
    if (fresh) {
      e.order = nextOrder_++;
      byAge_[e.order] = room.id;
    } else if (version <= e.version) {
      return;
    }
    e.room = room;
    e.version = version;
  }

  void roomClosed(std::uint32_t roomId, std::uint64_t version) override {
    std::lock_guard lock(mu_);
    // A new tomb starts at 0, so max sets it on the first close and keeps the newest version when
    // closes arrive out of order.
    tombs_[roomId] = std::max(tombs_[roomId], version);
    tombOrder_.push_back(roomId);
    while (tombOrder_.size() > kTombs) {
      tombs_.erase(tombOrder_.front());
      tombOrder_.pop_front();
    }
    auto it = rooms_.find(roomId);
    // A report newer than this close has already been taken, so the room stays listed.
    if (it == rooms_.end() || it->second.version > version) return;
    byAge_.erase(it->second.order);
    rooms_.erase(it);
  }

  void rooms(std::function<void(std::vector<RoomListing>)> done) override {
    std::vector<RoomListing> out;
    {
      std::lock_guard lock(mu_);
      for (const auto& [order, id] : byAge_) out.push_back(rooms_.at(id).room);
    }
    done(std::move(out));
  }

  // Alone, this process's rooms are all the rooms.
  void ownRooms(std::function<void(std::vector<RoomListing>)> done) override {
    rooms(std::move(done));
  }

 private:
  static constexpr std::size_t kTombs = 4096;  // closed rooms remembered against late reports
  struct Online {
    std::int64_t session = 0;
  };
  struct Entry {
    RoomListing room;
    std::uint64_t order = 0, version = 0;
  };

  std::mutex mu_;
  std::unordered_map<std::string, Online> users_;           // guarded by mu_
  std::unordered_map<std::uint32_t, Entry> rooms_;          // guarded by mu_
  std::map<std::uint64_t, std::uint32_t> byAge_;            // guarded by mu_
  std::unordered_map<std::uint32_t, std::uint64_t> tombs_;  // guarded by mu_
  std::deque<std::uint32_t> tombOrder_;                     // guarded by mu_
  std::uint64_t nextOrder_ = 1;                             // guarded by mu_
};

}  // namespace

std::unique_ptr<Presence> makeLocalPresence() {
  return std::make_unique<LocalPresence>();
}

}  // namespace zv::server::room
