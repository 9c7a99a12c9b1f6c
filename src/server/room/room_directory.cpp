/*
 * Seats sessions in rooms, starts their event delivery, hands chats to the rooms' logic and
 * removes rooms nobody sits in. A membership change goes in two steps: under mu the member list
 * and the session's fields change and the logic's notice is posted to the room, while event
 * deliveries, reports and log lines are collected in an After list. The public method that took mu
 * runs that list once the lock is released, so sending to clients or calling presence does not
 * hold up other rooms. Functions ending in Locked need mu held by their caller. Chat goes by the
 * session's atomic chatRoom instead and takes no directory lock.
 */
#include "server/room/room_directory.h"

#include <boost/asio/steady_timer.hpp>

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "server/metrics/server_metrics.h"

namespace zv::server::room {

namespace asio = boost::asio;

// The body is a shared constant string, so an event is turned into text once and the same bytes
// are queued for every recipient.
Session::Body memberEvent(const std::string& op, const std::string& roomId,
                          const std::string& user) {
  Json j;
  j["op"] = op;
  j["roomId"] = roomId;
  j["user"] = user;
  return std::make_shared<const std::string>(text(j));
}

namespace {
bool ascii(std::string_view s) {
  // The cast matters where char is signed: byte 0xC3 would be negative there, compare below 0x80
  // and pass for ASCII.
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
// A JSON string of ASCII text, escaped as text() escapes it.
void appendQuoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}
}  // namespace

// The busiest event, written by hand when its texts are ASCII (what text()
// would make of it, byte for byte); through the JSON library otherwise.
Session::Body chatEvent(const std::string& roomId, const std::string& sender,
                        const std::string& message) {
  if (ascii(roomId) && ascii(sender) && ascii(message)) {
    std::string out;
    // 48 is the 44 characters of fixed text plus the quotes around roomId and sender. Those two
    // are counted unescaped, so this is an estimate: if escapes make them longer, the string
    // simply grows.
    out.reserve(48 + roomId.size() + sender.size() + escapedSize(message));
    out += R"({"op":"chat","roomId":)";
    appendQuoted(out, roomId);
    out += R"(,"sender":)";
    appendQuoted(out, sender);
    out += R"(,"message":)";
    appendQuoted(out, message);
    out += '}';
    return std::make_shared<const std::string>(std::move(out));
  }
  Json j;
  j["op"] = "chat";
  j["roomId"] = roomId;
  j["sender"] = sender;
  j["message"] = message;
  return std::make_shared<const std::string>(text(j));
}

RoomDirectory::RoomDirectory(asio::any_io_executor io, LogicChooser chooser, RoomServices services,
                             std::chrono::milliseconds emptyGrace, Matchmaker& matchmaker,
                             Presence& presence, Hooks hooks)
    : io_(std::move(io)),
      chooser_(std::move(chooser)),
      services_(std::move(services)),
      emptyGrace_(emptyGrace),
      matchmaker_(matchmaker),
      presence_(presence),
      hooks_(std::move(hooks)) {
  // Room ids are drawn from libsodium, so the directory refuses to exist without it. sodium_init
  // returns 1 when it was already started, hence only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

// Returns 0 when the matchmaker's id is already in use here; create turns that into a
// ConnectionError the client may retry. The caller must insert the room before releasing mu, or
// the same id could be handed out twice.
std::uint32_t RoomDirectory::freshIdLocked() {
  // Nodes that share a matchmaker take ids it keeps unique among them all.
  if (auto given = matchmaker_.newRoomId()) return rooms_.count(*given) ? 0 : *given;
  // Fewer than a few million rooms live at once, out of two thousand
  // million ids: a draw that is taken is rare, and the next one is fresh.
  for (;;) {
    // The bound of randombytes_uniform is exclusive, hence the + 1: draws run from 0 to
    // 2147383647, which gives ids from 100000 to 2147483647, both ends included.
    const std::uint32_t id = kMinRoomId + randombytes_uniform(kMaxRoomId - kMinRoomId + 1);
    if (!rooms_.count(id)) return id;
  }
}

// Copies the room's state while mu is held, since the reports run later, when the members may have
// changed again. The version is also drawn under mu, so a higher number means a later change.
// consumed is the reservation a join used, 0 for none.
void RoomDirectory::reportLocked(const Room& r, std::uint64_t consumed, After& after,
                                 bool toMatchmaker) {
  const std::uint64_t version = ++version_;
  RoomListing listing;
  listing.id = r.roomId();
  listing.name = r.name();
  listing.owner = r.owner();
  listing.maxUsers = r.maxUsers();
  listing.properties = r.properties();
  for (const auto& m : r.members_) listing.users.push_back(m->user());
  const int members = static_cast<int>(r.members_.size());
  if (toMatchmaker) {
    // Takes its own copy of the id, as listing is moved into the presence report below.
    auto report = [this, id = listing.id, members, version, consumed] {
      matchmaker_.occupancy(id, members, version, consumed);
    };
    toMatchmakerLocked(std::move(report), after);
  }
  after.push_back(
      [this, listing = std::move(listing), version] { presence_.roomChanged(listing, version); });
}

// The report's number is its place among all ever queued, and the step added to after delivers up
// to that number. Callers hold mu, which makes queue order the order of the changes.
void RoomDirectory::toMatchmakerLocked(std::function<void()> report, After& after) {
  std::uint64_t number = 0;
  {
    std::lock_guard lock(reportsMu_);
    reports_.push_back(std::move(report));
    number = ++queuedReports_;
  }
  after.push_back([this, number] { deliverReports(number); });
}

void RoomDirectory::deliverReports(std::uint64_t upTo) {
  // Whoever delivers also delivers the reports queued before its own, so
  // each caller's is delivered when it returns and none waits on a later one.
  std::lock_guard deliver(deliverMu_);
  // Say 3 reports are delivered and two threads come for 4 and 5. If the second gets in first it
  // delivers both, and the first then finds 5 delivered and returns at once. The front exists
  // whenever the loop runs, because report upTo was queued before its number was given out and
  // only the holder of deliverMu_ takes reports off.
  while (deliveredReports_ < upTo) {
    std::function<void()> next;
    {
      // Held only to take one report off, so threads that hold mu can queue more while the
      // matchmaker is working on this one.
      std::lock_guard lock(reportsMu_);
      next = std::move(reports_.front());
      reports_.pop_front();
    }
    ++deliveredReports_;
    next();
  }
}

RoomDirectory::~RoomDirectory() {
  closeAll();
}

// Returns owning copies, so the caller can deliver after releasing mu even if a member leaves in
// between. subscribed is set as soon as delivery starts, hearsChat only once the room's strand has
// reached that step.
std::vector<std::shared_ptr<Session>> RoomDirectory::audience(const Room& room, bool chat) {
  std::vector<std::shared_ptr<Session>> out;
  for (const auto& m : room.members_)
    if (chat ? m->hearsChat : m->subscribed) out.push_back(m);
  return out;
}

void RoomDirectory::deliver(const std::shared_ptr<Session>& s, Session::Body body) {
  metrics::delivered();
  // A send also fails on a session that has ended, which is no overflow; the hook is called only
  // for one that has not.
  if (!s->send(std::move(body)) && s->state() != Session::State::Ended && hooks_.overflow)
    hooks_.overflow(s);
}

void RoomDirectory::tell(const Room& r, const std::string& op, const std::string& user,
                         const std::shared_ptr<Session>& except,
                         std::vector<std::function<void()>>& after) {
  auto to = audience(r);
  // Matters for pause and resume, where the user concerned may still be a subscribed member. A
  // joiner has not subscribed yet, and a leaver is already off the member list.
  std::erase(to, except);
  if (to.empty()) return;
  auto body = memberEvent(op, r.idText(), user);
  after.push_back([this, to = std::move(to), body] {
    for (const auto& s : to) deliver(s, body);
  });
}

RoomDirectory::Outcome RoomDirectory::create(const std::string& name, const std::string& owner,
                                             int maxUsers, const Properties& properties,
                                             const asio::any_io_executor& executor, bool announce) {
  // The logic is chosen before mu is taken, so a slow chooser holds up no other room. A missing
  // chooser and one that returns null are refused alike.
  auto logic = chooser_ ? chooser_(owner, properties) : nullptr;
  if (!logic) return {Result::BadRequest, "no game logic for this room", 0};
  std::shared_ptr<Room> room;
  After after;
  {
    std::lock_guard lock(mu);
    std::uint32_t id = freshIdLocked();
    if (id == 0) return {Result::ConnectionError, "no table can be made now: try again", 0};
    room = std::make_shared<Room>(*this, executor, id, name, owner, maxUsers, properties,
                                  std::move(logic), services_);
    rooms_[id] = room;
    // A new room has no members: the matchmaker hears of it from opened(),
    // or made it itself (and is deciding now, so it is not told again).
    reportLocked(*room, 0, after, false);
  }
  if (announce) {
    OpenRoom open;
    open.id = room->roomId();
    open.owner = owner;
    open.maxUsers = maxUsers;
    open.properties = properties;
    matchmaker_.opened(open);
  }
  for (auto& f : after) f();
  log("room " + room->idText() + " created: \"" + name + "\" by " + owner + ", " +
      std::to_string(maxUsers) + " seats");
  // Nobody joined within the grace: the room goes.
  auto timer = std::make_shared<asio::steady_timer>(io_, emptyGrace_);
  // The handler owns the timer, which would otherwise be destroyed, and its wait cancelled, when
  // create returns. It carries the id and not the room, so a room removed earlier is not kept
  // alive for the rest of the grace.
  timer->async_wait([this, timer, id = room->roomId()](boost::system::error_code ec) {
    if (!ec) sweep(id);
  });
  if (hooks_.changed) hooks_.changed();
  return {Result::Success, "", room->roomId()};
}

void RoomDirectory::sweep(std::uint32_t id) {
  bool removed = false;
  After after;
  {
    std::lock_guard lock(mu);
    auto it = rooms_.find(id);
    // An empty member list here means that nobody ever joined, because a room whose last member
    // leaves is removed in the same step. A room that is gone or occupied is left alone.
    if (it != rooms_.end() && it->second->members_.empty()) {
      removeLocked(it->second, after);
      removed = true;
    }
  }
  for (auto& f : after) f();
  if (removed) {
    log("room " + std::to_string(id) + " removed: nobody joined it");
    if (hooks_.changed) hooks_.changed();
  }
}

void RoomDirectory::removeLocked(const std::shared_ptr<Room>& r, After& after) {
  // r may be the map's own entry: nothing of it is used after the erase.
  const std::uint32_t id = r->roomId();
  r->close();
  rooms_.erase(id);
  // Queued after any occupancy report of the same change, so the matchmaker hears of the last
  // leave first and the closing after it. The presence version is likewise higher: if the leave
  // drew 7, the closing draws 8.
  toMatchmakerLocked([this, id] { matchmaker_.closed(id); }, after);
  after.push_back([this, id, version = ++version_] { presence_.roomClosed(id, version); });
}

RoomDirectory::Outcome RoomDirectory::joinLocked(const std::shared_ptr<Session>& s,
                                                 const std::shared_ptr<Room>& r, std::uint64_t seat,
                                                 After& after) {
  // Joining the room s already sits in succeeds and changes nothing: its subscription stays and
  // nobody is told.
  if (s->room == r) return {Result::Success, "", r->roomId()};
  // A session that ended meanwhile never takes a seat: its leave is done.
  if (s->state() == Session::State::Ended) return {Result::BadRequest, "the session has ended", 0};
  // Every refusal comes before leaveLocked, so a session turned away keeps the seat it has.
  if (static_cast<int>(r->members_.size()) >= r->maxUsers())
    return {Result::BadRequest, "the room is full", 0};
  // This may remove the old room from rooms_ while r refers to another entry of that map. Erasing
  // from a std::map leaves references to other entries valid; a container that moves its entries
  // would break this.
  leaveLocked(s, after);
  r->members_.push_back(s);
  s->room = r;
  // A copy of s->room that chat can read without mu; the two must change together, here, in
  // leaveLocked and in closeAll.
  s->chatRoom.store(r);
  // A new member gets no events until startDelivery. The flags are cleared here as well because
  // leaveLocked returns early for a session that had no room.
  s->subscribed = false;
  s->hearsChat = false;
  s->hears.store(nullptr);
  tell(*r, "userJoined", s->user(), s, after);
  reportLocked(*r, seat, after);
  // Posted under the lock, so the logic hears each room's happenings in
  // the order the directory saw them, its close last.
  r->post([user = s->user()](RoomLogic& l, RoomContext& c) { l.memberJoined(c, user); });
  after.push_back(
      [this, r, user = s->user()] { log("room " + r->idText() + ": " + user + " joined"); });
  return {Result::Success, "", r->roomId()};
}

RoomDirectory::Outcome RoomDirectory::join(const std::shared_ptr<Session>& s, std::uint32_t id,
                                           Reservation seat) {
  After after;
  Outcome out{Result::BadRequest, "no such room", 0, true};
  {
    std::lock_guard lock(mu);
    auto it = rooms_.find(id);
    // A reservation counts only for the room it was made for: a seat kept in room 123456 is passed
    // on as 0 when the join is for 234567.
    if (it != rooms_.end()) out = joinLocked(s, it->second, seat.roomId == id ? seat.id : 0, after);
  }
  for (auto& f : after) f();
  if (out.result == Result::Success && hooks_.changed) hooks_.changed();
  return out;
}

RoomDirectory::Outcome RoomDirectory::subscribe(const std::shared_ptr<Session>& s,
                                                std::uint32_t id) {
  std::lock_guard lock(mu);
  if (!s->room || s->room->roomId() != id) {
    if (rooms_.count(id)) return {Result::BadRequest, "not a member of this room", 0};
    return {Result::BadRequest, "no such room", 0, true};
  }
  return {Result::Success, "", id};
}

void RoomDirectory::startDelivery(const std::shared_ptr<Session>& s, std::uint32_t id) {
  std::lock_guard lock(mu);
  // Checked again because s may have left or changed rooms since subscribe released mu. A repeated
  // request stops here too, so s is not added to hearers_ twice.
  if (!s->room || s->room->roomId() != id || s->subscribed) return;
  s->subscribed = true;
  // The logic's chat starts on the room's strand, in one step with the
  // logic hearing of it, so a logic knows exactly what a subscriber has
  // had. Posted under the lock: it comes after the member's join and
  // before its leave.
  auto r = s->room;
  r->post([this, r, s](RoomLogic& l, RoomContext& c) {
    {
      std::lock_guard lock(mu);
      // s may have left before the strand got here; its leave cleared both fields, and it must not
      // be turned into a hearer again.
      if (s->room != r || !s->subscribed) return;
      s->hearsChat = true;
      s->hears.store(r.get(), std::memory_order_release);
    }
    // hearers_ is changed here and in the step leaveLocked posts, both on the room's strand, so it
    // needs no mu. The lock is released first, which also keeps the logic's code from running
    // under it.
    r->hearers_.push_back(s);
    l.memberSubscribed(c, s->user());
  });
}

std::optional<asio::any_io_executor> RoomDirectory::homeOf(const std::shared_ptr<Session>& s) {
  std::lock_guard lock(mu);
  if (!s->room) return std::nullopt;
  return s->room->home();
}

bool RoomDirectory::exists(std::uint32_t id) {
  std::lock_guard lock(mu);
  return rooms_.count(id) != 0;
}

// An empty member list is proof enough, since a room that was joined and then emptied is no longer
// in the map.
bool RoomDirectory::unjoined(std::uint32_t id) {
  std::lock_guard lock(mu);
  auto it = rooms_.find(id);
  return it != rooms_.end() && it->second->members_.empty();
}

std::uint32_t RoomDirectory::roomOf(const std::shared_ptr<Session>& s) {
  std::lock_guard lock(mu);
  return s->room ? s->room->roomId() : 0;
}

std::optional<Json> RoomDirectory::liveInfo(std::uint32_t id) {
  std::lock_guard lock(mu);
  auto it = rooms_.find(id);
  if (it == rooms_.end()) return std::nullopt;
  const Room& r = *it->second;
  Json j;
  j["id"] = r.idText();
  j["name"] = r.name();
  j["owner"] = r.owner();
  j["maxUsers"] = r.maxUsers();
  // Set first so that a room without properties answers with an empty object rather than no key at
  // all; users below gets its empty array for the same reason.
  j["properties"] = Json::object();
  for (const auto& [k, v] : r.properties()) j["properties"][k] = v;
  j["users"] = Json::array();
  for (const auto& m : r.members_) j["users"].push_back(m->user());
  return j;
}

bool RoomDirectory::chat(const std::shared_ptr<Session>& s, const std::string& message) {
  // The busiest operation: no lock shared with other rooms.
  auto r = s->chatRoom.load(std::memory_order_acquire);
  if (!r) return false;
  // Taken on arrival, so a chat that is posted carries the time it came in and not the time the
  // strand got to it.
  const auto at = metrics::Clock::now();
  if (r->mayCallNow()) {
    // Borrows s and message by reference, which is right only for a call that finishes before chat
    // returns. The posted step below runs later and therefore owns copies.
    r->callNow([&](RoomLogic& l, RoomContext& c) {
      metrics::ChatArrival timed(at);
      l.chatReceived(c, s->user(), message);
    });
    return true;
  }
  r->post([sender = s->user(), message, at](RoomLogic& l, RoomContext& c) {
    metrics::ChatArrival timed(at);
    l.chatReceived(c, sender, message);
  });
  return true;
}

void RoomDirectory::leaveLocked(const std::shared_ptr<Session>& s,
                                std::vector<std::function<void()>>& after) {
  // A copy, because s->room is reset below and may be the last session's hold on the room.
  auto r = s->room;
  if (!r) return;
  // Taken off the list before tell and reportLocked, so both see the membership without s.
  std::erase(r->members_, s);
  s->room.reset();
  s->chatRoom.store(nullptr);
  s->subscribed = false;
  s->hearsChat = false;
  s->hears.store(nullptr, std::memory_order_release);
  tell(*r, "userLeft", s->user(), s, after);
  reportLocked(*r, 0, after);
  // Owns r and s, so both live until the logic has heard of the leave, even when the room is
  // removed from the map below.
  r->post([r, s, user = s->user()](RoomLogic& l, RoomContext& c) {
    std::erase(r->hearers_, s);
    l.memberLeft(c, user);
  });
  // Read now because the log line is written after mu is released, when members_ may no longer be
  // read.
  const bool empty = r->members_.empty();
  after.push_back([this, r, user = s->user(), empty] {
    log("room " + r->idText() + ": " + user + " left" + (empty ? "; room removed" : ""));
  });
  // Removed at once, so no search finds it emptying; the logic still hears
  // the leave first (both are posted to its strand, the leave before).
  if (empty) removeLocked(r, after);
}

void RoomDirectory::leave(const std::shared_ptr<Session>& s) {
  std::vector<std::function<void()>> after;
  {
    std::lock_guard lock(mu);
    if (!s->room) return;
    leaveLocked(s, after);
  }
  for (auto& f : after) f();
  if (hooks_.changed) hooks_.changed();
}

// A paused member keeps its seat, so neither the matchmaker nor presence gets a report; only the
// other subscribers and the logic are told.
void RoomDirectory::paused(const std::shared_ptr<Session>& s) {
  std::vector<std::function<void()>> after;
  {
    std::lock_guard lock(mu);
    if (!s->room) return;
    tell(*s->room, "userPaused", s->user(), s, after);
    s->room->post([user = s->user()](RoomLogic& l, RoomContext& c) { l.memberPaused(c, user); });
  }
  for (auto& f : after) f();
}

// The counterpart of paused: the seat was held throughout, so again no report is made.
void RoomDirectory::resumed(const std::shared_ptr<Session>& s) {
  std::vector<std::function<void()>> after;
  {
    std::lock_guard lock(mu);
    if (!s->room) return;
    tell(*s->room, "userResumed", s->user(), s, after);
    s->room->post([user = s->user()](RoomLogic& l, RoomContext& c) { l.memberResumed(c, user); });
  }
  for (auto& f : after) f();
}

std::size_t RoomDirectory::size() {
  std::lock_guard lock(mu);
  return rooms_.size();
}

// Posts no leaves and makes no reports; the rooms are only closed. Sessions and rooms own each
// other through room and members_, so both sides are cleared, or neither would be freed. A second
// call finds no rooms and does nothing, which lets the destructor follow an earlier stop.
void RoomDirectory::closeAll() {
  std::lock_guard lock(mu);
  for (auto& [id, r] : rooms_) {
    for (auto& m : r->members_) {
      m->room.reset();
      m->chatRoom.store(nullptr);
      m->hears.store(nullptr);
    }
    r->members_.clear();
    r->close();
  }
  rooms_.clear();
}

}  // namespace zv::server::room
