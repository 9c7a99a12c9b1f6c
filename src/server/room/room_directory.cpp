#include "server/room/room_directory.h"

#include <boost/asio/steady_timer.hpp>

#include <algorithm>

namespace zv::server::room {

namespace asio = boost::asio;

Session::Body memberEvent(const std::string& op, const std::string& roomId,
                          const std::string& user) {
  Json j;
  j["op"] = op;
  j["roomId"] = roomId;
  j["user"] = user;
  return std::make_shared<const std::string>(text(j));
}

Session::Body chatEvent(const std::string& roomId, const std::string& sender,
                        const std::string& message) {
  Json j;
  j["op"] = "chat";
  j["roomId"] = roomId;
  j["sender"] = sender;
  j["message"] = message;
  return std::make_shared<const std::string>(text(j));
}

RoomDirectory::RoomDirectory(asio::any_io_executor io, LogicChooser chooser, RoomServices services,
                             std::chrono::milliseconds emptyGrace, Hooks hooks)
    : io_(std::move(io)),
      chooser_(std::move(chooser)),
      services_(std::move(services)),
      emptyGrace_(emptyGrace),
      hooks_(std::move(hooks)) {}

RoomDirectory::~RoomDirectory() {
  closeAll();
}

std::vector<std::shared_ptr<Session>> RoomDirectory::audience(const Room& room, bool chat) {
  std::vector<std::shared_ptr<Session>> out;
  for (const auto& m : room.members_)
    if (chat ? m->hearsChat : m->subscribed) out.push_back(m);
  return out;
}

void RoomDirectory::deliver(const std::shared_ptr<Session>& s, Session::Body body) {
  if (!s->send(std::move(body)) && s->state() != Session::State::Ended && hooks_.overflow)
    hooks_.overflow(s);
}

void RoomDirectory::tell(const Room& r, const std::string& op, const std::string& user,
                         const std::shared_ptr<Session>& except,
                         std::vector<std::function<void()>>& after) {
  auto to = audience(r);
  std::erase(to, except);
  if (to.empty()) return;
  auto body = memberEvent(op, r.idText(), user);
  after.push_back([this, to = std::move(to), body] {
    for (const auto& s : to) deliver(s, body);
  });
}

RoomDirectory::Outcome RoomDirectory::create(const std::string& name, const std::string& owner,
                                             int maxUsers, const Properties& properties,
                                             const asio::any_io_executor& executor) {
  auto logic = chooser_ ? chooser_(owner, properties) : nullptr;
  if (!logic) return {Result::BadRequest, "no game logic for this room", 0};
  std::shared_ptr<Room> room;
  {
    std::lock_guard lock(mu);
    if (nextId_ == 0) return {Result::BadRequest, "no room ids left", 0};
    std::uint32_t id = nextId_++;
    room = std::make_shared<Room>(*this, executor, id, name, owner, maxUsers, properties,
                                  std::move(logic), services_);
    rooms_[id] = room;
  }
  log("room " + room->idText() + " created: \"" + name + "\" by " + owner + ", " +
      std::to_string(maxUsers) + " seats");
  // Nobody joined within the grace: the room goes.
  auto timer = std::make_shared<asio::steady_timer>(io_, emptyGrace_);
  timer->async_wait([this, timer, id = room->roomId()](boost::system::error_code ec) {
    if (!ec) sweep(id);
  });
  if (hooks_.changed) hooks_.changed();
  return {Result::Success, "", room->roomId()};
}

void RoomDirectory::sweep(std::uint32_t id) {
  bool removed = false;
  {
    std::lock_guard lock(mu);
    auto it = rooms_.find(id);
    if (it != rooms_.end() && it->second->members_.empty()) {
      removeLocked(it->second);
      removed = true;
    }
  }
  if (removed) {
    log("room " + std::to_string(id) + " removed: nobody joined it");
    if (hooks_.changed) hooks_.changed();
  }
}

void RoomDirectory::removeLocked(const std::shared_ptr<Room>& r) {
  r->close();
  rooms_.erase(r->roomId());
}

RoomDirectory::Outcome RoomDirectory::joinLocked(const std::shared_ptr<Session>& s,
                                                 const std::shared_ptr<Room>& r,
                                                 std::vector<std::function<void()>>& after) {
  if (s->room == r) return {Result::Success, "", r->roomId()};
  if (static_cast<int>(r->members_.size()) >= r->maxUsers())
    return {Result::BadRequest, "the room is full", 0};
  leaveLocked(s, after);
  r->members_.push_back(s);
  s->room = r;
  s->subscribed = false;
  s->hearsChat = false;
  tell(*r, "userJoined", s->user(), s, after);
  // Posted under the lock, so the logic hears each room's happenings in
  // the order the directory saw them, its close last.
  r->post([user = s->user()](RoomLogic& l, RoomContext& c) { l.memberJoined(c, user); });
  after.push_back(
      [this, r, user = s->user()] { log("room " + r->idText() + ": " + user + " joined"); });
  return {Result::Success, "", r->roomId()};
}

RoomDirectory::Outcome RoomDirectory::joinMatching(const std::shared_ptr<Session>& s,
                                                   const Properties& wanted) {
  std::vector<std::function<void()>> after;
  Outcome out{Result::BadRequest, "no room matches these properties", 0};
  {
    std::lock_guard lock(mu);
    for (const auto& [id, r] : rooms_) {
      if (r == s->room || static_cast<int>(r->members_.size()) >= r->maxUsers()) continue;
      const auto& have = r->properties();
      bool matches = std::all_of(wanted.begin(), wanted.end(), [&](const auto& kv) {
        auto it = have.find(kv.first);
        return it != have.end() && it->second == kv.second;
      });
      if (matches) {
        out = joinLocked(s, r, after);
        break;
      }
    }
  }
  for (auto& f : after) f();
  if (out.result == Result::Success && hooks_.changed) hooks_.changed();
  return out;
}

RoomDirectory::Outcome RoomDirectory::join(const std::shared_ptr<Session>& s, std::uint32_t id) {
  std::vector<std::function<void()>> after;
  Outcome out{Result::BadRequest, "no such room", 0};
  {
    std::lock_guard lock(mu);
    auto it = rooms_.find(id);
    if (it != rooms_.end()) out = joinLocked(s, it->second, after);
  }
  for (auto& f : after) f();
  if (out.result == Result::Success && hooks_.changed) hooks_.changed();
  return out;
}

RoomDirectory::Outcome RoomDirectory::subscribe(const std::shared_ptr<Session>& s,
                                                std::uint32_t id) {
  std::lock_guard lock(mu);
  if (!s->room || s->room->roomId() != id) {
    return {Result::BadRequest, rooms_.count(id) ? "not a member of this room" : "no such room", 0};
  }
  return {Result::Success, "", id};
}

void RoomDirectory::startDelivery(const std::shared_ptr<Session>& s, std::uint32_t id) {
  std::lock_guard lock(mu);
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
      if (s->room != r || !s->subscribed) return;
      s->hearsChat = true;
    }
    l.memberSubscribed(c, s->user());
  });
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
  j["properties"] = Json::object();
  for (const auto& [k, v] : r.properties()) j["properties"][k] = v;
  j["users"] = Json::array();
  for (const auto& m : r.members_) j["users"].push_back(m->user());
  return j;
}

