#pragma once
// zv::RoomService over the room protocol (docs/room-protocol.md): WebSocket
// on Boost.Beast, one network thread of its own.
//
// Every operation only hands its request to the network thread. Results and
// messages are posted to the main-loop queue and delivered there, during the
// frame, to the listeners registered with listen(); each queued item checks
// that the client still exists, so nothing reaches a destroyed client.
//
// Recovery: everything sent either way is numbered and kept until the other
// side acknowledges it. When the connection drops, listeners get connect-done
// 9 (lost, recoverable) if the session has a recovery allowance; then
// recoverConnection() reconnects, trying again every retryInterval until the
// allowance (counted from the drop) runs out, and answers 8 with the room
// membership back and every message of the meantime delivered, in order, or
// 5 when the session is gone. Chat sent while the connection is down goes out
// after the recovery. A drop the server meant (its close says the session
// ended) gives 5 at once.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/main_loop_queue.h"
#include "platform/room_service.h"

namespace zv::net {

struct RoomClientOptions {
  // For each attempt: TCP connect, WebSocket handshake and the opening reply.
  std::chrono::milliseconds connectTimeout{10000};
  // Pings after half of it without a frame; the connection counts as lost
  // after all of it.
  std::chrono::milliseconds idleTimeout{20000};
  std::chrono::milliseconds retryInterval{1000};  // between recovery attempts
  std::size_t maxFrameBytes = 64 * 1024;          // frames from the server
  std::size_t maxUnacknowledged = 256;            // frames kept for sending again
  std::size_t ackEvery = 32;                      // acknowledge after this many frames
  std::chrono::milliseconds ackDelay{1000};       // or this long after the first
  bool tls = false;    // wss: TLS to every room server, redirects included
  std::string caFile;  // with tls: certificates (PEM) trusted besides the system's
};

class RoomClient : public RoomService {
 public:
  // Callbacks reach the main loop through queue, which must outlive the client.
  explicit RoomClient(MainLoopQueue& queue, RoomClientOptions options = {});
  ~RoomClient() override;  // closes the connection without calling back

  void initialize(const std::string& appKey, const std::string& host, int port) override;
  bool initialized() const override { return initialized_; }
  void setRecoveryAllowance(int seconds) override;
  // authData is the player's session token ("Token").
  void connect(const std::string& userName, const std::string& authData) override;
  void recoverConnection() override;
  void recoverConnectionWithSession(std::int64_t sessionId, const std::string& user) override;
  void joinRoomWithProperties(const RoomProperties& props) override;
  void createRoom(const std::string& name, const std::string& owner, int maxUsers,
                  const RoomProperties& props) override;
  void joinOrCreateRoom(const std::string& name, const std::string& owner, int maxUsers,
                        const RoomProperties& props) override;
  void joinRoom(const std::string& roomId) override;
  void joinRoomWithPass(const std::string& roomId, const std::string& pass) override;
  void subscribeRoom(const std::string& roomId) override;
  void getLiveRoomInfo(const std::string& roomId) override;
  void sendChat(const std::string& message) override;
  void disconnect() override;
  // The session id of the last successful connect (main loop); 0 before.
  std::int64_t sessionId() const override { return sessionId_; }
  // Why the last connect or recovery attempt failed, in words (main loop):
  // the network, TLS or the server's answer; "" after a success.
  const std::string& failure() const { return failure_; }
  // Main loop: every failed attempt's reason also goes to log.
  void setFailureLog(std::function<void(const std::string&)> log) { failureLog_ = std::move(log); }

  struct Net;

 private:
  MainLoopQueue& queue_;
  bool initialized_ = false;                            // main loop
  std::int64_t sessionId_ = 0;                          // main loop
  std::string failure_;                                 // main loop
  std::function<void(const std::string&)> failureLog_;  // main loop
  std::unique_ptr<Net> net_;
};

}  // namespace zv::net
