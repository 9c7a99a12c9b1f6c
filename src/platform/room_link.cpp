/*
 * Runs one screen's connection as a small state machine over the shared room service. Registration
 * comes first, through open() or attach(); the service's answers then arrive in the callbacks, and
 * the connection callbacks move state_ before the screen's listener hears of them. That state
 * decides whether send() passes a message on or holds it in queue_, which replay() empties after a
 * Recovered result. While redirect_ is set, connect and join answers are read as steps of a move
 * to another node, until redirected() answers the join.
 */
#include "platform/room_link.h"

#include <utility>

#include "platform/engine.h"
#include "platform/log.h"

namespace zv {

std::string_view linkStateName(LinkState s) {
  switch (s) {
    case LinkState::Idle:
      return "idle";
    case LinkState::Connecting:
      return "connecting";
    case LinkState::Connected:
      return "connected";
    case LinkState::Recovering:
      return "recovering";
    case LinkState::Failed:
      return "failed";
    case LinkState::Closed:
      return "closed";
  }
  return "?";
}

RoomLink::RoomLink(Component& owner, RoomLinkListener& events, RoomLinkOptions options)
    : owner_(owner), events_(events), options_(options) {}

// Looked up through the owner on each call, so constructing the link needs no engine yet.
RoomService& RoomLink::room() const {
  return owner_.engine().room();
}

void RoomLink::attach() {
  if (listening_) return;
  // The owner keeps the handle, so the registration lasts beyond close() and a later open() must
  // not register again.
  owner_.own(room().listen(*this));
  listening_ = true;
}

void RoomLink::open(const RoomAddress& where, const std::string& user, const std::string& auth) {
  RoomService& r = room();
  // Timers and messages left from an earlier connection must not act on the new one.
  stopTimers();
  queue_.clear();
  r.initialize(where.appKey, where.host, where.port);
  r.setRecoveryAllowance(options_.recoverySeconds);
  attach();
  opened_ = true;
  // Kept because a redirect connects again, to another host, with the same key, user and
  // authentication.
  appKey_ = where.appKey;
  user_ = user;
  auth_ = auth;
  redirect_.reset();
  redirects_ = 0;
  setState(LinkState::Connecting);
  r.connect(user, auth);
}

void RoomLink::close() {
  if (!listening_ || state_ == LinkState::Closed) return;
  stopTimers();
  queue_.clear();
  opened_ = false;
  redirect_.reset();
  redirects_ = 0;
  // Closed is set before disconnecting, so a connect answer still on its way is ignored by
  // onConnectDone, and onDisconnectDone finds the state unchanged and reports no second change.
  setState(LinkState::Closed);
  room().disconnect();
}

void RoomLink::send(const std::string& text) {
  if (text.empty()) return;
  if (state_ == LinkState::Recovering) {
    // A full queue keeps its oldest messages and refuses the new one: with maxQueued 64, the 65th
    // is dropped.
    if (queue_.size() >= options_.maxQueued) {
      owner_.log().warn(owner_.typeName(), "recovering: queue full, message dropped");
      return;
    }
    queue_.push_back(text);
    return;
  }
  // Without a session the service drops it; nothing is retried.
  owner_.guarded("sendChat", [&] { room().sendChat(text); });
}

void RoomLink::subscribe(const std::string& roomId) {
  room().subscribeRoom(roomId);
}

void RoomLink::recover() {
  owner_.guarded("recoverConnection", [&] { room().recoverConnection(); });
}

void RoomLink::recover(std::int64_t sessionId, const std::string& user) {
  owner_.guarded("recoverConnection",
                 [&] { room().recoverConnectionWithSession(sessionId, user); });
}

std::int64_t RoomLink::session() const {
  return room().sessionId();
}

// Reports real changes only. The new state is stored before the handler runs, so a handler that
// asks for state() or calls back into the link sees the new value.
void RoomLink::setState(LinkState s) {
  if (s == state_) return;
  state_ = s;
  owner_.guarded("onLinkState", [&] { events_.onLinkState(s); });
}

// An id of 0 means that no timer is running, so this can be called in any state and repeatedly.
void RoomLink::stopTimers() {
  if (allowance_) owner_.stopRoutine(allowance_);
  if (retry_) owner_.stopRoutine(retry_);
  allowance_ = retry_ = 0;
}

void RoomLink::startRecovery() {
  // Read before setState(), which would make it true every time. A further loss while recovering
  // asks the service again but starts no second pair of timers.
  const bool already = state_ == LinkState::Recovering;
  setState(LinkState::Recovering);
  recover();
  if (already) return;  // the allowance runs from the first loss
  if (options_.recoverySeconds > 0)
    allowance_ = owner_.invoke(
        [this] {
          // This one-shot timer is already firing, so its id is cleared first; stopTimers() below
          // then stops just the retry timer.
          allowance_ = 0;
          if (state_ != LinkState::Recovering) return;
          owner_.log().warn(owner_.typeName(), "connection not recovered within " +
                                                   std::to_string(options_.recoverySeconds) +
                                                   " s; " + std::to_string(queue_.size()) +
                                                   " queued messages dropped");
          stopTimers();
          queue_.clear();
          setState(LinkState::Failed);
        },
        options_.recoverySeconds);
  // The first request has already gone out above, so the timer waits a full interval: with
  // retrySeconds 5, requests go out at about 0, 5 and 10 seconds.
  if (options_.retrySeconds > 0)
    retry_ = owner_.invokeRepeating(
        [this] {
          if (state_ == LinkState::Recovering) recover();
        },
        options_.retrySeconds, options_.retrySeconds);
}

void RoomLink::replay() {
  // The messages are moved out before sending, so handlers that run meanwhile cannot change the
  // sequence being walked; the clear() is there because a moved-from deque has no guaranteed
  // content.
  auto waiting = std::move(queue_);
  queue_.clear();
  for (const std::string& text : waiting) {
    if (state_ != LinkState::Connected) return;  // a handler ended it meanwhile
    owner_.guarded("sendChat", [&] { room().sendChat(text); });
  }
}

// ---- callbacks ------------------------------------------------------------------------

void RoomLink::onConnectDone(int result) {
  if (state_ == LinkState::Closed) return;  // this link ended the connection
  if (redirect_) {
    // The room's node: the join with the pass follows; the screen hears
    // only how the join ends.
    if (result == RoomResult::Success) {
      owner_.guarded("joinRoom",
                     [&] { room().joinRoomWithPass(redirect_->roomId, redirect_->pass); });
      return;
    }
    // The join is answered first, then the connect result still goes through the switch below, so
    // the link's state follows it as well.
    owner_.log().warn(owner_.typeName(), "the room's node " + redirect_->host + ":" +
                                             std::to_string(redirect_->port) +
                                             " could not be reached");
    redirected(RoomResult::ConnectionError, redirect_->roomId);
  }
  switch (result) {
    case RoomResult::Success:
    case RoomResult::Recovered:
      stopTimers();
      setState(LinkState::Connected);
      break;
    case RoomResult::LostRecoverable:
      startRecovery();
      break;
    // Any other result is final: no recovery is tried, and the queue is given up.
    default:
      stopTimers();
      if (!queue_.empty())
        owner_.log().warn(owner_.typeName(), "connection failed; " + std::to_string(queue_.size()) +
                                                 " queued messages dropped");
      queue_.clear();
      setState(LinkState::Failed);
      break;
  }
  // Passed on after the state change, so a handler can already send on a connected link or open a
  // new connection from a failed one.
  events_.onConnectDone(result);
  // The screen hears of the recovery before the queued messages follow it.
  if (result == RoomResult::Recovered && state_ == LinkState::Connected) replay();
}

void RoomLink::onDisconnectDone(int result) {
  stopTimers();
  queue_.clear();
  // A link that has only attached and heard of no connection stays Idle.
  if (state_ != LinkState::Idle) setState(LinkState::Closed);
  events_.onDisconnectDone(result);
}

void RoomLink::onCreateRoomDone(int result, const std::string& roomId) {
  events_.onCreateRoomDone(result, roomId);
}
void RoomLink::onJoinRoomDone(int result, const std::string& roomId) {
  if (redirect_) return redirected(result, roomId);
  // A direct answer ends the row of redirects, so the next join has the full allowance again.
  redirects_ = 0;
  events_.onJoinRoomDone(result, roomId);
}
void RoomLink::onJoinOrCreateDone(int result, const std::string& roomId, bool created) {
  redirects_ = 0;
  events_.onJoinOrCreateDone(result, roomId, created);
}

void RoomLink::onRoomRedirect(const RoomRedirect& to) {
  // Only the link that opened the connection moves it.
  if (state_ == LinkState::Closed || !opened_) return;
  RoomRedirect next = to;
  if (redirect_) {  // a second hop answers the screen's first join
    next.op = redirect_->op;
    next.created = redirect_->created;
  }
  const std::string where = to.host + ":" + std::to_string(to.port);
  // With maxRedirects 2, the count goes from 0 to 1 to 2 over two followed hops, and a third
  // redirect is refused here.
  if (redirects_ >= options_.maxRedirects) {
    owner_.log().warn(owner_.typeName(), "redirect to " + where + " for room " + to.roomId +
                                             " not followed: too many in a row");
    // Stored although it is not followed, because redirected() reads the original operation from
    // it to choose the callback.
    redirect_ = next;
    return redirected(RoomResult::BadRequest, to.roomId);
  }
  ++redirects_;
  redirect_ = next;
  owner_.log().info(owner_.typeName(), "room " + to.roomId + " is on " + where + ": going there");
  RoomService& r = room();
  r.initialize(appKey_, to.host, to.port);
  r.setRecoveryAllowance(options_.recoverySeconds);
  r.connect(user_, auth_);
}

void RoomLink::redirected(int result, const std::string& roomId) {
  const RoomRedirect to = *redirect_;
  // Cleared before the screen is told, so a join started from its handler is not taken for part of
  // this move.
  redirect_.reset();
  redirects_ = 0;
  const std::string& id = roomId.empty() ? to.roomId : roomId;
  // The answer takes the form of the first request: a joinOrCreate that made its room on the first
  // node still reports created as true after the move, but only if the join succeeded.
  if (to.op == "joinOrCreate")
    events_.onJoinOrCreateDone(result, id, result == RoomResult::Success && to.created);
  else
    events_.onJoinRoomDone(result, id);
}
// From here on the callbacks carry room traffic, which changes neither the link's state nor its
// queue, so they are passed on as they come.
void RoomLink::onSubscribeRoomDone(int result, const std::string& roomId) {
  events_.onSubscribeRoomDone(result, roomId);
}
void RoomLink::onLiveRoomInfo(int result, const LiveRoomInfo& info) {
  events_.onLiveRoomInfo(result, info);
}
void RoomLink::onChatReceived(const std::string& sender, const std::string& message) {
  events_.onChatReceived(sender, message);
}
void RoomLink::onUserPaused(const std::string& user) {
  events_.onUserPaused(user);
}
void RoomLink::onUserResumed(const std::string& user) {
  events_.onUserResumed(user);
}
void RoomLink::onUserJoinedRoom(const std::string& roomId, const std::string& user) {
  events_.onUserJoinedRoom(roomId, user);
}
void RoomLink::onUserLeftRoom(const std::string& roomId, const std::string& user) {
  events_.onUserLeftRoom(roomId, user);
}
void RoomLink::onUpdatePeersReceived(const std::string& data) {
  events_.onUpdatePeersReceived(data);
}

}  // namespace zv
