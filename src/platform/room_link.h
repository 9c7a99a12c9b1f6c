#pragma once
// RoomLink: one game screen's link to its room, over the shared room service.
//
// It opens the session (initialise, recovery allowance, connect), sends the
// screen's chat messages, subscribes and recovers, and keeps the connection
// state that the screen's indicator shows. Every room service callback goes
// on to the screen's listener after the link has acted on it, so a game
// keeps its own matchmaking and message handling.
//
// Recovery: when the service reports the connection lost but recoverable
// (result 9) the link asks it to recover, again every retrySeconds when set,
// until it is recovered (8) or fails, or until the allowance has passed, when
// the link gives up. Messages sent meanwhile are queued (up to maxQueued) and
// sent, in order, once the connection is recovered; a failure drops them.
//
// Redirects: a join answered by another node of the room's cluster names the
// room's node and a pass (RoomRedirect). The link connects there with the
// same user and authentication (the session on the first node ends with
// it: one live session per user) and joins with the pass; the screen hears
// one answer to its join, as if the first node had seated it, and no connect
// of the second node. At most maxRedirects in a row are followed; the next
// one is a failed join. Recovery after that goes to the room's node.
//
// Ownership: the link belongs to a component (its owner, usually a member of
// it). The listener registration and the link's timers are the owner's
// work, so nothing of the link runs once its owner is destroyed.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/room_service.h"

namespace zv {

enum class LinkState {
  Idle,        // no connection asked for by this link or heard of
  Connecting,  // connect sent, no answer yet
  Connected,   // the session is up (result 0 or 8)
  Recovering,  // lost but recoverable; messages are queued
  Failed,      // a connect or recovery failed, or the allowance passed
  Closed,      // this link ended the connection; later answers are ignored
};
std::string_view linkStateName(LinkState s);

// The screen's side of the link: every room callback, and state changes.
class RoomLinkListener : public RoomListener {
 public:
  virtual void onLinkState(LinkState state) { (void)state; }
};

struct RoomLinkOptions {
  int recoverySeconds = 120;  // the recovery allowance, set before each connect
  double retrySeconds = 0;    // asks for recovery again this often; 0: once
  std::size_t maxQueued = 64;
  int maxRedirects = 2;  // followed in a row for one join
};

struct RoomAddress {
  std::string appKey;
  std::string host;
  int port = 0;
};

class RoomLink : private RoomListener {
 public:
  RoomLink(Component& owner, RoomLinkListener& events, RoomLinkOptions options = {});
  RoomLink(const RoomLink&) = delete;
  RoomLink& operator=(const RoomLink&) = delete;

  // Registers with the room service (once) without connecting: for a screen
  // that uses a connection another screen opened.
  void attach();
  // Initialises the service, sets the recovery allowance and connects.
  void open(const RoomAddress& where, const std::string& user, const std::string& auth);
  // Ends the connection this link opened; nothing when none is open.
  void close();

  // Sends one chat message to the room: queued while recovering, dropped when
  // empty. A failing send is logged under the owner's name and dropped.
  void send(const std::string& text);
  void subscribe(const std::string& roomId);
  void recover();
  void recover(std::int64_t sessionId, const std::string& user);
  std::int64_t session() const;

  LinkState state() const { return state_; }
  bool connected() const { return state_ == LinkState::Connected; }
  std::size_t queued() const { return queue_.size(); }
  RoomService& room() const;

 private:
  void setState(LinkState s);
  void startRecovery();
  void stopTimers();
  void replay();
  // The join a redirect was followed for ends with result (the screen hears it).
  void redirected(int result, const std::string& roomId);

  // RoomListener: acted on, then passed to events_.
  void onConnectDone(int result) override;
  void onDisconnectDone(int result) override;
  void onCreateRoomDone(int result, const std::string& roomId) override;
  void onJoinRoomDone(int result, const std::string& roomId) override;
  void onJoinOrCreateDone(int result, const std::string& roomId, bool created) override;
  void onSubscribeRoomDone(int result, const std::string& roomId) override;
  void onLiveRoomInfo(int result, const LiveRoomInfo& info) override;
  void onRoomRedirect(const RoomRedirect& to) override;
  void onChatReceived(const std::string& sender, const std::string& message) override;
  void onUserPaused(const std::string& user) override;
  void onUserResumed(const std::string& user) override;
  void onUserJoinedRoom(const std::string& roomId, const std::string& user) override;
  void onUserLeftRoom(const std::string& roomId, const std::string& user) override;
  void onUpdatePeersReceived(const std::string& data) override;

  Component& owner_;
  RoomLinkListener& events_;
  RoomLinkOptions options_;
  LinkState state_ = LinkState::Idle;
  bool listening_ = false;
  bool opened_ = false;  // open() was called and close() not since
  std::deque<std::string> queue_;
  std::string appKey_, user_, auth_;      // of the last open()
  std::optional<RoomRedirect> redirect_;  // being followed; op and created of the first
  int redirects_ = 0;                     // followed in a row
  RoutineId allowance_ = 0;
  RoutineId retry_ = 0;
};

}  // namespace zv
