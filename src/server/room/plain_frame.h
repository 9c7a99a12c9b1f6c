#pragma once
// The two frames a busy room server reads most, a chat and an
// acknowledgement, read without building a JSON object, as the clients
// write them: {"seq":N,"op":"chat","message":"..."} and
// {"op":"ack","received":N} (members in any order, no spaces, ASCII text
// with the short escapes). Anything else, or anything out of the ordinary in
// these (a \u escape, a byte past ASCII, a member more, a bad number), is
// left to decodeClientFrame(), whose reading this one gives exactly for
// what it takes.
#include <optional>
#include <string_view>

#include "server/room/room_wire.h"

namespace zv::server::room {

std::optional<Decoded> decodePlainFrame(std::string_view text);

}  // namespace zv::server::room
