#pragma once
// The room protocol's frames as the server reads them (docs/room-protocol.md):
// decoding what a client sends, with every limit checked, and building what
// the server sends. Pure functions, so the fuzz target and the tests reach
// them without a socket.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "wire/room/room_codes.h"

namespace zv::wire::room {

using Properties = std::map<std::string, std::string>;

enum class Op {
  Connect,
  Recover,
  JoinWithProperties,
  JoinOrCreate,
  CreateRoom,
  JoinRoom,
  SubscribeRoom,
  LiveRoomInfo,
  Chat,
  Disconnect,
  Ack,
  Unknown,  // a well-formed frame naming no operation we know: refused, not fatal
};

// One decoded client frame. Fields an operation does not use stay empty.
struct ClientFrame {
  Op op = Op::Unknown;
  std::string opName;
  std::int64_t seq = 0;       // channel frames; 0 for connect, recover and ack
  std::int64_t received = 0;  // ack and recover
  int version = 0;
  std::string appKey, user, auth;
  std::int64_t session = 0;
  int recovery = 0;
  std::uint32_t roomId = 0;
  std::string name, owner, message;
  int maxUsers = 0;
  Properties properties;
  std::string pass;  // joinRoom: a redirect's seat reservation, if any
  // Set when the frame is readable but its values are not: the operation is
  // answered with result 4 and this reason.
  std::string invalid;
};

struct Decoded {
  ClientFrame frame;
  // Non-empty when the frame cannot be read at all (not JSON, no operation,
  // no sequence number where one is needed): the connection is closed.
  std::string fatal;
};

// Decodes one text frame. Never throws.
Decoded decodeClientFrame(std::string_view text);

// A room id as text: a positive decimal below 2^32 with nothing else; 0 when not.
std::uint32_t parseRoomId(std::string_view text);

using Json = nlohmann::ordered_json;

// A reply to op without its "seq": {"op":op,"result":r, ...extra}.
Json reply(std::string_view op, int result);
Json failure(std::string_view op, int result, std::string_view reason);
// The text of a JSON object for the wire (invalid UTF-8 replaced, never thrown).
std::string text(const Json& j);

}  // namespace zv::wire::room
