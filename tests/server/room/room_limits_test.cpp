// What one member may put into a room: a chat's size as the server sends it
// on, the two buckets of a member's allowance, and a send queue that the
// allowed chat of a full room cannot fill within an acknowledgement interval.
#include "server/room/room_limits.h"

#include <gtest/gtest.h>

#include "server/room/room_directory.h"

namespace zv::server::room::testing {
namespace {

using namespace std::chrono_literals;

TEST(RoomLimits, AChatIsMeasuredAsTheServerWritesItOn) {
  struct {
    std::string text;
    std::size_t size;
  } cases[] = {
      {"", 0},
      {"plain", 5},
      {"\"q\"", 5},                 // quotes are escaped
      {"a\\b", 4},                  // so are backslashes
      {"\n\t", 4},                  // short escapes
      {std::string(1, '\x01'), 6},  // \u0001
      {"\xc3\xa9", 2},              // UTF-8 goes as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapedSize(c.text), c.size) << c.text;
    // The measure is what a chat event's body holds for the message.
    const auto body = chatEvent("100000", "", c.text);
    const auto empty = chatEvent("100000", "", "");
    EXPECT_EQ(body->size() - empty->size(), c.size) << c.text;
  }
}

// The chat event is written by hand for ASCII texts: byte for byte what the
// JSON library writes of the same object, for every kind of character.
TEST(RoomLimits, AChatEventIsWhatTheJsonLibraryWritesOfIt) {
  std::string everyAscii;
  for (int c = 0; c < 0x80; ++c) everyAscii += static_cast<char>(c);
  const std::string cases[] = {
      "",
      "hello",
      R"({"TAG":"MESSAGE","T":"123","VALUE":"hello"})",
      "a\\b \"q\" \b\f\n\r\t \x01\x1f \x7f /",
      everyAscii,
      "\xc3\xa9t\xc3\xa9",  // UTF-8: the library's way
      "\xff bad",           // not UTF-8: the library replaces it
  };
  for (const auto& message : cases) {
    for (const std::string sender : {"100042", "n\xc3\xa4me", "q\"uote"}) {
      Json j;
      j["op"] = "chat";
      j["roomId"] = "123456789";
      j["sender"] = sender;
      j["message"] = message;
      EXPECT_EQ(*chatEvent("123456789", sender, message), text(j)) << message << " / " << sender;
    }
  }
}

TEST(RoomLimits, AMemberSpendsItsBurstThenChatsAtItsPaceAndNeverPastEitherBucket) {
  ChatLimits limits;
  ChatAllowance allowance;
  auto t = ChatAllowance::Clock::now();
  using V = ChatAllowance::Verdict;
  EXPECT_EQ(allowance.take(limits.maxBytes + 1, t, limits), V::TooLarge);
  for (int i = 0; i < limits.burst; ++i) EXPECT_EQ(allowance.take(10, t, limits), V::Allowed) << i;
  EXPECT_EQ(allowance.take(10, t, limits), V::TooFast) << "the burst is spent";
  t += 100ms;  // one chat's worth at 10 a second
  EXPECT_EQ(allowance.take(10, t, limits), V::Allowed);
  EXPECT_EQ(allowance.take(10, t, limits), V::TooFast);
  // The bytes bucket: large chats run out before the count does.
  ChatAllowance bytes;
  int large = 0;
  while (bytes.take(limits.maxBytes, t, limits) == V::Allowed) ++large;
  EXPECT_EQ(large, static_cast<int>(limits.bytesBurst / limits.maxBytes));
  t += 10s;  // refilled to the burst, no further
  large = 0;
  while (bytes.take(limits.maxBytes, t, limits) == V::Allowed) ++large;
  EXPECT_EQ(large, static_cast<int>(limits.bytesBurst / limits.maxBytes));
}

TEST(RoomLimits, TheSendQueueHoldsAFullRoomsAllowedChatOverTheInterval) {
  ChatLimits limits;
  const auto q = queueFor(limits, kMaxRoomUsers);
  // Every member at once, for two seconds, at the largest size the bytes allow.
  const double chats = limits.burst + limits.perSecond * 2;
  const double bytes = limits.bytesBurst + limits.bytesPerSecond * 2;
  const auto framed = chatEvent("2147483647", std::string(kMaxUserBytes, 'u'), "");
  const double each = static_cast<double>(framed->size()) + 40;  // and "seq", "received"
  EXPECT_GE(q.frames, static_cast<std::size_t>(kMaxRoomUsers * chats) + 512);
  EXPECT_GE(static_cast<double>(q.bytes), kMaxRoomUsers * (bytes + chats * each));
  // Smaller rooms or stricter limits need less.
  EXPECT_LT(queueFor(limits, 6).bytes, q.bytes);
}

}  // namespace
}  // namespace zv::server::room::testing
