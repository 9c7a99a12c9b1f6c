/*
 * Lets the client run without sound, a web server or a room server, with a script playing the
 * other side. Requests to the services are recorded for the script to read, and the answers it
 * supplies are posted to queue_ rather than delivered inside the call that asked for them. An HTTP
 * answer may be scripted before or after its request, and the two are matched by tag. The take
 * functions hand over a record and leave it empty, so each call returns what came since the last
 * one.
 */
#include "platform/headless/fakes.h"

#include <algorithm>
#include <sstream>

#include "platform/json_wire.h"

namespace zv {

// ---- audio ---------------------------------------------------------------------

void HeadlessAudio::play(const std::string& player, const std::string& clip, float volume,
                         bool loop) {
  OrderedJson j;
  j["player"] = player;
  j["clip"] = clip;
  j["volume"] = volume;
  j["loop"] = loop;
  journal_.record("sound", j.dump());
  // Stores whether the clip loops, not merely that it was started; isPlaying depends on this.
  playing_[player] = loop;
}

void HeadlessAudio::stop(const std::string& player) {
  OrderedJson j;
  j["player"] = player;
  j["stop"] = true;
  journal_.record("sound", j.dump());
  playing_.erase(player);
}

void HeadlessAudio::setVolume(const std::string& player, float volume) {
  OrderedJson j;
  j["player"] = player;
  j["volume"] = volume;
  journal_.record("sound", j.dump());
}

// True only while the player's latest clip is a looping one that has not been stopped. A one-shot
// clip stores false and so counts as finished at once, since nothing here measures clip length.
bool HeadlessAudio::isPlaying(const std::string& player) const {
  auto it = playing_.find(player);
  return it != playing_.end() && it->second;
}

// ---- HTTP ----------------------------------------------------------------------

void FakeHttp::begin(const HttpRequest& request) {
  // Picture requests are all filed under the tag "PICTURE"; others take their tag from the TAG
  // form field.
  Request r{request.id,     request.picture ? "GET" : "POST",
            request.url,    request.picture ? "PICTURE" : formValue(request.fields, "TAG"),
            request.fields, false};
  // Logged before any matching, so takeRequests reports the request even if it is answered at once
  // or abandoned later.
  log_.push_back(r);
  auto it = scripted_.find(r.tag);
  // A reply scripted in advance is used up by the first request with its tag, oldest reply first.
  // The queue for a tag stays in the map after its last reply is taken, hence the check for empty.
  if (it != scripted_.end() && !it->second.empty()) {
    deliver(r.id, it->second.front());
    it->second.pop_front();
    return;
  }
  waiting_.push_back(std::move(r));
}

void FakeHttp::abandon(HttpRequestId id) {
  // Affects only requests still waiting. Once a reply has been posted, its request is no longer in
  // waiting_ and the posted callback is not withdrawn.
  std::erase_if(waiting_, [id](const Request& r) { return r.id == id; });
}

void FakeHttp::deliver(HttpRequestId id, HttpResponse resp) {
  // The posted callback may run after this object is destroyed, so it checks the weak anchor
  // before using this.
  std::weak_ptr<void> alive = anchor();
  queue_.post("HTTP reply " + std::to_string(id), [this, alive, id, resp = std::move(resp)] {
    if (!alive.expired()) complete(id, resp);
  });
}

// Answers the oldest waiting request with this tag and no other. Returns false when none waits,
// which tells reply and fail to keep the response for a later request.
bool FakeHttp::answer(const std::string& tag, const HttpResponse& resp) {
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
    if (it->tag == tag) {
      deliver(it->id, resp);
      waiting_.erase(it);
      return true;
    }
  return false;
}

void FakeHttp::reply(const std::string& tag, const std::string& body) {
  HttpResponse r{true, 200, body, ""};
  // With one request waiting, two replies for its tag are split: the first answers it and the
  // second is kept for the next request.
  if (!answer(tag, r)) scripted_[tag].push_back(r);
}

void FakeHttp::fail(const std::string& tag, const std::string& error) {
  HttpResponse r{false, 0, "", error};
  if (!answer(tag, r)) scripted_[tag].push_back(r);
}

std::vector<FakeHttp::Request> FakeHttp::takeRequests() {
  auto out = std::move(log_);
  // A moved-from vector may hold anything, so clear() makes sure the log starts again empty.
  log_.clear();
  return out;
}

// Counts requests with no reply yet; one whose reply is posted but not yet delivered is not
// included.
std::size_t FakeHttp::pendingCount() const {
  return waiting_.size();
}

// ---- room service ----------------------------------------------------------------

namespace {
std::string propsJson(const RoomProperties& p) {
  // Starting from an object makes an empty property map print as {} rather than null.
  OrderedJson j = OrderedJson::object();
  for (auto& [k, v] : p) j[k] = v;
  return j.dump();
}
}  // namespace

void FakeRoomService::initialize(const std::string& appKey, const std::string& host, int port) {
  initialized_ = true;
  call("initialize " + appKey + " " + host + " " + std::to_string(port));
}
void FakeRoomService::setRecoveryAllowance(int s) {
  call("setRecoveryAllowance " + std::to_string(s));
}
void FakeRoomService::connect(const std::string& user, const std::string& auth) {
  // Records that credentials were passed without writing them out.
  call("connect " + user + (auth.empty() ? "" : " <auth>"));
}
void FakeRoomService::recoverConnection() {
  call("recoverConnection");
}
void FakeRoomService::recoverConnectionWithSession(std::int64_t id, const std::string& user) {
  call("recoverConnectionWithSession " + std::to_string(id) + " " + user);
}
void FakeRoomService::joinRoomWithProperties(const RoomProperties& p) {
  call("joinRoomWithProperties " + propsJson(p));
}
void FakeRoomService::createRoom(const std::string& name, const std::string& owner, int max,
                                 const RoomProperties& p) {
  call("createRoom " + name + " " + owner + " " + std::to_string(max) + " " + propsJson(p));
}
void FakeRoomService::joinOrCreateRoom(const std::string& name, const std::string& owner, int max,
                                       const RoomProperties& p) {
  call("joinOrCreateRoom " + name + " " + owner + " " + std::to_string(max) + " " + propsJson(p));
}
void FakeRoomService::joinRoom(const std::string& id) {
  call("joinRoom " + id);
}
void FakeRoomService::joinRoomWithPass(const std::string& id, const std::string& pass) {
  call("joinRoom " + id + " pass " + pass);
}
void FakeRoomService::subscribeRoom(const std::string& id) {
  call("subscribeRoom " + id);
}
void FakeRoomService::getLiveRoomInfo(const std::string& id) {
  call("getLiveRoomInfo " + id);
}
void FakeRoomService::sendChat(const std::string& m) {
  // The call record notes only that a chat was sent; its text goes to sent_, which takeSent
  // returns.
  call("sendChat");
  sent_.push_back(m);
}
void FakeRoomService::disconnect() {
  call("disconnect");
}

// Plays the server's answer to op. The meaning of arg depends on op, and bad input returns an
// error before deliver is reached, so listeners hear nothing of it. The code is passed on
// unchanged, so failures can be played too.
Error FakeRoomService::result(const std::string& op, int code, const std::string& arg) {
  Event e{op, code, arg, {}, {}};
  if (op == "connect") {
    if (!arg.empty()) {
      auto v = parseInt32(arg);
      if (!v) return Error::because("session id must be an integer");
      // Set right away, before listeners hear of the connection. An empty arg keeps the previous
      // id.
      sessionId_ = *v;
    }
  } else if (op == "liveinfo") {
    WireReader r(arg.empty() ? std::string("{}") : arg);
    if (!r.ok()) return Error::because("liveinfo takes a JSON object");
    e.info.roomId = r.textOr("roomId", "");
    // Properties or users of the wrong JSON type are ignored, leaving that part of the info empty.
    if (r.has("properties") && r.raw()["properties"].is_object())
      for (auto& [k, v] : r.raw()["properties"].items())
        e.info.properties[k] = WireReader::asText(v);
    if (r.has("users") && r.raw()["users"].is_array())
      for (auto& u : r.raw()["users"]) e.info.joinedUsers.push_back(WireReader::asText(u));
  } else if (op == "joinorcreate") {
    const auto space = arg.find(' ');
    // Without a space, find gives npos and substr takes all of arg. "R1 created" gives a = "R1"
    // and b = "created", which deliver turns into the created flag.
    e.a = arg.substr(0, space);
    if (space != std::string::npos) {
      if (arg.substr(space + 1) != "created")
        return Error::because("joinorcreate takes ROOM_ID [created]");
      e.b = "created";
    }
  } else if (op == "redirect") {
    // OP ROOM_ID HOST:PORT PASS [created]
    std::istringstream in(arg);
    std::string address, created;
    in >> e.redirect.op >> e.redirect.roomId >> address >> e.redirect.pass >> created;
    // Splits at the last colon, so a host may contain colons itself: "a:b:9000" gives host "a:b"
    // and port 9000.
    const auto colon = address.rfind(':');
    auto port = colon == std::string::npos ? std::nullopt : parseInt32(address.substr(colon + 1));
    // Words missing from the input leave their strings empty, so an empty pass means fewer than
    // four were given.
    if (e.redirect.pass.empty() || !port || (!created.empty() && created != "created"))
      return Error::because("redirect takes OP ROOM_ID HOST:PORT PASS [created]");
    e.redirect.host = address.substr(0, colon);
    e.redirect.port = *port;
    e.redirect.created = !created.empty();
  } else if (op != "disconnect" && op != "create" && op != "join" && op != "subscribe") {
    return Error::because("unknown room operation \"" + op + "\"");
  }
  deliver(std::move(e));
  return {};
}

void FakeRoomService::receive(const std::string& sender, const std::string& message) {
  deliver({"chat", 0, sender, message, {}});
}
void FakeRoomService::paused(const std::string& user) {
  deliver({"paused", 0, user, "", {}});
}
void FakeRoomService::resumed(const std::string& user) {
  deliver({"resumed", 0, user, "", {}});
}

void FakeRoomService::deliver(Event e) {
  std::weak_ptr<void> alive = anchor();
  // Built before the post call because e is moved into the callback there, and the order in which
  // arguments are evaluated is not fixed.
  const std::string label = "room callback " + e.kind;
  queue_.post(label, [this, alive, e = std::move(e)] {
    if (alive.expired()) return;
    notify([&e](RoomListener& l) {
      if (e.kind == "connect")
        l.onConnectDone(e.code);
      else if (e.kind == "disconnect")
        l.onDisconnectDone(e.code);
      else if (e.kind == "create")
        l.onCreateRoomDone(e.code, e.a);
      else if (e.kind == "join")
        l.onJoinRoomDone(e.code, e.a);
      else if (e.kind == "joinorcreate")
        l.onJoinOrCreateDone(e.code, e.a, e.b == "created");
      else if (e.kind == "subscribe")
        l.onSubscribeRoomDone(e.code, e.a);
      else if (e.kind == "liveinfo")
        l.onLiveRoomInfo(e.code, e.info);
      else if (e.kind == "redirect")
        l.onRoomRedirect(e.redirect);
      else if (e.kind == "chat")
        l.onChatReceived(e.a, e.b);
      else if (e.kind == "paused")
        l.onUserPaused(e.a);
      else if (e.kind == "resumed")
        l.onUserResumed(e.a);
    });
  });
}

std::vector<std::string> FakeRoomService::takeCalls() {
  auto out = std::move(calls_);
  calls_.clear();
  return out;
}

std::vector<std::string> FakeRoomService::takeSent() {
  auto out = std::move(sent_);
  sent_.clear();
  return out;
}

}  // namespace zv
