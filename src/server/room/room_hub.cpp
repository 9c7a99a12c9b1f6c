/*
 * Carries a room client from its first frame to the end of its session. opening checks that frame
 * and has the token checked on a pool thread; opened then creates a session or hands an existing
 * one to the new connection. Later frames go through operation to the room directory, whose
 * outcomes become replies. lost pauses a session that may still be recovered and starts its expiry
 * timer, while end removes it for good. mu_ guards the two session maps, and callers of end must
 * not hold it, because end takes it.
 */
#include "server/room/room_hub.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include "server/credentials.h"
#include "server/room/room_connection.h"
#include "server/server_log.h"
#include "server/store.h"

namespace zv::server::room {

namespace asio = boost::asio;
namespace ws = boost::beast::websocket;

// The returned function keeps a reference to store, so the store must outlive it. The user may be
// the account's id in decimal or its username: for account 42 named "fox", both "42" and "fox"
// pass with that account's token.
Authenticator tokenAuthenticator(Store& store) {
  return [&store](const std::string& user, const std::string& auth) {
    if (auth.empty() || auth.size() > 128) return Result::AuthError;
    try {
      auto a = store.accountByTokenHash(sha256Hex(auth));
      if (!a) return Result::AuthError;
      // Without the empty check, an account with no username would accept an empty user.
      bool theirs = user == std::to_string(a->id) || (!a->username.empty() && user == a->username);
      return theirs ? Result::Success : Result::AuthError;
    } catch (const std::exception& e) {
      // A failing store gives ConnectionError, not AuthError, so the client is not told that its
      // token is bad.
      serverLog(ServerLogLevel::Error, std::string("session check failed: ") + e.what());
      return Result::ConnectionError;
    }
  };
}

// The later initialisers read options_, as options has been moved from by then, and directory_
// takes its executor from reads_, so options_ and reads_ must be declared before the members that
// use them. A storeThreads or maxConnections of 0 counts as 1.
RoomHub::RoomHub(asio::any_io_executor io, Store* store, LogicChooser chooser,
                 RoomServerOptions options, Authenticator auth)
    : options_(std::move(options)),
      io_(io),
      auth_(std::move(auth)),
      reads_(std::max<std::size_t>(options_.storeThreads, 1)),
      registry_(options_.limits.maxConnections == 0 ? 1 : options_.limits.maxConnections),
      directory_(io, std::move(chooser),
                 RoomServices{store, options_.wallet, reads_.get_executor(), nullptr},
                 options_.emptyRoomGrace,
                 RoomDirectory::Hooks{[this](const std::string& l) { log(l); },
                                      [this](const std::shared_ptr<Session>& s) {
                                        // Ended, not paused: a client that falls this far behind
                                        // cannot recover the session.
                                        end(s, "its send queue is full");
                                      },
                                      [this] { writeRoomsFile(); }}) {
  // With neither an authenticator nor a store, auth_ stays empty and opened refuses the connection
  // with AuthError.
  if (!auth_ && store) auth_ = tokenAuthenticator(*store);
}

void RoomHub::log(const std::string& line, ServerLogLevel level) {
  if (options_.log)
    options_.log(options_.name + ": " + line);
  else
    serverLog(level, options_.name + ": " + line);
}

std::shared_ptr<Session> RoomHub::find(std::int64_t id) {
  std::lock_guard lock(mu_);
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

std::size_t RoomHub::sessions() const {
  std::lock_guard lock(mu_);
  return byId_.size();
}

void RoomHub::opening(const std::shared_ptr<RoomConnection>& c, const ClientFrame& f) {
  const std::string& op = f.opName;
  auto refuse = [&](int result, const std::string& why) {
    log("refused " + op + " of \"" + f.user + "\" from " + c->peer() + ": " + why);
    c->sendControl(text(failure(op, result, why)));
    c->close(ws::close_code::normal, why);
  };
  if (f.op != Op::Connect && f.op != Op::Recover)
    return refuse(Result::BadRequest, "the first frame must be connect or recover");
  // The version is judged only in a well-formed frame; for a malformed one the next check reports
  // what is wrong with it instead.
  if (f.version != kProtocolVersion && f.invalid.empty())
    return refuse(Result::BadRequest,
                  "protocol version " + std::to_string(f.version) + " is not spoken here");
  if (!f.invalid.empty()) return refuse(Result::BadRequest, f.invalid);
  if (f.appKey != options_.appKey) return refuse(Result::AuthError, "wrong application key");
  // The token check reads the store: on the pool, so that a slow store
  // holds up no other connection of this I/O thread.
  asio::post(reads_, [this, c, f] {
    const int checked = auth_ ? auth_(f.user, f.auth) : Result::AuthError;
    // Back to the connection's own executor, where opened works on c. The captured copies of c and
    // f keep both alive across the two posts.
    asio::post(c->executor(), [this, c, f, checked] { opened(c, f, checked); });
  });
}

void RoomHub::opened(const std::shared_ptr<RoomConnection>& c, const ClientFrame& f, int checked) {
  if (c->closing()) return;  // the handshake time ran out meanwhile
  const std::string& op = f.opName;
  auto refuse = [&](int result, const std::string& why) {
    log("refused " + op + " of \"" + f.user + "\" from " + c->peer() + ": " + why);
    c->sendControl(text(failure(op, result, why)));
    c->close(ws::close_code::normal, why);
  };
  if (checked != Result::Success)
    return refuse(checked, checked == Result::AuthError
                               ? "the session token is not this user's current session"
                               : "the account store could not be read");

  if (f.op == Op::Connect) {
    // The client's wish is held between 0 and maxRecovery: with a maximum of 60 s, 300 becomes 60
    // and -5 becomes 0. With 0 the session ends as soon as its connection is lost.
    auto recovery =
        std::chrono::seconds(std::clamp<std::int64_t>(f.recovery, 0, options_.maxRecovery.count()));
    std::shared_ptr<Session> s, old;
    {
      std::lock_guard lock(mu_);
      // 0 is never given out as an id; the loop draws again on 0 or on an id in use. Choosing and
      // storing the id under one lock keeps two openings from taking the same one.
      std::int64_t id = 0;
      while (id == 0 || byId_.count(id)) id = static_cast<std::int64_t>(ids_() >> 11);  // < 2^53
      s = std::make_shared<Session>(id, f.user, recovery, options_.sendQueue, c->executor());
      auto it = byUser_.find(f.user);
      if (it != byUser_.end()) old = it->second;
      byId_[id] = s;
      byUser_[f.user] = s;
      s->setConnection(c);
    }
    // byUser_ already names the new session, so end removes the old one from byId_ and leaves the
    // user's new entry alone.
    if (old) end(old, "replaced by a new connection of the same user");
    Json j = reply(op, Result::Success);
    j["session"] = std::to_string(s->id());
    j["recovery"] = recovery.count();
    c->attach(s, 0, text(j));
    c->resumeReading();
    log("session " + std::to_string(s->id()) + " of " + s->user() + " opened from " + c->peer());
    return;
  }

  // Recover: the same user's session, still waiting or still thought open.
  auto s = find(f.session);
  std::shared_ptr<RoomConnection> previous;
  bool wasPaused = false;
  {
    // find has released the lock, so the session may have ended since; its state is checked again
    // here, together with its owner.
    std::lock_guard lock(mu_);
    if (!s || s->user() != f.user || s->state() == Session::State::Ended) {
      s = nullptr;
    } else {
      wasPaused = s->state() == Session::State::Paused;
      previous = s->connection();
      // When the session cannot go on from the count the client reports, recovery is refused and
      // its state and connection stay as they were.
      if (!s->acknowledged(f.received)) {
        s = nullptr;
        previous = nullptr;
      } else {
        // Makes a pending expiry stale: a session paused at generation 1 is now at 2, so a timer
        // handler already queued for 1 does nothing.
        ++s->generation;
        s->setState(Session::State::Live);
        s->setConnection(c);
      }
    }
  }
  if (!s) return refuse(Result::ConnectionError, "no such session to recover");
  // The session now points to c, so when the previous connection reports its loss, lost ignores
  // it.
  if (previous && previous != c) previous->close(ws::close_code::going_away, "taken over");
  // The timer is touched only on its own executor, since asio timers are not thread-safe.
  asio::post(s->expiry().get_executor(), [s] { s->expiry().cancel(); });
  Json j = reply(op, Result::Recovered);
  j["received"] = s->received();
  j["recovery"] = s->recovery().count();
  c->attach(s, f.received, text(j));
  c->resumeReading();
  // A session taken over while still live was never reported as paused, so there is nothing to
  // resume.
  if (wasPaused) directory_.resumed(s);
  log("session " + std::to_string(s->id()) + " of " + s->user() + " recovered from " + c->peer());
}

void RoomHub::send(const std::shared_ptr<Session>& s, const Json& j) {
  directory_.deliver(s, std::make_shared<const std::string>(text(j)));
}

void RoomHub::operation(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s,
                        const ClientFrame& f) {
  const std::string& op = f.opName;
  // Unlike in opening, a malformed frame costs only a failure reply; the session stays open.
  if (!f.invalid.empty()) {
    log("refused " + op + " of " + s->user() + ": " + f.invalid, ServerLogLevel::Debug);
    return send(s, failure(op, Result::BadRequest, f.invalid));
  }
  auto answer = [&](const RoomDirectory::Outcome& out) {
    if (out.result != Result::Success) {
      // A refused join or subscribe is ordinary matchmaking (no table
      // matches yet, a table just filled).
      log("refused " + op + " of " + s->user() + ": " + out.reason, ServerLogLevel::Debug);
      return send(s, failure(op, out.result, out.reason));
    }
    Json j = reply(op, Result::Success);
    j["roomId"] = std::to_string(out.roomId);
    send(s, j);
  };
  switch (f.op) {
    case Op::JoinWithProperties:
      return answer(directory_.joinMatching(s, f.properties));
    case Op::CreateRoom:
      return answer(directory_.create(f.name, f.owner, f.maxUsers, f.properties, c->executor()));
    case Op::JoinRoom:
      return answer(directory_.join(s, f.roomId));
    case Op::SubscribeRoom: {
      auto out = directory_.subscribe(s, f.roomId);
      answer(out);
      // Delivery starts after the reply has been sent, so that the client learns of its
      // subscription before the room's chat arrives.
      if (out.result == Result::Success) directory_.startDelivery(s, f.roomId);
      return;
    }
    case Op::LiveRoomInfo: {
      auto info = directory_.liveInfo(f.roomId);
      if (!info) return answer({Result::BadRequest, "no such room", 0});
      Json j = reply(op, Result::Success);
      j["room"] = std::move(*info);
      return send(s, j);
    }
    case Op::Chat:
      // Success has no reply: chat is the busiest operation and its sender
      // needs no word back.
      if (!directory_.chat(s, f.message)) answer({Result::BadRequest, "not in a room", 0});
      return;
    case Op::Disconnect:
      // Sent on the connection itself rather than through the session's queue, as the session ends
      // on the next line.
      c->sendControl(text(reply(op, Result::Success)));
      return end(s, "disconnected by the client");
    case Op::Connect:
    case Op::Recover:
      return answer({Result::BadRequest, "the session is already open", 0});
    case Op::Ack:
    case Op::Unknown:
      return answer({Result::BadRequest, "unknown operation", 0});
  }
}

void RoomHub::lost(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s,
                   const std::string& reason) {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mu_);
    // Ignores a late report from a connection that was replaced, or one about a session already
    // paused or ended.
    if (s->state() != Session::State::Live || s->connection() != c) return;
    if (s->recovery().count() > 0) {
      s->setState(Session::State::Paused);
      s->setConnection(nullptr);
      // The new generation ties the timer set below to this pause alone.
      generation = ++s->generation;
    }
  }
  if (s->recovery().count() == 0) return end(s, "connection lost: " + reason);
  log("session " + std::to_string(s->id()) + " of " + s->user() + " paused: " + reason);
  asio::post(s->expiry().get_executor(), [this, s, generation] {
    // Setting a new expiry also cancels an earlier wait, whose handler then returns on its error
    // code.
    s->expiry().expires_after(s->recovery());
    s->expiry().async_wait([this, s, generation](boost::system::error_code ec) {
      if (ec) return;
      {
        std::lock_guard lock(mu_);
        // A handler may be queued before a cancel reaches it. If the session was recovered and
        // paused again meanwhile, it is Paused once more, and only the differing generation shows
        // that this wait belongs to the earlier pause.
        if (s->state() != Session::State::Paused || s->generation != generation) return;
      }
      end(s, "not recovered within " + std::to_string(s->recovery().count()) + " s");
    });
  });
  directory_.paused(s);
}

