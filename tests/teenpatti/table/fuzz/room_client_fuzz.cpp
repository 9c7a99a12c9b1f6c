// libFuzzer target: the Teen Patti room client's handling of everything the
// room service hands it. Each input is a batch of events, one a line, fed
// through the headless room service to a live "GameScene_Teenpatti" scene:
//   !OP CODE [ARG]   a result of the room service (connect, create, join,
//                    joinorcreate, subscribe, liveinfo, disconnect), as the
//                    driver's `room result` takes them
//   ~JSON            a reply to the backend request waiting (a balance)
//   anything else    room chat, from the room or (after "@") a seated player
// The first byte chooses the table: public, a private one created or joined.
// The scene is opened again whenever it was left and every 200 inputs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/app_registry.h"
#include "app/session.h"
#include "platform/headless/headless_host.h"
#include "teenpatti/table/teenpatti_table_registry.h"

namespace {

using zv::app::GameControllerTeenPatti;

struct Client {
  zv::Registry registry;
  std::unique_ptr<zv::HeadlessHost> host;
  int inputs = 0;

  Client() {
    zv::app::registerApp(registry);
    zv::teenpatti::registerTeenPattiTable(registry);
    zv::HostOptions o;
    o.assetsDir = ZENVORA_ASSETS_DIR;
    host = std::make_unique<zv::HeadlessHost>(o, registry);
    host->prefs().setString("PLAYER_ID", "7");
    host->prefs().setString("DISPLAY_NAME", "a");
    host->prefs().setString("InHand", "5000");
  }
  void open(unsigned kind) {
    GameControllerTeenPatti::resetForTest();
    GameControllerTeenPatti::MaxBetAmt = 1280;
    GameControllerTeenPatti::GameType = kind % 3 == 0 ? "PUBLIC" : "PRIVATE";
    GameControllerTeenPatti::PrivateGameType = kind % 3 == 1   ? "CREATE_PRIVATE_TABLE"
                                               : kind % 3 == 2 ? "JOIN_PRIVATE_TABLE"
                                                               : "";
    (void)host->engine().openScene("GameScene_Teenpatti");
    host->frames(1);
  }
  void event(const std::string& line) {
    zv::FakeRoomService& room = *host->fakeRoom();
    if (!line.empty() && line[0] == '!') {
      const std::size_t a = line.find(' ');
      const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
      const std::string op = line.substr(1, a == std::string::npos ? a : a - 1);
      const std::string code = a == std::string::npos ? "" : line.substr(a + 1, b - a - 1);
      const std::string arg = b == std::string::npos ? "" : line.substr(b + 1);
      (void)room.result(op, std::atoi(code.c_str()), arg);
    } else if (!line.empty() && line[0] == '~') {
      if (host->fakeHttp()->pendingCount() > 0) host->fakeHttp()->reply("GET_COIN", line.substr(1));
    } else if (!line.empty() && line[0] == '@') {
      room.receive("13", line.substr(1));
    } else {
      room.receive("teenpatti", line);
    }
    host->frames(2);
    // Records nobody reads here would only grow.
    host->log().take();
    room.takeSent();
    room.takeCalls();
    host->fakeHttp()->takeRequests();
    for (const char* channel : {"sound", "toast", "share", "device", "popup", "opened"})
      host->journal().take(channel);
  }
};

Client& client() {
  static Client c;
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Client& c = client();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (c.inputs++ % 200 == 0 || c.host->engine().sceneName() != "GameScene_Teenpatti")
    c.open(size ? data[0] : 0);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    c.event(text.substr(start, end - start));
    start = end + 1;
  }
  // Time passes: the recovery's asking again, the allowance, the table's timers.
  c.host->advance(10.0);
  return 0;
}
