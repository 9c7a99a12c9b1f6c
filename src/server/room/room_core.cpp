/*
 * Runs the sessions of a room server, from a connection's first frame to the session's end.
 * opening() checks that frame, has the token checked on the store pool, and opened() then makes a
 * new session or hands an existing one to the connection. Later frames reach operation(), which
 * checks the session's limits, asks the room directory or the matchmaker, and replies through the
 * directory's delivery. A lost connection pauses its session until opened() recovers it or a timer
 * calls end(). mu_ guards the session table and the changes of state, connection and generation
 * that decide who owns a session; directory, presence and connection calls are made after it is
 * released.
 */
#include "server/room/room_core.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "server/accounts/credentials.h"
#include "server/accounts/store.h"
#include "server/http/tls_context.h"
#include "server/metrics/server_metrics.h"
#include "server/room/room_connection.h"
#include "server/server_log.h"

namespace zv::server::room {

namespace asio = boost::asio;
namespace ws = boost::beast::websocket;

// The returned function keeps a reference to the store, so the store must outlive it. It looks the
// account up by the SHA-256 of the token, then checks that the account found is the one the client
// named.
Authenticator tokenAuthenticator(Store& store) {
  return [&store](const std::string& user, const std::string& auth) {
    // An empty token or one over 128 bytes is refused before it costs a hash and a store read.
    if (auth.empty() || auth.size() > 128) return Result::AuthError;
    try {
      auto a = store.accountByTokenHash(sha256Hex(auth));
      if (!a) return Result::AuthError;
      // A client may name itself by account id or by username. An account with id 42 and no
      // username matches "42" alone: the emptiness test keeps an empty user from matching an empty
      // username.
      bool theirs = user == std::to_string(a->id) || (!a->username.empty() && user == a->username);
      return theirs ? Result::Success : Result::AuthError;
    } catch (const std::exception& e) {
      serverLog(ServerLogLevel::Error, std::string("session check failed: ") + e.what());
      // A store that throws gives ConnectionError, not AuthError, so opened() can tell the client
      // that the store failed and not that its token is wrong.
      return Result::ConnectionError;
    }
  };
}

namespace {
// Tries at matchmaking for one request: a reserved seat can still be lost
// to a join by id, and the next decision then seats the player elsewhere.
constexpr int kSeatAttempts = 3;
}  // namespace

// The directory is built from *matchmaker_, *presence_ and the executor of reads_, so those
// members must be initialised before it. Sizes are kept at 1 or more: with 10 connections and an
// opening share of 0.05, the product 0.5 truncates to 0 and the budget becomes 1.
RoomCore::RoomCore(asio::any_io_executor io, Store* store, LogicChooser chooser,
                   RoomServerOptions options, Authenticator auth, MatchmakingServices services)
    : options_(std::move(options)),
      tls_(options_.tls ? serverTlsContext(*options_.tls) : nullptr),
      io_(io),
      auth_(std::move(auth)),
      reads_(std::max<std::size_t>(options_.storeThreads, 1)),
      registry_(options_.limits.maxConnections == 0 ? 1 : options_.limits.maxConnections),
      matchmaker_(services.matchmaker ? std::move(services.matchmaker)
                                      : std::shared_ptr<Matchmaker>(makeLocalMatchmaker())),
      presence_(services.presence ? std::move(services.presence)
                                  : std::shared_ptr<Presence>(makeLocalPresence())),
      directory_(io, std::move(chooser),
                 RoomServices{store, options_.wallet, reads_.get_executor(), options_.record},
                 options_.emptyRoomGrace, *matchmaker_, *presence_,
                 RoomDirectory::Hooks{[this](const std::string& l) { log(l); },
                                      [this](const std::shared_ptr<Session>& s) {
                                        end(s, "its send queue is full");
                                      },
                                      [this] { writeRoomsFile(); }}),
      sendQueue_(options_.sendQueue.value_or(queueFor(options_.chat, kMaxRoomUsers))),
      openings_(
          {std::max<std::size_t>(
               1, static_cast<std::size_t>(static_cast<double>(options_.limits.maxConnections) *
                                           options_.openingShare)),
           std::max<std::size_t>(1, options_.openingsPerAddress), options_.openingEvictAfter}) {
  // The store's token check is a fallback for when no authenticator was passed. With neither,
  // auth_ stays empty and opening() answers AuthError.
  if (!auth_ && store) auth_ = tokenAuthenticator(*store);
  // A presence shared with other nodes ends here the sessions their users
  // opened anew elsewhere.
  presence_->onReplaced([this](std::int64_t id) {
    // The session may have ended here already; find() then gives null and nothing is left to do.
    // The callback captures this, and endAll() takes it back.
    if (auto old = find(id)) end(old, "replaced by a new connection of the same user");
  });
}

// A log function given in the options gets the line without its level, so it receives Debug lines
// too and cannot tell them apart.
void RoomCore::log(const std::string& line, ServerLogLevel level) {
  if (options_.log)
    options_.log(options_.name + ": " + line);
  else
    serverLog(level, options_.name + ": " + line);
}

// The returned pointer keeps the session alive after mu_ is released, but its state can change at
// once. Callers that act on the state check it again under mu_, as end() and opened() do.
std::shared_ptr<Session> RoomCore::find(std::int64_t id) {
  std::lock_guard lock(mu_);
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// Paused sessions count too: lost() leaves them in byId_, and they go when they end.
std::size_t RoomCore::sessions() const {
  std::lock_guard lock(mu_);
  return byId_.size();
}

// The counters are loaded one by one, so the result is not a snapshot of a single moment.
RoomServerStats RoomCore::stats() const {
  RoomServerStats out;
  out.unknownRooms = unknownRooms_.load();
  out.guessRefusals = guessRefusals_.load();
  out.openingRefusals = openings_.refusals();
  out.openingEvictions = openings_.evictions();
  out.chatRefusals = chatRefusals_.load();
  out.roomRefusals = roomRefusals_.load();
  out.movedToRoom = moved_.load();
  return out;
}

// First half of the opening: what can be judged from the frame itself, before the store is read.
// The connection reads no frame until opened() resumes it, so a client cannot send operations
// ahead of its session.
void RoomCore::opening(const std::shared_ptr<RoomConnection>& c, const ClientFrame& f) {
  const std::string& op = f.opName;
  // The reply is queued before the close, and close() lets queued control frames out first, so the
  // client learns why it is refused.
  auto refuse = [&](int result, const std::string& why) {
    log("refused " + op + " of \"" + f.user + "\" from " + c->peer() + ": " + why);
    c->sendControl(text(failure(op, result, why)));
    c->close(ws::close_code::normal, why);
  };
  if (f.op != Op::Connect && f.op != Op::Recover)
    return refuse(Result::BadRequest, "the first frame must be connect or recover");
  // A frame that failed to parse skips this test, because its version may not be meaningful; the
  // next check reports the parse error instead.
  if ((f.version < kOldestProtocolVersion || f.version > kProtocolVersion) && f.invalid.empty())
    return refuse(Result::BadRequest,
                  "protocol version " + std::to_string(f.version) + " is not spoken here");
  if (!f.invalid.empty()) return refuse(Result::BadRequest, f.invalid);
  if (f.appKey != options_.appKey) return refuse(Result::AuthError, "wrong application key");
  // The token check reads the store: on the pool, so that a slow store
  // holds up no other connection of this I/O thread.
  asio::post(reads_, [this, c, f] {
    // Without an authenticator the opening is refused, not let through.
    const int checked = auth_ ? auth_(f.user, f.auth) : Result::AuthError;
    // Back to the connection's thread, where attach() and resumeReading() must run. Both handlers
    // hold c, and c holds the core, so capturing this is enough.
    asio::post(c->executor(), [this, c, f, checked] { opened(c, f, checked); });
  });
}

// Second half of the opening, on the connection's thread once the token was checked. Connect makes
// a session; Recover moves an existing one to this connection.
void RoomCore::opened(const std::shared_ptr<RoomConnection>& c, const ClientFrame& f, int checked) {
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
    // The client asks for a recovery time and the server bounds it. With a maximum of 60, a
    // request for 300 gives 60 and one for -5 gives 0, which makes lost() end the session at once
    // instead of pausing it.
    auto recovery =
        std::chrono::seconds(std::clamp<std::int64_t>(f.recovery, 0, options_.maxRecovery.count()));
    std::shared_ptr<Session> s;
    {
      // One lock covers drawing the id and inserting it, so two openings cannot settle on the same
      // id. 0 is drawn again because it stands for no session, as in the presence answer below.
      std::lock_guard lock(mu_);
      std::int64_t id = 0;
      while (id == 0 || byId_.count(id)) id = static_cast<std::int64_t>(ids_() >> 11);  // < 2^53
      s = std::make_shared<Session>(id, f.user, recovery, sendQueue_, c->executor());
      s->protocol = f.version;
      byId_[id] = s;
      s->setConnection(c);
    }
    // One live session per user: the older one ends.
    presence_->online(f.user, s->id(), [this, c](std::int64_t replaced) {
      (void)c;  // holds the core for an answer that comes later
      // 0 means the user had no older session. An older one that ended meanwhile is no longer
      // found, and nothing happens.
      if (!replaced) return;
      if (auto old = find(replaced)) end(old, "replaced by a new connection of the same user");
    });
    Json j = reply(op, Result::Success);
    j["session"] = std::to_string(s->id());
    j["recovery"] = recovery.count();
    // The session is attached before reading goes on, so the next frame already finds it. The
    // reply travels with attach() to go out ahead of what the session has queued.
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
    std::lock_guard lock(mu_);
    // The session may have ended between find() and this lock, so its state is checked here. The
    // user must match as well: knowing a session id is not enough to take it over.
    if (!s || s->user() != f.user || s->state() == Session::State::Ended) {
      s = nullptr;
    } else {
      // False when the server had not yet noticed that the old connection was gone. The directory
      // was then never told of a pause, and resumed() is skipped below.
      wasPaused = s->state() == Session::State::Paused;
      previous = s->connection();
      // The client's last received number is applied to the session before it changes hands. If it
      // is not accepted, the recovery is refused with state, generation and connection left as
      // they were, so a paused session goes on waiting.
      if (!s->acknowledged(f.received)) {
        s = nullptr;
        previous = nullptr;
      } else {
        // Outdates the expiry wait that lost() started: its handler compares the generation it was
        // given with this one and gives up when they differ.
        ++s->generation;
        s->setState(Session::State::Live);
        s->setConnection(c);
      }
    }
  }
  if (!s) return refuse(Result::ConnectionError, "no such session to recover");
  // The session already points to the new connection, so when the old one reports its loss, lost()
  // sees a different connection and leaves the session alone.
  if (previous && previous != c) previous->close(ws::close_code::going_away, "taken over");
  // The timer is touched on its own executor only, hence the post. A wait that has already fired
  // cannot be cancelled; the generation check covers that case.
  asio::post(s->expiry().get_executor(), [s] { s->expiry().cancel(); });
  Json j = reply(op, Result::Recovered);
  j["received"] = s->received();
  j["recovery"] = s->recovery().count();
  c->attach(s, f.received, text(j));
  c->resumeReading();
  // The session may still be in a room that lives on another thread, and its new connection has to
  // move there.
  follow(c, s);
  if (wasPaused) directory_.resumed(s);
  log("session " + std::to_string(s->id()) + " of " + s->user() + " recovered from " + c->peer());
}

// Rooms are dealt to the room threads in turn: with three threads they go to 0, 1, 2, then 0
// again. Without room threads a room lives on its creator's event loop.
asio::any_io_executor RoomCore::roomThread(const asio::any_io_executor& creator) {
  if (roomThreads_.empty()) return creator;
  return roomThreads_[nextRoomThread_++ % roomThreads_.size()];
}

// Sends the connection to the thread of the session's room. When homeOf() gives none, the
// connection stays where it is.
void RoomCore::follow(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s) {
  if (auto home = directory_.homeOf(s)) c->moveTo(std::move(*home));
}

// Replies to operations take the directory's delivery path. Frames sent with sendControl(), as for
// a refused opening, are outside the numbered channel and do not belong to the session's queue.
void RoomCore::send(const std::shared_ptr<Session>& s, const Json& j) {
  directory_.deliver(s, std::make_shared<const std::string>(text(j)));
}

// Turns a directory outcome into the reply: the reason on failure, the room id on success.
// Operations whose reply carries more build it themselves.
void RoomCore::answer(const std::shared_ptr<Session>& s, const std::string& op,
                      const RoomDirectory::Outcome& out) {
  if (out.result != Result::Success) {
    // A refused join or subscribe is ordinary matchmaking (no table
    // matches yet, a table just filled).
    log("refused " + op + " of " + s->user() + ": " + out.reason, ServerLogLevel::Debug);
    return send(s, failure(op, out.result, out.reason));
  }
  Json j = reply(op, Result::Success);
  j["roomId"] = std::to_string(out.roomId);
  send(s, j);
}

// Asked before an operation that names a room by id. It only enforces a pause already running; the
// misses that lead to one are counted in unknownRoom(). Sends the refusal itself, so the caller
// just returns on false.
bool RoomCore::mayName(const std::shared_ptr<Session>& s, const std::string& op) {
  if (options_.unknownRoomsPerMinute <= 0) return true;
  auto left = s->guesses.refusedFor(GuessGuard::Clock::now());
  if (left == GuessGuard::Clock::duration::zero()) return true;
  ++guessRefusals_;
  metrics::server().roomRefusals(metrics::RoomRefusal::Guess).add();
  // Rounded up, so that a client waiting the time it was told does not come back early: 1.2 s left
  // is reported as 2.
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
  // Sessions of version 1 get BadRequest where later ones get Refused. The other limits below make
  // the same distinction.
  send(s, failure(op, s->protocol >= 2 ? Result::Refused : Result::BadRequest,
                  "refused for " + std::to_string(seconds) +
                      " s: too many rooms named that do not exist"));
  writeRoomsFile();
  return false;
}

namespace {
// Counts a refusal; true for the 1st, 10th, 100th... of a session, the ones
// worth a log line (a session over its limits is refused many times a second).
bool sparse(std::atomic<std::uint64_t>& refusals) {
  // Concurrent refusals each get their own number from the atomic increment, so no two callers
  // both see the 10th.
  const std::uint64_t n = ++refusals;
  std::uint64_t p = 1;
  while (p < n) p *= 10;
  // The loop stops at the first power of ten not below n. For n = 10 that is 10 and the line is
  // logged; for n = 11 it is 100 and it is not.
  return p == n;
}
}  // namespace

// Charges the message to the sender's allowance by its escaped size, not its raw length. On false
// the refusal has been counted and sent, so the caller must not answer again.
bool RoomCore::mayChat(const std::shared_ptr<Session>& s, const std::string& message) {
  const auto verdict =
      s->chats.take(escapedSize(message), ChatAllowance::Clock::now(), options_.chat);
  if (verdict == ChatAllowance::Verdict::Allowed) return true;
  ++chatRefusals_;
  metrics::server().roomRefusals(metrics::RoomRefusal::Chat).add();
  writeRoomsFile();
  if (verdict == ChatAllowance::Verdict::TooLarge) {
    send(s, failure("chat", Result::BadRequest,
                    "chat larger than " + std::to_string(options_.chat.maxBytes) + " bytes"));
  } else {
    send(s,
         failure("chat", s->protocol >= 2 ? Result::Refused : Result::BadRequest,
                 "too many chats: at most " + std::to_string(std::lround(options_.chat.perSecond)) +
                     " a second, " + std::to_string(std::lround(options_.chat.bytesPerSecond)) +
                     " bytes a second"));
  }
  // limitRefusals is shared with mayMakeRoom(), so the number logged counts refused chats and
  // refused rooms of the session together.
  if (sparse(s->limitRefusals))
    log("refused a chat of " + s->user() + ": " +
            (verdict == ChatAllowance::Verdict::TooLarge ? "too large" : "too fast") +
            " (refusal " + std::to_string(s->limitRefusals.load()) + " of this session)",
        ServerLogLevel::Debug);
  return false;
}

// Checks the size of the properties, and for rooms made without joining them (unjoined) also how
// many of the user's rooms still wait for a first member. The count is kept per user, not per
// session, so opening a new session does not reset it. A negative limit turns it off. On false the
// refusal has been sent.
bool RoomCore::mayMakeRoom(const std::shared_ptr<Session>& s, const std::string& op,
                           const Properties& properties, bool unjoined) {
  std::string why;
  if (propertyBytes(properties) > options_.maxPropertyBytes) {
    why = "properties larger than " + std::to_string(options_.maxPropertyBytes) + " bytes";
  } else if (unjoined && options_.unjoinedRoomsPerUser >= 0) {
    std::lock_guard lock(unjoinedMu_);
    auto& mine = unjoined_[s->user()];
    // The list is tidied here, when the user asks for another room, and not when a room is joined.
    // With a limit of 2 and rooms 5 and 6 listed, a join to 5 leaves one entry and the new room is
    // allowed.
    std::erase_if(mine, [this](std::uint32_t id) { return !directory_.unjoined(id); });
    if (static_cast<int>(mine.size()) >= options_.unjoinedRoomsPerUser)
      why = "already " + std::to_string(mine.size()) + " rooms made that nobody joined";
    else if (mine.empty())
      unjoined_.erase(s->user());
  }
  if (why.empty()) return true;
  ++roomRefusals_;
  metrics::server().roomRefusals(metrics::RoomRefusal::Room).add();
  writeRoomsFile();
  if (sparse(s->limitRefusals))
    log("refused " + op + " of " + s->user() + ": " + why + " (refusal " +
            std::to_string(s->limitRefusals.load()) + " of this session)",
        ServerLogLevel::Debug);
  send(s, failure(op, s->protocol >= 2 ? Result::Refused : Result::BadRequest, why));
  return false;
}

// Answers a room id that leads nowhere and counts it as a miss. Up to the limit the client hears
// "no such room"; the miss that goes over it starts the pause that mayName() then enforces.
void RoomCore::unknownRoom(const std::shared_ptr<Session>& s, const std::string& op) {
  ++unknownRooms_;
  writeRoomsFile();
  const bool limited = options_.unknownRoomsPerMinute > 0;
  // With the limit off, miss() is not called at all and the session keeps no count.
  if (!limited || !s->guesses.miss(GuessGuard::Clock::now(), options_.unknownRoomsPerMinute,
                                   options_.unknownRoomPause))
    return answer(s, op, {Result::BadRequest, "no such room", 0, true});
  ++guessRefusals_;
  metrics::server().roomRefusals(metrics::RoomRefusal::Guess).add();
  const auto pause = std::to_string(options_.unknownRoomPause.count());
  log("session " + std::to_string(s->id()) + " of " + s->user() + " refused rooms by id for " +
      pause + " s: it named more than " + std::to_string(options_.unknownRoomsPerMinute) +
      " rooms that do not exist within a minute");
  send(s, failure(op, s->protocol >= 2 ? Result::Refused : Result::BadRequest,
                  "refused for " + pause + " s: too many rooms named that do not exist"));
}

// Gets a seat from the matchmaker, then joins the room with it. The answer may come later and on
// the matchmaker's terms, so the callback holds the connection, the session and its own copy of
// the request for another try. A seat that comes with a successful offer must be released here,
// unless a pass takes it over.
void RoomCore::seat(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s,
                    std::string op, SeatRequest request, int attempt) {
  // Handed to the matchmaker so that it can have a room made here. The new room's thread is chosen
  // with the asking connection's loop as the fallback.
  RoomMaker make = [this, creator = c->executor()](const SeatRequest& r) -> MadeRoom {
    auto out =
        directory_.create(r.name, r.owner, r.maxUsers, r.properties, roomThread(creator), false);
    // Room id 0 tells the matchmaker that no room was made; the reason goes with it.
    return {out.result == Result::Success ? out.roomId : 0, out.reason};
  };
  // The connection holds the core, so the answer may come later from elsewhere.
  matchmaker_->findOrReserve(
      request, std::move(make),
      [this, c, s, op = std::move(op), request, attempt](SeatOffer offer) mutable {
        if (offer.result != Result::Success) return answer(s, op, {offer.result, offer.reason, 0});
        if (!offer.elsewhere.empty()) {
          // The table lives on another node of the cluster: a version 3
          // session goes there with a pass that keeps its seat.
          if (s->protocol >= 3)
            return matchmaker_->passFor(
                s->user(), offer.seat.roomId, offer.seat, [this, c, s, op, offer](SeatPass p) {
                  (void)c;  // holds the core for the answer
                  // The seat is not released on this path: the pass keeps it for the user's
                  // arrival at the other node.
                  if (p.kind == SeatPass::Kind::Pass)
                    return redirect(s, op, offer.seat.roomId, offer.created, p);
                  // No pass, so nobody will use the seat: it is given back before the refusal.
                  matchmaker_->release(offer.seat);
                  answer(
                      s, op,
                      {Result::BadRequest, "the table is on another node: " + offer.elsewhere, 0});
                });
          // Sessions below version 3 know no redirect. Their seat is freed at once, or it would
          // block a place that nobody can take.
          matchmaker_->release(offer.seat);
          return answer(
              s, op, {Result::BadRequest, "the table is on another node: " + offer.elsewhere, 0});
        }
        auto out = directory_.join(s, offer.seat.roomId, offer.seat);
        matchmaker_->release(offer.seat);  // consumed by a join; freed otherwise
        // attempt counts from 0, so with kSeatAttempts = 3 the tries are 0, 1 and 2, and a failure
        // of the last is answered to the client. A session that ended meanwhile is not tried
        // again.
        if (out.result != Result::Success) {
          // The seat went to a join by id, or the room closed: decide again.
          if (attempt + 1 < kSeatAttempts && s->state() != Session::State::Ended)
            return seat(c, s, std::move(op), std::move(request), attempt + 1);
          return answer(s, op, out);
        }
        Json j = reply(op, Result::Success);
        j["roomId"] = std::to_string(out.roomId);
        if (op == "joinOrCreate") j["created"] = offer.created;
        send(s, j);
        // The reply is sent first, then the connection is asked to move to the room's thread.
        follow(c, s);
        if (offer.created)
          log("room " + std::to_string(out.roomId) + " made for " + s->user() + " by " + op);
      });
}

// Tells the client where its room is and gives it the pass to present there. The session here
// stays open. The log line names the address and the room but leaves out the pass, which is what
// claims the seat.
void RoomCore::redirect(const std::shared_ptr<Session>& s, const std::string& op,
                        std::uint32_t roomId, bool created, const SeatPass& p) {
  Json j = reply(op, Result::Redirect);
  j["roomId"] = std::to_string(roomId);
  j["address"] = p.address;
  j["pass"] = p.pass;
  j["passLife"] = p.life.count();
  if (op == "joinOrCreate") j["created"] = created;
  send(s, j);
  log("sent " + s->user() + " to " + p.address + " for room " + std::to_string(roomId) + " (" + op +
      ")");
}

// A room by id that is not here may be on another node: a redirect with a
// seat kept there, else the room does not exist.
void RoomCore::joinElsewhere(const std::shared_ptr<RoomConnection>& c,
                             const std::shared_ptr<Session>& s, const std::string& op,
                             std::uint32_t roomId) {
  // The connection holds the core, so the answer may come later from elsewhere.
  matchmaker_->passFor(s->user(), roomId, {roomId, 0}, [this, c, s, op, roomId](SeatPass p) {
    (void)c;  // holds the core for the answer
    // created is false because a join by id makes no room.
    if (p.kind == SeatPass::Kind::Pass) return redirect(s, op, roomId, false, p);
    if (p.kind == SeatPass::Kind::Full)
      return answer(s, op, {Result::BadRequest, "the room is full", 0});
    // The miss is counted only after the other nodes were asked, so naming a room that lives
    // elsewhere does not bring the session closer to a pause.
    unknownRoom(s, op);
  });
}

// The join a redirect sent here: the seat the pass kept, for its user alone.
void RoomCore::joinWithPass(const std::shared_ptr<RoomConnection>& c,
                            const std::shared_ptr<Session>& s, const std::string& op,
                            std::uint32_t roomId, const std::string& pass) {
  // The user's name goes along with the pass, so that a pass made out to one user does not seat
  // another.
  matchmaker_->redeem(
      s->user(), roomId, pass, [this, c, s, op, roomId](std::optional<Reservation> seat) {
        (void)c;  // holds the core for the answer
        if (!seat) {
          // Logged at Warn, unlike the ordinary refusals in answer(): a pass that does not hold is
          // not part of normal matchmaking.
          log("refused " + op + " of " + s->user() + " to room " + std::to_string(roomId) +
                  ": the pass is not valid",
              ServerLogLevel::Warn);
          return answer(s, op, {Result::BadRequest, "the seat reservation is not valid", 0});
        }
        auto out = directory_.join(s, roomId, *seat);
        matchmaker_->release(*seat);  // consumed by a join; freed otherwise
        answer(s, op, out);
      });
}

// Runs one frame of an open session. Each case sends its own reply, directly or through a helper,
// except a successful chat, which has none. Cases that may answer later pass the connection on to
// keep the core alive.
void RoomCore::operation(const std::shared_ptr<RoomConnection>& c,
                         const std::shared_ptr<Session>& s, const ClientFrame& f) {
  metrics::server().messagesReceived().add();
  const std::string& op = f.opName;
  // A frame that failed to parse is answered before the switch, so the cases can rely on its
  // fields.
  if (!f.invalid.empty()) {
    log("refused " + op + " of " + s->user() + ": " + f.invalid, ServerLogLevel::Debug);
    return send(s, failure(op, Result::BadRequest, f.invalid));
  }
  switch (f.op) {
    case Op::JoinWithProperties: {
      SeatRequest r;
      r.user = s->user();
      r.currentRoom = directory_.roomOf(s);
      // Here the room's properties need to include the ones asked for; JoinOrCreate below asks for
      // equal ones. This operation also makes no room when none matches.
      r.match = SeatRequest::Match::Includes;
      r.properties = f.properties;
      r.mayCreate = false;
      return seat(c, s, op, std::move(r), 0);
    }
    case Op::JoinOrCreate: {
      // Version 1 sessions know no such operation.
      if (s->protocol < 2) return answer(s, op, {Result::BadRequest, "unknown operation", 0});
      SeatRequest r;
      r.user = s->user();
      r.currentRoom = directory_.roomOf(s);
      r.match = SeatRequest::Match::Equal;
      r.owner = f.owner;
      r.maxUsers = f.maxUsers;
      r.name = f.name;
      r.properties = f.properties;
      // Checked before it is known whether a room must be made, since the matchmaker may decide on
      // a new one. The unjoined count does not apply: the asker is seated in the room that is
      // made.
      if (!mayMakeRoom(s, op, r.properties, false)) return;
      return seat(c, s, op, std::move(r), 0);
    }
    case Op::CreateRoom: {
      if (!mayMakeRoom(s, op, f.properties, true)) return;
      auto out =
          directory_.create(f.name, f.owner, f.maxUsers, f.properties, roomThread(c->executor()));
      // The room is listed as unjoined once it exists; mayMakeRoom() drops it again after somebody
      // has joined it or it is gone.
      if (out.result == Result::Success) {
        std::lock_guard lock(unjoinedMu_);
        unjoined_[s->user()].push_back(out.roomId);
      }
      return answer(s, op, out);
    }
    case Op::JoinRoom: {
      if (!mayName(s, op)) return;
      // A join with a pass came from a redirect and claims a kept seat, so it does not go through
      // the plain join below.
      if (!f.pass.empty()) return joinWithPass(c, s, op, f.roomId, f.pass);
      auto out = directory_.join(s, f.roomId);
      // Sessions from version 3 on can be redirected, so for them the other nodes are asked before
      // the room counts as unknown.
      if (out.unknown && s->protocol >= 3) return joinElsewhere(c, s, op, f.roomId);
      if (out.unknown) return unknownRoom(s, op);
      answer(s, op, out);
      if (out.result == Result::Success) follow(c, s);
      return;
    }
    case Op::SubscribeRoom: {
      if (!mayName(s, op)) return;
      auto out = directory_.subscribe(s, f.roomId);
      if (out.unknown) return unknownRoom(s, op);
      answer(s, op, out);
      // Delivery starts after the reply is queued, so the client sees its subscription confirmed
      // before the room's messages.
      if (out.result == Result::Success) directory_.startDelivery(s, f.roomId);
      return;
    }
    case Op::LiveRoomInfo: {
      if (!mayName(s, op)) return;
      auto info = directory_.liveInfo(f.roomId);
      if (!info) return unknownRoom(s, op);
      Json j = reply(op, Result::Success);
      j["room"] = std::move(*info);
      return send(s, j);
    }
    case Op::Chat:
      // Success has no reply: chat is the busiest operation and its sender
      // needs no word back. What one member may send is checked here, before
      // any logic: so no logic can let one member fill the others' queues.
      if (!mayChat(s, f.message)) return;
      if (!directory_.chat(s, f.message)) answer(s, op, {Result::BadRequest, "not in a room", 0});
      return;
    case Op::Disconnect:
      // Sent as a control frame because end() closes the connection, and close() still lets queued
      // control frames out.
      c->sendControl(text(reply(op, Result::Success)));
      return end(s, "disconnected by the client");
    case Op::Connect:
    case Op::Recover:
      return answer(s, op, {Result::BadRequest, "the session is already open", 0});
    case Op::Ack:
    case Op::Unknown:
      return answer(s, op, {Result::BadRequest, "unknown operation", 0});
  }
}

// Called when a connection is gone. A session with a recovery time is paused and given a deadline;
// one without ends now.
void RoomCore::lost(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s,
                    const std::string& reason) {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mu_);
    // A connection reports its loss even when the session has ended or was taken over by a newer
    // connection. Neither case may pause the session, so both the state and the connection must
    // match.
    if (s->state() != Session::State::Live || s->connection() != c) return;
    if (s->recovery().count() > 0) {
      s->setState(Session::State::Paused);
      s->setConnection(nullptr);
      // The number identifies this pause. If the pause is numbered 4 and the session is recovered,
      // the generation becomes 5, and an expiry handler still holding 4 does nothing.
      generation = ++s->generation;
    }
  }
  // The session is still Live here, as end() needs: it returns early for one that is already
  // Ended.
  if (s->recovery().count() == 0) return end(s, "connection lost: " + reason);
  log("session " + std::to_string(s->id()) + " of " + s->user() + " paused: " + reason);
  asio::post(s->expiry().get_executor(), [this, s, generation] {
    s->expiry().expires_after(s->recovery());
    s->expiry().async_wait([this, s, generation](boost::system::error_code ec) {
      if (ec) return;
      {
        std::lock_guard lock(mu_);
        // Reached when the wait ran out. The session may have been recovered just before, or even
        // recovered and paused again, which the state alone would not show; the generation does.
        if (s->state() != Session::State::Paused || s->generation != generation) return;
      }
      end(s, "not recovered within " + std::to_string(s->recovery().count()) + " s");
    });
  });
  directory_.paused(s);
}

