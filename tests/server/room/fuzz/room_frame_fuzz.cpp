// Fuzzes the room server's frame reader with arbitrary frame texts: it must
// never crash, hang or leak, and what it accepts must keep its limits. The
// plain reading of the busy frames must give exactly what the full one does
// for every text it takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/room/plain_frame.h"
#include "wire/room/room_wire.h"

using namespace zv::wire::room;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Decoded d = decodeClientFrame(text);
  if (auto plain = zv::server::room::decodePlainFrame(text)) {
    const ClientFrame &p = plain->frame, &f = d.frame;
    if (plain->fatal != d.fatal || p.op != f.op || p.opName != f.opName || p.seq != f.seq ||
        p.received != f.received || p.message != f.message || p.invalid != f.invalid ||
        p.roomId != f.roomId || p.name != f.name || p.user != f.user ||
        !p.properties.empty() || !f.properties.empty())
      std::abort();
  }
  if (!d.fatal.empty()) return 0;
  const ClientFrame& f = d.frame;
  // Readable frames name an operation; channel frames carry a sequence number.
  if (f.opName.empty()) std::abort();
  if (f.op != Op::Connect && f.op != Op::Recover && f.op != Op::Ack && f.seq <= 0) std::abort();
  if (f.invalid.empty()) {
    if (f.user.size() > kMaxUserBytes || f.name.size() > kMaxNameBytes ||
        f.owner.size() > kMaxNameBytes || f.properties.size() > kMaxProperties ||
        f.maxUsers > kMaxRoomUsers)
      std::abort();
    if ((f.op == Op::JoinRoom || f.op == Op::SubscribeRoom || f.op == Op::LiveRoomInfo) &&
        f.roomId == 0)
      std::abort();
  }
  (void)parseRoomId(text.substr(0, 12));
  return 0;
}
