/*
 * Shares rooms, seats and user sessions between nodes through Redis, while memory holds this
 * node's own rooms, sessions and claimed room ids. Calls change that memory under mu_ and post
 * jobs to worker_, which run scripts on a RedisLink and answer the callbacks; a job handed a null
 * link could not be served and must still answer or clean up. A repeating beat tops up the ids
 * and, after trouble with Redis, registers everything again from memory. A second thread waits on
 * the node's inbox for sessions that were replaced elsewhere.
 */
#include "server/redis/redis_rooms.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/accounts/credentials.h"
#include "server/redis/redis_scripts.h"
#include "server/redis/rooms_page.h"
#include "server/room/room_directory.h"
#include "server/server_log.h"

namespace zv::server::redis {

namespace s = scripts;
using room::OpenRoom;
using room::RoomListing;
using room::SeatOffer;
using room::SeatRequest;
using Json = nlohmann::json;
using namespace std::chrono_literals;
namespace Result = room::Result;

namespace {

constexpr std::size_t kTombs = 4096;  // closed rooms remembered against late reports
constexpr std::size_t kPool = 64;     // room ids claimed ahead (a burst of tables takes many)
constexpr auto kClaimLife = 60s;      // how long a claimed, unused id is the node's
constexpr auto kWaitStep = 20ms;      // between asks while another request makes a table
constexpr auto kRetryStep = 100ms;    // between asks while Redis does not answer
constexpr int kPurgePerBeat = 256;    // rooms of nodes gone that one beat clears

std::string ms(std::chrono::milliseconds d) {
  return std::to_string(d.count());
}

// The whole text must be a number that fits T: "12" gives 12, while "12x", an empty text or an
// overflow gives the fallback. Its default 0 reads as "none" for ids and sessions here.
template <typename T>
T number(const std::string& text, T fallback = 0) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : fallback;
}

// nlohmann::json keeps the keys of an object sorted, so equal properties give equal text, on which
// matchKey() depends.
std::string propsJson(const room::Properties& p) {
  return Json(p).dump();
}

// The match key of a joinOrCreate wish: one table per owner, size and
// properties.
std::string matchKey(const std::string& owner, int maxUsers, const room::Properties& p) {
  // The line breaks keep the fields apart: owner "a" with size 12 and owner "a1" with size 2 get
  // different keys.
  return sha256Hex(owner + "\n" + std::to_string(maxUsers) + "\n" + propsJson(p));
}

// Eight random bytes written as 16 hex digits. The id is new at each start, so a restarted process
// counts as another node.
std::string freshNode() {
  unsigned char bytes[8];
  randombytes_buf(bytes, sizeof bytes);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace

// Members are initialised in the order the class declares them, so options_ has to be declared
// ahead of those built from it. A settle time of zero or less is derived: a 5 s heartbeat and a 2
// s timeout give 14 s.
RedisRooms::RedisRooms(RedisRoomsOptions options)
    : options_(std::move(options)),
      node_(freshNode()),
      prefix_(options_.cluster + ":"),
      worker_(options_.address, options_.timeout),
      inboxLink_(options_.address, options_.timeout) {
  // A node notices an empty Redis at its next beat, or at the one after when
  // its connection broke and the first try failed.
  if (options_.settle.count() <= 0) options_.settle = 2 * options_.heartbeat + 2 * options_.timeout;
  {
    RedisLink probe(options_.address, options_.timeout);
    auto pong = probe.command({"PING"});
    if (!pong.ok()) {
      // The destructor does not run when the constructor throws, so the worker is stopped by hand;
      // the inbox thread has not been started yet.
      worker_.stop();
      throw std::runtime_error(pong.text);
    }
  }
  worker_.post(Clock::time_point::max(), [this](RedisLink* link) { beat(link); });
  inboxThread_ = std::thread([this] { inbox(); });
  log("node " + node_ + " on redis at " + options_.address.text() + " (cluster " +
      options_.cluster + ")");
}

RedisRooms::~RedisRooms() {
  stop();
}

void RedisRooms::log(const std::string& line) {
  if (options_.log)
    options_.log("redis " + options_.cluster + ": " + line);
  else
    serverLog(ServerLogLevel::Info, "redis " + options_.cluster + ": " + line);
}

// Puts the key prefix and the node id in front, where the scripts called through it expect them.
// kRelease and kWhere take no node and get their lists built by hand.
std::vector<std::string> RedisRooms::args(std::initializer_list<std::string> rest) const {
  std::vector<std::string> out{prefix_, node_};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void RedisRooms::setAddress(const std::string& address) {
  std::lock_guard lock(mu_);
  address_ = address;
}

void RedisRooms::stop() {
  {
    std::lock_guard lock(mu_);
    // A second call returns here, so the destructor does nothing after an explicit stop(). Setting
    // stopped_ first keeps room reports from queueing more work behind the farewell job below.
    if (stopped_) return;
    stopped_ = true;
  }
  {
    std::lock_guard lock(inboxMu_);
    inboxStop_ = true;
  }
  // The flag is set before the interrupt, so the loop finds it once its BLPOP fails and leaves
  // instead of connecting again.
  inboxLink_.interrupt();
  if (inboxThread_.joinable()) inboxThread_.join();
  // What is queued is written (the closing rooms, the ended sessions), then
  // the node leaves.
  worker_.post(Clock::now() + 1s, [this](RedisLink* link) {
    if (!link) return;
    link->command({"DEL", prefix_ + "node:" + node_});
    // Its rooms are cleared at the next beat of any node.
    link->command({"ZADD", prefix_ + "nodes", "0", node_});
  });
  worker_.stop();
}

// ---- heartbeat, registration again, ids ----

void RedisRooms::beat(RedisLink* link) {
  if (!link) return;  // stopping
  std::string address;
  {
    std::lock_guard lock(mu_);
    if (stopped_) return;
    address = address_;
  }
  auto v = link->script(s::kHeartbeat,
                        args({address, ms(options_.lease), std::to_string(kPurgePerBeat)}));
  bool again = false;
  if (!v.ok()) {
    std::lock_guard lock(mu_);
    // Logged only while resync_ is still clear, so an outage of many beats does not repeat the
    // line.
    if (!resync_) log("lost redis: " + v.text);
    resync_ = true;
  } else {
    std::lock_guard lock(mu_);
    again = resync_ || v.integer == 1;
  }
  // Claims are confirmed before the pool is topped up, so refill() counts only the ids this node
  // still holds.
  if (again) resync(*link);
  if (v.ok()) refill(*link);
  // The next beat is timed from the end of this one, so slow beats do not pile up.
  const auto next = Clock::now() + options_.heartbeat;
  worker_.post(next, Clock::time_point::max(), [this](RedisLink* l) { beat(l); });
}

void RedisRooms::resync(RedisLink& link) {
  std::vector<std::uint32_t> rooms;
  std::vector<std::pair<std::string, Online>> users;
  std::vector<std::string> pool;
  {
    // Everything is copied first, because the scripts below wait on the network and mu_ must not
    // be held meanwhile.
    std::lock_guard lock(mu_);
    for (auto& [id, r] : rooms_) rooms.push_back(id);
    for (auto& u : users_) users.push_back(u);
    for (auto& c : pool_) pool.push_back(std::to_string(c.id));
  }
  bool ok = true;
  if (!pool.empty()) {
    std::vector<std::string> a = args({std::to_string(kClaimLife.count() * 1000)});
    a.insert(a.end(), pool.begin(), pool.end());
    auto kept = link.script(s::kKeepIds, a);
    ok = ok && kept.ok();
    if (kept.ok()) {
      std::lock_guard lock(mu_);
      // An id that Redis did not confirm may have gone to another node, so it leaves the pool.
      std::erase_if(pool_, [&](const Claim& c) {
        const auto id = std::to_string(c.id);
        for (const auto& k : kept.items)
          if (k.text == id) return false;
        return true;
      });
    }
  }
  for (auto id : rooms) {
    // put() looks the room up again, so one that closed since the copy is skipped.
    put(id, &link);
  }
  // Collected first and ended after the loop; replaced() takes mu_ itself, so it must be called
  // without that lock.
  std::vector<std::int64_t> lost;
  for (const auto& [user, on] : users) {
    auto back = link.script(s::kUserBack,
                            args({user, std::to_string(on.session), std::to_string(on.opened)}));
    ok = ok && back.ok();
    if (back.ok() && back.integer == 0) lost.push_back(on.session);
  }
  // Sessions replaced elsewhere while this node was away end here.
  for (auto session : lost) replaced(session);
  std::lock_guard lock(mu_);
  if (ok && resync_)
    log("registered with redis: " + std::to_string(rooms.size()) + " rooms, " +
        std::to_string(users.size()) + " sessions");
  if (ok) resync_ = false;
}

void RedisRooms::refill(RedisLink& link) {
  std::vector<std::string> a =
      args({std::to_string(kClaimLife.count() * 1000), ms(options_.settle)});
  {
    std::lock_guard lock(mu_);
    refilling_ = false;
    const auto now = Clock::now();
    // Claims are used for only half their 60 s, so an id is not handed out just as its claim runs
    // out in Redis.
    std::erase_if(pool_, [&](const Claim& c) { return now - c.at > kClaimLife / 2; });
    if (pool_.size() >= kPool) return;
    // Asks for as many random ids as are missing, 44 when 20 are left. Redis may grant fewer,
    // since an id can be taken; the pool then stays short until a later refill.
    // randombytes_uniform excludes its bound, hence the + 1.
    for (std::size_t i = pool_.size(); i < kPool; ++i)
      a.push_back(std::to_string(room::kMinRoomId +
                                 randombytes_uniform(room::kMaxRoomId - room::kMinRoomId + 1)));
  }
  auto got = link.script(s::kClaimIds, a);
  if (!got.ok()) return;
  std::lock_guard lock(mu_);
  // Dated after the answer, a little later than Redis dated the claim; the unused half of the
  // claim's life covers the difference.
  const auto now = Clock::now();
  for (const auto& id : got.items) pool_.push_back({number<std::uint32_t>(id.text), now});
}

// Takes an id from memory and never waits for Redis; with an empty pool the result holds 0, not
// nullopt. New claims are pushed at the back, so the oldest is in front and checking there is
// enough.
std::optional<std::uint32_t> RedisRooms::newRoomId() {
  std::lock_guard lock(mu_);
  const auto now = Clock::now();
  while (!pool_.empty() && now - pool_.front().at > kClaimLife / 2) pool_.pop_front();
  std::uint32_t id = 0;
  if (!pool_.empty()) {
    id = pool_.front().id;
    pool_.pop_front();
  }
  if (pool_.size() < kPool / 2 && !refilling_ && !stopped_) {
    // One refill is posted per shortage, however many ids a burst takes. When the job gets no link
    // the flag must be cleared, or later calls would post none until a beat refills.
    refilling_ = true;
    worker_.post(Clock::time_point::max(), [this](RedisLink* link) {
      if (link) return refill(*link);
      std::lock_guard lock(mu_);
      refilling_ = false;
    });
  }
  return id;
}

// ---- the node's rooms ----

RedisRooms::Mine& RedisRooms::mine(std::uint32_t id) {
  // The caller holds mu_. Order 0 marks an entry just created; numbering starts at 1 and gives
  // ownRooms() its sorting.
  auto& r = rooms_[id];
  if (r.order == 0) r.order = ++nextOrder_;
  return r;
}

void RedisRooms::queuePut(std::uint32_t id) {
  auto& r = mine(id);
  // Many changes before the job runs make one write, which sends the latest state. put() clears
  // the flag under the same lock as it reads the room, so a later change queues a new write. The
  // caller holds mu_.
  if (r.queued) return;
  r.queued = true;
  worker_.post(Clock::time_point::max(), [this, id](RedisLink* link) { put(id, link); });
}

void RedisRooms::put(std::uint32_t id, RedisLink* link) {
  std::vector<std::string> a;
  std::vector<std::uint64_t> consumed;
  {
    std::lock_guard lock(mu_);
    auto it = rooms_.find(id);
    if (it == rooms_.end()) return;
    Mine& r = it->second;
    r.queued = false;
    if (!link) {
      // The write could not be made, so the next beat that reaches Redis registers the room again.
      resync_ = true;
      return;
    }
    const auto& l = r.listing;
    // Taken out so that each used reservation is reported once; clear() brings the moved-from list
    // back to a known empty state.
    consumed = std::move(r.consumed);
    r.consumed.clear();
    a = args({std::to_string(id), l.owner, std::to_string(l.maxUsers), propsJson(l.properties),
              matchKey(l.owner, l.maxUsers, l.properties), l.name, Json(l.users).dump(),
              std::to_string(r.members)});
  }
  for (auto h : consumed) a.push_back(std::to_string(h));
  auto v = link->script(s::kPutRoom, a);
  if (!v.ok()) {
    std::lock_guard lock(mu_);
    resync_ = true;
  } else if (v.integer == 0) {
    log("room " + std::to_string(id) + " is another node's: it is not offered to matchmaking");
  }
}

void RedisRooms::opened(const OpenRoom& room) {
  std::lock_guard lock(mu_);
  // A report that arrives after the close must not bring the room back.
  if (stopped_ || tombs_.count(room.id)) return;
  auto& r = mine(room.id);
  r.listing.id = room.id;
  r.listing.owner = room.owner;
  r.listing.maxUsers = room.maxUsers;
  r.listing.properties = room.properties;
  // The count can only rise here, so an opening report that comes after a newer occupancy does not
  // lower it.
  r.members = std::max(r.members, room.members);
  queuePut(room.id);
}

void RedisRooms::occupancy(std::uint32_t roomId, int members, std::uint64_t version,
                           std::uint64_t consumed) {
  std::lock_guard lock(mu_);
  auto it = rooms_.find(roomId);
  if (stopped_ || it == rooms_.end()) return;
  // A used reservation counts whatever the order of reports, while the member count follows the
  // version: if 7 arrives before 6, the count of 7 stays, and the reservation of 6 is still sent.
  if (consumed) it->second.consumed.push_back(consumed);
  if (version > it->second.memberVersion) {
    it->second.memberVersion = version;
    it->second.members = members;
  }
  queuePut(roomId);
}

void RedisRooms::roomChanged(const RoomListing& room, std::uint64_t version) {
  std::lock_guard lock(mu_);
  if (stopped_) return;
  if (auto t = tombs_.find(room.id); t != tombs_.end()) {
    // With a close at version 5, a report of version 5 or less is dropped, and version 6 means the
    // id is in use again.
    if (version <= t->second) return;  // from before its close
    tombs_.erase(t);
  }
  auto& r = mine(room.id);
  // Version 0 marks a room without a full listing yet, which takes its first one whatever the
  // version.
  if (r.listingVersion && version <= r.listingVersion) return;
  r.listing = room;
  r.listingVersion = version;
  queuePut(room.id);
}

void RedisRooms::closed(std::uint32_t roomId) {
  roomClosed(roomId, 0);
}

void RedisRooms::roomClosed(std::uint32_t roomId, std::uint64_t version) {
  std::lock_guard lock(mu_);
  if (stopped_) return;
  tombs_[roomId] = std::max(tombs_[roomId], version);
  tombOrder_.push_back(roomId);
  while (tombOrder_.size() > kTombs) {
    tombs_.erase(tombOrder_.front());
    tombOrder_.pop_front();
  }
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return;
  // A listing newer than the close belongs to a later room with the same id and stays. Version 0,
  // as closed() passes it, removes the room regardless.
  if (version && it->second.listingVersion > version) return;
  rooms_.erase(it);
  worker_.post(Clock::time_point::max(), [this, roomId](RedisLink* link) {
    if (link) link->script(s::kDropRoom, args({std::to_string(roomId)}));
  });
}

// ---- matchmaking ----

void RedisRooms::findOrReserve(const SeatRequest& request, room::RoomMaker make,
                               std::function<void(SeatOffer)> done) {
  std::string token;
  {
    std::lock_guard lock(mu_);
    // The node id and a counter make the token unique in the cluster. It stays the same through
    // all retries, so the creation lock can be matched to this request.
    token = node_ + ":" + std::to_string(++tokens_);
  }
  auto req = std::make_shared<SeatRequest>(request);
  // Fixed once and handed from try to try, so retries do not extend the time the player waits.
  const auto by = deadline();
  worker_.post(by, [this, req, make = std::move(make), done = std::move(done), by,
                    token](RedisLink* link) mutable {
    seatTry(req, std::move(make), std::move(done), by, std::move(token), link);
  });
}

// One round of asking. Each path either answers done once or posts another round with the same
// deadline; when that passes, the next round gets a null link and answers that matchmaking is
// unavailable.
void RedisRooms::seatTry(std::shared_ptr<SeatRequest> req, room::RoomMaker make,
                         std::function<void(SeatOffer)> done, Clock::time_point by,
                         std::string token, RedisLink* link) {
  auto unavailable = [&](const std::string& why) {
    log("matchmaking for " + req->user + " failed: " + why);
    done({Result::ConnectionError, "matchmaking is unavailable now: try again", {}, false, ""});
  };
  if (!link) return unavailable("no answer within " + ms(options_.answerWithin) + " ms");
  const bool equal = req->match == SeatRequest::Match::Equal;
  const std::string key = equal ? matchKey(req->owner, req->maxUsers, req->properties) : "";
  // The creation lock lives half the deadline: when its creator dies, a
  // waiter still makes the table in time.
  auto v = link->script(
      s::kSeat,
      args({equal ? "1" : "0", key, propsJson(req->properties), std::to_string(req->currentRoom),
            req->mayCreate ? "1" : "0", ms(options_.reservationLife), ms(options_.settle), token,
            ms(options_.answerWithin / 2)}));
  // Moves make, done and token into the next job, so the caller has to return right after it.
  auto again = [&](std::chrono::milliseconds step) {
    worker_.post(Clock::now() + step, by,
                 [this, req, make = std::move(make), done = std::move(done), by,
                  token = std::move(token)](RedisLink* l) mutable {
                   seatTry(req, std::move(make), std::move(done), by, std::move(token), l);
                 });
  };
  // Redis away for a moment (a restart, a lost connection): ask again, up
  // to the deadline.
  if (!v.ok()) return again(kRetryStep);
  if (v.items.empty()) return unavailable("an empty answer");
  const std::string& kind = v.str(0);
  // The user keeps the current room; reservation 0 means that no seat is held.
  if (kind == "here") return done({Result::Success, "", {req->currentRoom, 0}, false, ""});
  if (kind == "seat") {
    SeatOffer offer{Result::Success,
                    "",
                    {number<std::uint32_t>(v.str(1)), number<std::uint64_t>(v.str(2))},
                    false,
                    ""};
    // Only a room on another node gets an address; an empty elsewhere means the room is here.
    if (v.str(3) != node_) offer.elsewhere = v.str(4);
    return done(std::move(offer));
  }
  if (kind == "none")
    return done({Result::BadRequest, "no room matches these properties", {}, false, ""});
  // Another request is making this table (or the cluster settles): ask
  // again shortly, up to the deadline.
  if (kind == "wait") return again(kWaitStep);
  if (kind != "create") return unavailable("an unknown answer " + kind);
  // The table takes a claimed id; right after the cluster settled there may
  // be none yet.
  bool noIds = false;
  {
    std::lock_guard lock(mu_);
    noIds = pool_.empty();
  }
  // Run at once on this job's link, since make() follows directly. It needs mu_ free, hence the
  // copy into noIds.
  if (noIds) refill(*link);
  // This request makes the table; the others with the same wish wait for it.
  room::MadeRoom made = make ? make(*req) : room::MadeRoom{0, "rooms cannot be made here"};
  if (made.id == 0) {
    // Reported with the token, so that waiting requests need not sit out the creation lock, which
    // lasts half the deadline.
    link->script(s::kCreateFailed, args({key, token}));
    return done({Result::BadRequest, made.reason, {}, false, ""});
  }
  {
    std::lock_guard lock(mu_);
    // Making the room may already have reported it, or even its close. Only a blank entry is
    // filled in, so fuller data is not overwritten.
    if (!tombs_.count(made.id)) {
      auto& r = mine(made.id);
      if (r.listing.id == 0) {
        r.listing.id = made.id;
        r.listing.name = req->name;
        r.listing.owner = req->owner;
        r.listing.maxUsers = req->maxUsers;
        r.listing.properties = req->properties;
      }
    }
  }
  auto c = link->script(
      s::kCreated,
      args({std::to_string(made.id), req->owner, std::to_string(req->maxUsers),
            propsJson(req->properties), key, req->name, ms(options_.reservationLife), token}));
  if (c.ok() && c.str(0) == "seat")
    return done({Result::Success, "", {made.id, number<std::uint64_t>(c.str(2))}, true, ""});
  // Redis answered but gave no seat, so the player is not sent to an id that another node holds.
  if (c.ok()) {
    log("room " + std::to_string(made.id) + " was made on an id another node holds");
    return done(
        {Result::ConnectionError, "the table could not be opened: try again", {}, false, ""});
  }
  // The table is made here but Redis did not hear of it: the player sits
  // anyway, and the node registers the room again once Redis answers.
  {
    std::lock_guard lock(mu_);
    resync_ = true;
  }
  log("room " + std::to_string(made.id) + " made but not registered: " + c.text);
  done({Result::Success, "", {made.id, 0}, true, ""});
}

void RedisRooms::release(const room::Reservation& seat) {
  // Reservation 0 stands for no seat, as for a player already in the room, and there is nothing to
  // give back.
  if (seat.id == 0) return;
  worker_.post(Clock::time_point::max(), [this, seat](RedisLink* link) {
    if (link)
      link->script(s::kRelease, {prefix_, std::to_string(seat.roomId), std::to_string(seat.id)});
  });
}

// ---- redirects ----

void RedisRooms::passFor(const std::string& user, std::uint32_t roomId,
                         const room::Reservation& seat, std::function<void(room::SeatPass)> done) {
  // The pass is a random secret; Redis keeps only its digest.
  unsigned char bytes[16];
  // 16 random bytes become a pass of 32 hex digits.
  randombytes_buf(bytes, sizeof bytes);
  std::string pass;
  static const char* hex = "0123456789abcdef";
  for (unsigned char b : bytes) {
    pass += hex[b >> 4];
    pass += hex[b & 15];
  }
  worker_.post(deadline(), [this, user, roomId, seat, pass = std::move(pass),
                            done = std::move(done)](RedisLink* link) {
    if (!link) return done({});
    auto v = link->script(s::kPass, args({std::to_string(roomId), user, std::to_string(seat.id),
                                          sha256Hex(pass), ms(options_.passLife)}));
    // Stays at its default kind when the script fails or gives an answer other than "pass" or
    // "full".
    room::SeatPass out;
    if (v.ok() && !v.items.empty() && v.str(0) == "pass") {
      out.kind = room::SeatPass::Kind::Pass;
      out.address = v.str(1);
      out.pass = pass;
      out.life = options_.passLife;
    } else if (v.ok() && !v.items.empty() && v.str(0) == "full") {
      out.kind = room::SeatPass::Kind::Full;
    }
    done(std::move(out));
  });
}

void RedisRooms::redeem(const std::string& user, std::uint32_t roomId, const std::string& pass,
                        std::function<void(std::optional<room::Reservation>)> done) {
  worker_.post(deadline(), [this, user, roomId, pass, done = std::move(done)](RedisLink* link) {
    if (!link) return done(std::nullopt);
    // The pass is looked up by the same digest that passFor() stored. A refused pass and a failed
    // call both answer nullopt.
    auto v = link->script(s::kRedeem, args({sha256Hex(pass), user, std::to_string(roomId)}));
    if (!v.ok() || v.items.size() < 2 || v.str(0) != "seat") return done(std::nullopt);
    done(room::Reservation{roomId, number<std::uint64_t>(v.str(1))});
  });
}

// The list is read a page at a time, each page its own job and its own
// script, so that neither Redis nor this node's other calls wait for all of
// it at once.
void RedisRooms::listed(std::function<void(std::vector<Listed>)> done) {
  // Shared by the page jobs: it gathers the rooms, the ids already seen and the callback until the
  // last page.
  auto listing = std::make_shared<Listing>();
  listing->done = std::move(done);
  listPage(std::move(listing), "0");
}

void RedisRooms::listPage(std::shared_ptr<Listing> listing, std::string after) {
  // Each page gets a deadline of its own, so a long list does not run out of time as a whole.
  worker_.post(deadline(), [this, listing = std::move(listing),
                            after = std::move(after)](RedisLink* link) mutable {
    // A failure answers an empty list and drops the pages read so far, so a partial list is not
    // taken for the full one.
    if (!link) return listing->done({});
    auto page = readRoomsPage(*link, prefix_, after);
    if (!page.error.empty()) {
      log("the rooms could not be read: " + page.error);
      return listing->done({});
    }
    for (auto& l : page.rooms) {
      // A room seen twice (its order given anew by a restarted Redis) once.
      if (listing->seen.insert(l.listing.id).second) listing->rooms.push_back(std::move(l));
    }
    if (page.next.empty()) return listing->done(std::move(listing->rooms));
    listPage(std::move(listing), page.next);
  });
}

void RedisRooms::openRooms(std::function<void(std::vector<OpenRoom>)> done) {
  listed([done = std::move(done)](std::vector<Listed> all) {
    std::vector<OpenRoom> out;
    for (auto& l : all)
      out.push_back({l.listing.id, l.listing.owner, l.listing.maxUsers, l.listing.properties,
                     l.members, l.reserved});
    done(std::move(out));
  });
}

void RedisRooms::rooms(std::function<void(std::vector<RoomListing>)> done) {
  listed([done = std::move(done)](std::vector<Listed> all) {
    std::vector<RoomListing> out;
    for (auto& l : all) out.push_back(std::move(l.listing));
    done(std::move(out));
  });
}

// From memory: what this node registered, whatever Redis holds now.
void RedisRooms::ownRooms(std::function<void(std::vector<RoomListing>)> done) {
  std::vector<RoomListing> out;
  {
    std::lock_guard lock(mu_);
    // Pointers into rooms_ hold only under the lock, so the listings are copied before it is
    // released; sorting pointers avoids moving whole rooms.
    std::vector<const Mine*> byAge;
    byAge.reserve(rooms_.size());
    for (const auto& [id, r] : rooms_) byAge.push_back(&r);
    std::sort(byAge.begin(), byAge.end(),
              [](const Mine* x, const Mine* y) { return x->order < y->order; });
    out.reserve(byAge.size());
    for (const Mine* r : byAge) out.push_back(r->listing);
  }
  // Called on the caller's thread with mu_ released, so done may call back into this object.
  done(std::move(out));
}

// ---- presence ----

void RedisRooms::online(const std::string& user, std::int64_t session,
                        std::function<void(std::int64_t)> done) {
  // Wall-clock microseconds, because opening times are compared between nodes and a steady clock
  // means nothing outside its own machine.
  const std::int64_t opened = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
  {
    std::lock_guard lock(mu_);
    // Stored before Redis is asked, so that a later resync can register the session even if this
    // job fails.
    users_[user] = {session, opened};
  }
  worker_.post(deadline(), [this, user, session, opened, done = std::move(done)](RedisLink* link) {
    if (!link) return done(0);
    auto v =
        link->script(s::kOnline, args({user, std::to_string(session), std::to_string(opened)}));
    if (!v.ok()) {
      // Registered again once Redis answers; a session it replaced then ends.
      std::lock_guard lock(mu_);
      resync_ = true;
      return done(0);
    }
    if (v.str(0) == "self") {
      // The user opened a newer session on another node meanwhile: this one ends.
      {
        std::lock_guard lock(mu_);
        // The user may have opened yet another session here meanwhile; only the one that lost is
        // removed. Answering with its own number tells the caller to end it.
        if (auto it = users_.find(user); it != users_.end() && it->second.session == session)
          users_.erase(it);
      }
      return done(session);
    }
    if (!v.str(1).empty())
      log("the older session of " + user + " on node " + v.str(1) + " is told to end");
    // The number is the older session to end; 0 means there is none.
    done(number<std::int64_t>(v.str(0)));
  });
}

void RedisRooms::offline(const std::string& user, std::int64_t session) {
  std::int64_t opened = 0;
  {
    std::lock_guard lock(mu_);
    auto it = users_.find(user);
    // The late end of an old session must not take the newer one offline.
    if (it == users_.end() || it->second.session != session) return;  // not the live one
    opened = it->second.opened;
    users_.erase(it);
  }
  worker_.post(Clock::time_point::max(), [this, user, session, opened](RedisLink* link) {
    if (link)
      link->script(s::kOffline, args({user, std::to_string(session), std::to_string(opened)}));
  });
}

void RedisRooms::where(const std::string& user,
                       std::function<void(std::optional<room::Whereabouts>)> done) {
  worker_.post(deadline(), [this, user, done = std::move(done)](RedisLink* link) {
    if (!link) return done(std::nullopt);
    auto v = link->script(s::kWhere, {prefix_, user});
    if (!v.ok() || v.kind != RedisValue::Kind::Array) return done(std::nullopt);
    // A missing session or room reads as 0, while nullopt means that Redis could not be asked.
    done(room::Whereabouts{number<std::int64_t>(v.str(0)), number<std::uint32_t>(v.str(1))});
  });
}

void RedisRooms::onReplaced(std::function<void(std::int64_t)> end) {
  // replaced() holds this mutex while the handler runs, so once this returns no other thread is
  // still inside the old one. The handler must not set a new handler from within.
  std::lock_guard lock(handlerMu_);
  handler_ = std::move(end);
}

void RedisRooms::replaced(std::int64_t session) {
  {
    std::lock_guard lock(mu_);
    // Removed before the handler runs, so an offline() for that session finds nothing and leaves
    // the user's newer entry in Redis alone. The map is keyed by user, hence the scan.
    std::erase_if(users_, [session](const auto& u) { return u.second.session == session; });
  }
  std::lock_guard lock(handlerMu_);
  if (handler_) handler_(session);
}

void RedisRooms::inbox() {
  const auto wait = std::chrono::milliseconds(500);
  const std::string key = prefix_ + "inbox:" + node_;
  for (;;) {
    {
      std::lock_guard lock(inboxMu_);
      if (inboxStop_) return;
    }
    // Uses its own link, since a blocking call would hold up the worker's commands. After half a
    // second without a message it answers nil, and the loop checks the stop flag again.
    auto v = inboxLink_.blocking({"BLPOP", key, "0.5"}, wait);
    // BLPOP answers the key and then the value, here the number of the session to end.
    if (v.kind == RedisValue::Kind::Array && v.items.size() == 2) {
      replaced(number<std::int64_t>(v.str(1)));
    } else if (!v.ok()) {
      // Without this pause an unreachable Redis would keep the loop spinning, as connects are
      // refused at once for a while.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

room::MatchmakingServices redisServices(const std::shared_ptr<RedisRooms>& rooms) {
  // Both pointers share ownership with rooms, so the object lives until the last of them is gone.
  return {std::shared_ptr<room::Matchmaker>(rooms, rooms.get()),
          std::shared_ptr<room::Presence>(rooms, rooms.get())};
}

}  // namespace zv::server::redis