// Ends a session for good, from whichever side comes first. The state change under mu_ lets one
// caller through and later ones return, so presence, directory and connection are told once.
void RoomCore::end(const std::shared_ptr<Session>& s, const std::string& reason) {
  std::shared_ptr<RoomConnection> c;
  {
    std::lock_guard lock(mu_);
    if (s->state() == Session::State::Ended) return;
    // Taken before it is cleared, to be closed below. It is null for a paused session.
    c = s->connection();
    s->setState(Session::State::Ended);
    s->setConnection(nullptr);
    // Outdates an expiry handler that is already queued, which the cancel below would come too
    // late for.
    ++s->generation;
    if (auto it = byId_.find(s->id()); it != byId_.end() && it->second == s) byId_.erase(it);
  }
  presence_->offline(s->user(), s->id());
  asio::post(s->expiry().get_executor(), [s] { s->expiry().cancel(); });
  directory_.leave(s);
  // By now the session is Ended and has no connection, so the loss this close brings about is
  // ignored by lost().
  if (c) c->close(ws::close_code::normal, reason);
  log("session " + std::to_string(s->id()) + " of " + s->user() + " ended: " + reason);
}

// Shutdown of the sessions and rooms. Sessions are ended in bulk, without the per-session
// directory leave, close and log line of end(); closeAll() deals with the rooms at once.
void RoomCore::endAll() {
  // Taken back first, so that no replacement reported by another node calls into the core while it
  // is being emptied.
  presence_->onReplaced(nullptr);
  std::vector<std::shared_ptr<Session>> all;
  {
    std::lock_guard lock(mu_);
    // Copied out so that presence is called without mu_ held, and so that the sessions stay alive
    // after the table is cleared.
    for (auto& [id, s] : byId_) all.push_back(s);
    byId_.clear();
  }
  for (auto& s : all) {
    s->setState(Session::State::Ended);
    s->setConnection(nullptr);
    presence_->offline(s->user(), s->id());
  }
  directory_.closeAll();
}

