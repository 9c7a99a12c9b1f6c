// libFuzzer target: the online match screen's whole message handling.
//
// Each input is lines. A line is room chat text from the room's game logic,
// handed to the screen as the room service hands it (room client, hub, match
// manager, colour selection, match controller); a line that starts with '!'
// is a room service answer instead ("!connect 9", "!subscribe 0 58"). Every
// input gets a fresh headless host with the real "GameScene", connected and
// seated at a two-player table with two filled seats, and plays a few virtual
// seconds after its messages so walks, spins and timers run too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/app_registry.h"
#include "ludo/lobby/ludo_room_registry.h"
#include "ludo/match/ludo_registry.h"
#include "platform/headless/headless_host.h"

namespace {

constexpr std::size_t kMaxLines = 64;

zv::Registry& registry() {
  static zv::Registry* r = [] {
    auto* reg = new zv::Registry;  // lives for the whole run
    zv::app::registerApp(*reg);
    zv::ludo::registerLudoMatch(*reg);
    zv::ludo::registerLudoRoom(*reg);
    return reg;
  }();
  return *r;
}

// Answers a room service request from a '!' line: OP CODE [ARG].
void answer(zv::FakeRoomService& room, std::string_view line) {
  std::istringstream in{std::string(line)};
  std::string op, arg;
  int code = 0;
  if (!(in >> op >> code)) return;
  std::getline(in >> std::ws, arg);
  (void)room.result(op, code, arg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::HostOptions o;
  o.assetsDir = ZENVORA_ASSETS_DIR;
  zv::HeadlessHost host(o, registry());
  zv::Preferences& p = host.prefs();
  p.setString("ConnectionId", "17");
  p.setString("DISPLAY_NAME", "asha");
  p.setString("coin", "500");
  p.setInt("GAME_TYPE", 1);
  p.setInt("ROOM_TYPE", 1);
  p.setInt("USER_LIMIT", 2);
  p.setInt("ENTRY_FEE", 100);
  if (host.engine().openScene("GameScene")) __builtin_trap();  // the layout itself is broken
  host.frames(1);
  zv::FakeRoomService& room = *host.fakeRoom();
  for (const char* step : {"connect 0", "join 0 58", "subscribe 0 58"}) {
    answer(room, step);
    host.frames(1);
  }
  room.receive("", R"({"TAG":"ROOM_INFO","ROOM_DATA":[)"
                   R"({"COLOR":"3","DISPLAY_NAME":"asha","PLAYER_ID":"17"},)"
                   R"({"COLOR":"1","DISPLAY_NAME":"ravi","PLAYER_ID":"23"}]})");
  host.frames(1);

  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (std::size_t n = 0; n < kMaxLines && !rest.empty(); ++n) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line[0] == '!')
      answer(room, line.substr(1));
    else
      room.receive("", std::string(line));
    host.frames(2);
  }
  host.advance(1.5);
  return 0;
}