void RoomHub::end(const std::shared_ptr<Session>& s, const std::string& reason) {
  std::shared_ptr<RoomConnection> c;
  {
    std::lock_guard lock(mu_);
    // The first caller wins: the state changes under the lock, so a second end, say from a full
    // queue during a disconnect, leaves and logs nothing.
    if (s->state() == Session::State::Ended) return;
    c = s->connection();
    s->setState(Session::State::Ended);
    s->setConnection(nullptr);
    ++s->generation;
    // The entry goes only if it still holds this session, since a newer one of the same user may
    // have replaced it in byUser_.
    if (auto it = byId_.find(s->id()); it != byId_.end() && it->second == s) byId_.erase(it);
    if (auto it = byUser_.find(s->user()); it != byUser_.end() && it->second == s)
      byUser_.erase(it);
  }
  asio::post(s->expiry().get_executor(), [s] { s->expiry().cancel(); });
  directory_.leave(s);
  // The session is Ended and has no connection by now, so the loss this close may report is
  // ignored by lost.
  if (c) c->close(ws::close_code::normal, reason);
  log("session " + std::to_string(s->id()) + " of " + s->user() + " ended: " + reason);
}

// Ends the sessions without closing their connections or leaving rooms one by one; closeAll deals
// with the rooms together. An expiry that still fires finds its session no longer Paused and
// returns.
void RoomHub::endAll() {
  std::vector<std::shared_ptr<Session>> all;
  {
    std::lock_guard lock(mu_);
    for (auto& [id, s] : byId_) all.push_back(s);
    byId_.clear();
    byUser_.clear();
  }
  for (auto& s : all) {
    s->setState(Session::State::Ended);
    s->setConnection(nullptr);
  }
  directory_.closeAll();
}