// A crowd is refused thousands of times a second: one line at most every
// 10 s, with the counts since the last one.
void RoomCore::crowdedOpening(const std::string& peer, bool evicted) {
  metrics::server()
      .roomRefusals(evicted ? metrics::RoomRefusal::Evicted : metrics::RoomRefusal::Opening)
      .add();
  // Gives the refused and evicted counts when a line is due and zeros otherwise. Counts of 12 and
  // 1 read "refused 12 connections, closed 1 connection waiting longest..."; the metric above
  // counts each one regardless.
  const auto [refused, closed] = crowdedOpenings_.count(evicted ? 1 : 0);
  auto connections = [](std::uint64_t n) {
    return std::to_string(n) + " connection" + (n > 1 ? "s" : "");
  };
  if (refused || closed)
    log((refused ? "refused " + connections(refused) : std::string()) +
            (refused && closed ? ", " : "") +
            (closed ? "closed " + connections(closed) + " waiting longest to let newer ones in"
                    : std::string()) +
            " (the last from " + peer + "): too many connections without a session",
        ServerLogLevel::Warn);
  writeRoomsFile();
}

// Each failure goes into the metric, while the log gets a line with a count when one is due,
// naming the last peer and its error.
void RoomCore::refusedTls(const std::string& peer, const std::string& why) {
  metrics::server().roomRefusals(metrics::RoomRefusal::Tls).add();
  if (const auto failed = tlsFailures_.count()[0])
    log(std::to_string(failed) + " TLS handshake" + (failed > 1 ? "s" : "") +
            " failed (the last from " + peer + ": " + why + ")",
        ServerLogLevel::Warn);
}

