/*
 * Works out the limits on what room members may send. escapedSize gives the size that
 * ChatAllowance::take charges against a sender's two buckets, and queueFor turns the same
 * ChatLimits into a receiver's queue size, so a change to those limits moves both.
 */
#include "server/room/room_limits.h"

#include <algorithm>
#include <cmath>

namespace zv::server::room {

namespace {
// What a delivered chat carries besides its text: {"seq":N,"received":M,
// "op":"chat","roomId":"2147483647","sender":"<64 bytes>","message":""}.
constexpr std::size_t kChatFraming = 192;
}  // namespace

std::size_t escapedSize(std::string_view text) {
  std::size_t n = 0;
  // Must be unsigned: as a negative char, a UTF-8 byte from 0x80 up would pass the test below 0x20
  // and count 6 instead of 1.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
      n += 2;
    else if (c < 0x20)
      n += 6;  // \u00XX
    else
      n += 1;
  }
  return n;
}

ChatAllowance::Verdict ChatAllowance::take(std::size_t bytes, Clock::time_point now,
                                           const ChatLimits& limits) {
  // Refused before the buckets are touched, so an oversized chat neither costs anything nor starts
  // the refill clock.
  if (bytes > limits.maxBytes) return Verdict::TooLarge;
  std::lock_guard lock(mu_);
  if (!started_) {
    started_ = true;
    chats_ = limits.burst;
    bytes_ = limits.bytesBurst;
  } else {
    const double seconds = std::chrono::duration<double>(now - refilled_).count();
    // With the default limits, 20 small chats pass at once and the next is TooFast; half a second
    // later 5 more are allowed.
    chats_ = std::min(limits.burst, chats_ + seconds * limits.perSecond);
    bytes_ = std::min(limits.bytesBurst, bytes_ + seconds * limits.bytesPerSecond);
  }
  refilled_ = now;
  // Both buckets are tested before either is charged.
  if (chats_ < 1 || bytes_ < static_cast<double>(bytes)) return Verdict::TooFast;
  chats_ -= 1;
  bytes_ -= static_cast<double>(bytes);
  return Verdict::Allowed;
}

SendQueueLimits queueFor(const ChatLimits& chat, int members, std::chrono::milliseconds interval,
                         SendQueueLimits base) {
  const double seconds = std::chrono::duration<double>(interval).count();
  // One sender within the interval: its burst and what refills meanwhile.
  const double chats = std::floor(chat.burst + chat.perSecond * seconds);
  // With the defaults and 2 s, chats is 40; their text is capped by the byte allowance at 32768,
  // and framing adds 7680, giving 40448 per sender. Five members make 712 frames and 267776 bytes.
  const double bytes = std::min(chats * static_cast<double>(chat.maxBytes),
                                chat.bytesBurst + chat.bytesPerSecond * seconds) +
                       chats * kChatFraming;
  // At least one sender is counted; a negative count would become huge as a size_t.
  const auto n = static_cast<std::size_t>(std::max(members, 1));
  return {base.frames + n * static_cast<std::size_t>(chats),
          base.bytes + n * static_cast<std::size_t>(std::ceil(bytes))};
}

// Counts raw bytes, without JSON quotes or escapes: "game" with "ludo" is 8.
std::size_t propertyBytes(const Properties& properties) {
  std::size_t n = 0;
  for (const auto& [k, v] : properties) n += k.size() + v.size();
  return n;
}

}  // namespace zv::server::room
