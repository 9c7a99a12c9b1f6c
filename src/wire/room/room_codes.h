#pragma once
// The room protocol's numbers (docs/room-protocol.md), shared by the client's
// room service and the room server: the protocol versions, the result codes
// of the replies and the limits of a frame's fields. Free of everything else,
// so the engine, the servers and the bots all include it.
#include <cstddef>

namespace zv::wire::room {

// The newest protocol version spoken, and the oldest still accepted: a
// version 1 session has every operation but joinOrCreate; version 3 adds
// redirects to another node of a cluster.
inline constexpr int kProtocolVersion = 3;
inline constexpr int kOldestProtocolVersion = 1;

// The application key of a room server and its clients when none is set.
inline constexpr const char* kDefaultAppKey = "00000000000000000000";

// The "result" of a reply.
namespace Result {
inline constexpr int Success = 0;
inline constexpr int AuthError = 1;
inline constexpr int BadRequest = 4;
inline constexpr int ConnectionError = 5;
// Version 2: the session named too many rooms that do not exist and is
// refused rooms by id for a while (version 1 sessions get BadRequest).
inline constexpr int Refused = 6;
// Version 3: the room is on another node; the reply names it and carries a
// short seat reservation (version 2 sessions get BadRequest).
inline constexpr int Redirect = 7;
inline constexpr int Recovered = 8;
}  // namespace Result

inline constexpr std::size_t kMaxUserBytes = 64;
inline constexpr std::size_t kMaxSecretBytes = 256;  // authentication data, application key
inline constexpr std::size_t kMaxNameBytes = 64;     // room name and owner
inline constexpr std::size_t kMaxProperties = 32;
inline constexpr std::size_t kMaxPropertyKeyBytes = 64;
inline constexpr std::size_t kMaxPropertyValueBytes = 512;
inline constexpr int kMaxRoomUsers = 16;
inline constexpr std::size_t kMaxPassBytes = 64;  // a redirect's seat reservation

}  // namespace zv::wire::room