// The operators' list, rewritten at most every 200 ms while rooms change.
void RoomHub::writeRoomsFile() {
  if (options_.roomsFile.empty()) return;
  {
    std::lock_guard lock(fileMu_);
    // Marks the change even when a write is pending, and that write picks it up. Changes at 0, 50
    // and 150 ms thus share one write at about 200 ms.
    fileDirty_ = true;
    if (fileWriting_) return;
    fileWriting_ = true;
  }
  // The handler's copy of the pointer keeps the timer alive until it fires.
  auto timer = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(200));
  timer->async_wait([this, timer](boost::system::error_code ec) {
    if (ec) return;
    {
      std::lock_guard lock(fileMu_);
      // Cleared before the snapshot, not after: a change made during the writing sets it again and
      // brings another round, where clearing it later would lose that change.
      fileDirty_ = false;
    }
    Json j;
    j["server"] = options_.name;
    j["port"] = port_.load();
    j["rooms"] = directory_.snapshot();
    std::string body = text(j) + "\n";
    // Written beside the target and then renamed over it, so a reader sees the old list or the new
    // one, not half of one. The file is readable by its owner only.
    auto tmp = options_.roomsFile.string() + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // A short write counts as a failure: the rename is skipped and the previous list stays in
    // place.
    bool ok = fd >= 0 && ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    if (fd >= 0) ::close(fd);
    if (ok) ok = ::rename(tmp.c_str(), options_.roomsFile.c_str()) == 0;
    if (!ok) log("cannot write " + options_.roomsFile.string(), ServerLogLevel::Warn);
    bool again = false;
    {
      std::lock_guard lock(fileMu_);
      fileWriting_ = false;
      again = fileDirty_;
    }
    if (again) writeRoomsFile();
  });
}

}  // namespace zv::server::room
