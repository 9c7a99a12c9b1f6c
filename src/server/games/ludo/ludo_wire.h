#pragma once
// The Ludo room messages for the room server's Ludo logic, from the wire
// library the clients share (wire/ludo/).
#include "wire/ludo/ludo_tags.h"
#include "wire/ludo/ludo_wire.h"

namespace zv::server::ludo {

namespace out = wire::ludo::out;
using wire::ludo::acceptableChat;
using wire::ludo::Incoming;
using wire::ludo::kEmojiCount;
using wire::ludo::kMaxChatBytes;
using wire::ludo::kMaxMessageBytes;
using wire::ludo::knownEmoji;
using wire::ludo::LudoTags;
using wire::ludo::RoomInfoEntry;

}  // namespace zv::server::ludo