bool RoomDirectory::chat(const std::shared_ptr<Session>& s, const std::string& message) {
  std::shared_ptr<Room> r;
  {
    std::lock_guard lock(mu);
    r = s->room;
  }
  if (!r) return false;
  r->post([sender = s->user(), message](RoomLogic& l, RoomContext& c) {
    l.chatReceived(c, sender, message);
  });
  return true;
}

void RoomDirectory::leaveLocked(const std::shared_ptr<Session>& s,
                                std::vector<std::function<void()>>& after) {
  auto r = s->room;
  if (!r) return;
  std::erase(r->members_, s);
  s->room.reset();
  s->subscribed = false;
  s->hearsChat = false;
  tell(*r, "userLeft", s->user(), s, after);
  r->post([user = s->user()](RoomLogic& l, RoomContext& c) { l.memberLeft(c, user); });
  const bool empty = r->members_.empty();
  after.push_back([this, r, user = s->user(), empty] {
    log("room " + r->idText() + ": " + user + " left" + (empty ? "; room removed" : ""));
  });
  // Removed at once, so no search finds it emptying; the logic still hears
  // the leave first (both are posted to its strand, the leave before).
  if (empty) removeLocked(r);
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

Json RoomDirectory::snapshot() {
  std::vector<std::uint32_t> ids;
  {
    std::lock_guard lock(mu);
    for (const auto& [id, r] : rooms_) ids.push_back(id);
  }
  Json out = Json::array();
  for (auto id : ids)
    if (auto j = liveInfo(id)) out.push_back(std::move(*j));
  return out;
}

std::size_t RoomDirectory::size() {
  std::lock_guard lock(mu);
  return rooms_.size();
}

void RoomDirectory::closeAll() {
  std::lock_guard lock(mu);
  for (auto& [id, r] : rooms_) {
    for (auto& m : r->members_) m->room.reset();
    r->members_.clear();
    r->close();
  }
  rooms_.clear();
}

}  // namespace zv::server::room
