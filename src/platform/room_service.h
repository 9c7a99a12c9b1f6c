#pragma once
// Room service client: a real-time multiplayer room service. The client
// connects under a user name, finds, creates or joins rooms by properties,
// subscribes to them and exchanges chat messages with the room's server logic.
// Callbacks are delivered on the main loop through the platform's hand-off
// queue, never from a network thread.
//
// Listening is scoped: listen() returns the handle that keeps the listener
// registered; releasing it (a component keeps it with own()) removes the
// listener, so a destroyed listener is never called.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/async_handle.h"
#include "wire/room/room_codes.h"

namespace zv {

// Result codes of the room service: those of the room protocol's replies,
// and one of the client's own.
namespace RoomResult {
using namespace wire::room::Result;
// Never on the wire: the connection dropped and may still be recovered.
inline constexpr int LostRecoverable = 9;
}  // namespace RoomResult

using RoomProperties = std::map<std::string, std::string>;

struct LiveRoomInfo {
  std::string roomId;
  std::string name;
  std::string owner;
  int maxUsers = 0;
  RoomProperties properties;
  std::vector<std::string> joinedUsers;
};

// A join answered by another node of the room's cluster (room protocol
// version 3): join roomId there, with the pass that keeps the seat for a
// few seconds. The room link follows it (platform/room_link.h).
struct RoomRedirect {
  std::string op;  // "joinOrCreate", "joinRoom" or "joinRoomWithProperties"
  std::string roomId;
  std::string host;
  int port = 0;
  std::string pass;
  bool created = false;  // joinOrCreate: the room was made for this request
};

// Listener groups: connection, chat, lobby, notification, room, update, zone.
// Every callback has an empty default, so a listener overrides only those it acts on.
class RoomListener {
 public:
  virtual ~RoomListener() = default;
  // connection
  virtual void onConnectDone(int result) { (void)result; }
  virtual void onDisconnectDone(int result) { (void)result; }
  // zone
  virtual void onCreateRoomDone(int result, const std::string& roomId) {
    (void)result, (void)roomId;
  }
  // room
  virtual void onJoinRoomDone(int result, const std::string& roomId) { (void)result, (void)roomId; }
  // created: the server made the room for this request.
  virtual void onJoinOrCreateDone(int result, const std::string& roomId, bool created) {
    (void)result, (void)roomId, (void)created;
  }
  virtual void onSubscribeRoomDone(int result, const std::string& roomId) {
    (void)result, (void)roomId;
  }
  virtual void onLiveRoomInfo(int result, const LiveRoomInfo& info) { (void)result, (void)info; }
  // In place of the join's answer when the room is on another node.
  virtual void onRoomRedirect(const RoomRedirect& to) { (void)to; }
  // notification
  virtual void onChatReceived(const std::string& sender, const std::string& message) {
    (void)sender, (void)message;
  }
  virtual void onUserPaused(const std::string& user) { (void)user; }
  virtual void onUserResumed(const std::string& user) { (void)user; }
  virtual void onUserJoinedRoom(const std::string& roomId, const std::string& user) {
    (void)roomId, (void)user;
  }
  virtual void onUserLeftRoom(const std::string& roomId, const std::string& user) {
    (void)roomId, (void)user;
  }
  // update
  virtual void onUpdatePeersReceived(const std::string& data) { (void)data; }
};

class RoomService {
 public:
  RoomService() = default;
  virtual ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  // Registers l until the handle is released. A listener registered twice is
  // still called once per callback.
  AsyncHandle listen(RoomListener& l);
  std::size_t listenerCount() const;

  virtual void initialize(const std::string& appKey, const std::string& host, int port) = 0;
  virtual bool initialized() const = 0;
  virtual void setRecoveryAllowance(int seconds) = 0;
  virtual void connect(const std::string& userName, const std::string& authData) = 0;
  virtual void recoverConnection() = 0;
  virtual void recoverConnectionWithSession(std::int64_t sessionId, const std::string& user) = 0;
  virtual void joinRoomWithProperties(const RoomProperties& props) = 0;
  virtual void createRoom(const std::string& name, const std::string& owner, int maxUsers,
                          const RoomProperties& props) = 0;
  // Matchmaking on the server, in one decision: joins the oldest open room
  // of owner and maxUsers with exactly these properties and a free seat, or
  // makes one (named name) and joins it. One onJoinOrCreateDone.
  virtual void joinOrCreateRoom(const std::string& name, const std::string& owner, int maxUsers,
                                const RoomProperties& props) = 0;
  virtual void joinRoom(const std::string& roomId) = 0;
  // joinRoom on the node a redirect named, with its pass.
  virtual void joinRoomWithPass(const std::string& roomId, const std::string& pass) {
    (void)pass;
    joinRoom(roomId);
  }
  virtual void subscribeRoom(const std::string& roomId) = 0;
  virtual void getLiveRoomInfo(const std::string& roomId) = 0;
  virtual void sendChat(const std::string& message) = 0;
  virtual void disconnect() = 0;
  virtual std::int64_t sessionId() const = 0;

 protected:
  // Main loop: calls fn on every distinct listener registered now, skipping
  // any that a previous call removed.
  void notify(const std::function<void(RoomListener&)>& fn);
  // Alive while the service exists; work queued for the main loop holds a weak copy.
  std::weak_ptr<void> anchor() const { return anchor_; }

 private:
  struct Entry {
    std::uint64_t id;
    RoomListener* listener;
  };
  std::uint64_t nextId_ = 1;
  std::vector<Entry> listeners_;  // main loop only
  std::shared_ptr<int> anchor_ = std::make_shared<int>(0);
};

}  // namespace zv
