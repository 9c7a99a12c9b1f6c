#pragma once
// What one member may put into a room, and what that means for the others'
// send queues: the size and pace of a member's chat (checked at the sender,
// in the room core, before any logic sees it), the send queue sized so that
// the allowed senders of a full room cannot fill a member's queue within one
// acknowledgement interval, and the size of a room's properties.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "server/room/room_wire.h"

namespace zv::server::room {

// A session's send queue: what it keeps until the client acknowledges it.
struct SendQueueLimits {
  std::size_t frames = 512;
  std::size_t bytes = 64 * 1024;
};

struct ChatLimits {
  std::size_t maxBytes = 4096;       // one chat's text, as the server sends it on (escaped)
  double perSecond = 10;             // chats a member may send, on average
  double burst = 20;                 // and at once
  double bytesPerSecond = 8 * 1024;  // chat bytes a member may send, on average
  double bytesBurst = 16 * 1024;     // and at once
};

// The bytes of text as a JSON string's contents, as the server writes it.
std::size_t escapedSize(std::string_view text);

// One member's allowance of chat: two token buckets (chats and bytes).
// Thread-safe (a recovered session may be read on another thread).
class ChatAllowance {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Verdict { Allowed, TooLarge, TooFast };
  // Takes a chat of bytes (escapedSize) from the allowance; nothing is taken
  // from a refused one.
  Verdict take(std::size_t bytes, Clock::time_point now, const ChatLimits& limits);

 private:
  std::mutex mu_;
  bool started_ = false;  // guarded by mu_; both buckets start full
  double chats_ = 0, bytes_ = 0;
  Clock::time_point refilled_{};
};

// The send queue for a session in rooms of up to members: base (for the game
// logic's own messages) plus everything members senders may chat within
// interval, each chat relayed to everyone, framing included. The client
// acknowledges after 32 frames or 1 s, so the interval is 1 s plus the
// round trip and the server's delay: 2 s leaves room for a slow network.
SendQueueLimits queueFor(const ChatLimits& chat, int members,
                         std::chrono::milliseconds interval = std::chrono::milliseconds(2000),
                         SendQueueLimits base = {512, 64 * 1024});

// Bytes of a room's properties (keys and values).
std::size_t propertyBytes(const Properties& properties);

}  // namespace zv::server::room
