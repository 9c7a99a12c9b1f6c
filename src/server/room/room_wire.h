#pragma once
// The room protocol's frames and numbers for the room server, from the wire
// library the clients share (wire/room/).
#include "wire/room/room_codes.h"
#include "wire/room/room_wire.h"

namespace zv::server::room {

namespace Result = wire::room::Result;
using wire::room::kMaxNameBytes;
using wire::room::kMaxProperties;
using wire::room::kMaxPropertyKeyBytes;
using wire::room::kMaxPropertyValueBytes;
using wire::room::kMaxRoomUsers;
using wire::room::kMaxSecretBytes;
using wire::room::kMaxUserBytes;
using wire::room::kOldestProtocolVersion;
using wire::room::kProtocolVersion;

using wire::room::ClientFrame;
using wire::room::decodeClientFrame;
using wire::room::Decoded;
using wire::room::failure;
using wire::room::Json;
using wire::room::Op;
using wire::room::parseRoomId;
using wire::room::Properties;
using wire::room::reply;
using wire::room::text;

}  // namespace zv::server::room