void RoomCore::closedWithoutSession(const std::string& peer, const std::string& why) {
  if (const auto closed = sessionlessCloses_.count()[0])
    log(std::to_string(closed) + " connection" + (closed > 1 ? "s" : "") +
        " closed before a session (the last from " + peer + ": " + why + ")");
}

// The operators' list of this process's own rooms, rewritten at most every
// roomsFileEvery while rooms change: the first change after a quiet spell at
// once, later ones together. A node of a cluster lists its own rooms too,
// from memory: the cluster's whole list is read on demand (admin rooms
// --presence), never by every node on every change.
void RoomCore::writeRoomsFile() {
  if (options_.roomsFile.empty()) return;
  std::chrono::steady_clock::duration wait{};
  {
    std::lock_guard lock(fileMu_);
    fileDirty_ = true;
    if (fileWriting_) return;
    fileWriting_ = true;
    // With roomsFileEvery at 5 s, a write 2 s ago gives a wait of 3 s, and one 8 s ago gives -3,
    // raised to zero, so the file is written at once.
    wait = std::max(std::chrono::steady_clock::duration::zero(),
                    fileWritten_ + options_.roomsFileEvery - std::chrono::steady_clock::now());
  }
  auto timer = std::make_shared<asio::steady_timer>(io_, wait);
  // The handler holds the timer: as a local it would be destroyed on return, which cancels the
  // wait.
  timer->async_wait([this, timer](boost::system::error_code ec) {
    if (ec) return;
    {
      std::lock_guard lock(fileMu_);
      // Cleared before the rooms are gathered. A change that comes while the list is built sets it
      // again and gets a write of its own, even if this list missed it.
      fileDirty_ = false;
      fileWritten_ = std::chrono::steady_clock::now();
    }
    presence_->ownRooms([this](std::vector<RoomListing> rooms) {
      Json j;
      j["server"] = options_.name;
      j["port"] = port_.load();
      j["pid"] = ::getpid();  // a list whose writer was killed is left out by admin
      j["rooms"] = Json::array();
      for (const auto& r : rooms) {
        Json room;
        room["id"] = std::to_string(r.id);
        room["name"] = r.name;
        room["owner"] = r.owner;
        room["maxUsers"] = r.maxUsers;
        room["properties"] = Json::object();
        for (const auto& [k, v] : r.properties) room["properties"][k] = v;
        room["users"] = r.users;
        j["rooms"].push_back(std::move(room));
      }
      const auto counted = stats();
      // sessions() locks mu_, so this callback must not run with mu_ held.
      j["stats"] = {{"sessions", sessions()},
                    {"unknownRooms", counted.unknownRooms},
                    {"guessRefusals", counted.guessRefusals},
                    {"openingRefusals", counted.openingRefusals},
                    {"openingEvictions", counted.openingEvictions},
                    {"chatRefusals", counted.chatRefusals},
                    {"roomRefusals", counted.roomRefusals},
                    {"movedToRoom", counted.movedToRoom}};
      std::string body = text(j) + "\n";
      // Nodes of a cluster may share the data folder: each writes its own
      // temporary file, so two writes never mix in one.
      auto tmp = options_.roomsFile.string() + "." + std::to_string(::getpid()) + ".tmp";
      int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      bool ok =
          fd >= 0 && ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
      if (fd >= 0) ::close(fd);
      // The rename swaps the whole file in one step: a reader sees the old list or the new one,
      // not a half-written one.
      if (ok) ok = ::rename(tmp.c_str(), options_.roomsFile.c_str()) == 0;
      if (!ok) log("cannot write " + options_.roomsFile.string(), ServerLogLevel::Warn);
      bool again = false;
      {
        std::lock_guard lock(fileMu_);
        fileWriting_ = false;
        again = fileDirty_;
      }
      // Called after fileMu_ is released, since writeRoomsFile() locks it again. fileWritten_ was
      // just set, so the next write waits out the rest of the interval.
      if (again) writeRoomsFile();
    });
  });
}

}  // namespace zv::server::room
