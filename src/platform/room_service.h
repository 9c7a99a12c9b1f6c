#pragma once
// Room service client: a real-time multiplayer room service. The client
// connects under a user name, finds, creates or joins rooms by properties,
// subscribes to them and exchanges chat messages with the room's server logic.
// Callbacks are delivered on the main loop, from update(), never from a network
// thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zv {

// Result codes of the room service.
namespace RoomResult {
inline constexpr int Success = 0;
inline constexpr int AuthError = 1;
inline constexpr int BadRequest = 4;
inline constexpr int ConnectionError = 5;
inline constexpr int Recovered = 8;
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
  virtual void onSubscribeRoomDone(int result, const std::string& roomId) {
    (void)result, (void)roomId;
  }
  virtual void onLiveRoomInfo(int result, const LiveRoomInfo& info) { (void)result, (void)info; }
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
  virtual ~RoomService() = default;
  virtual void initialize(const std::string& appKey, const std::string& host, int port) = 0;
  virtual bool initialized() const = 0;
  virtual void setRecoveryAllowance(int seconds) = 0;
  virtual void addListener(RoomListener* l) = 0;  // added once even if added again
  virtual void removeListener(RoomListener* l) = 0;
  virtual void connect(const std::string& userName, const std::string& authData) = 0;
  virtual void recoverConnection() = 0;
  virtual void recoverConnectionWithSession(std::int64_t sessionId, const std::string& user) = 0;
  virtual void joinRoomWithProperties(const RoomProperties& props) = 0;
  virtual void createRoom(const std::string& name, const std::string& owner, int maxUsers,
                          const RoomProperties& props) = 0;
  virtual void joinRoom(const std::string& roomId) = 0;
  virtual void subscribeRoom(const std::string& roomId) = 0;
  virtual void getLiveRoomInfo(const std::string& roomId) = 0;
  virtual void sendChat(const std::string& message) = 0;
  virtual void disconnect() = 0;
  virtual std::int64_t sessionId() const = 0;
  // Delivers queued callbacks to the listeners; the host calls it once per frame.
  virtual void update() = 0;
};

}  // namespace zv
