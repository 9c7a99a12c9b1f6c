// Teen Patti table costs: one room message handled by every receiver of a
// seated six-player table (seats, betting panel, controller, pot, strip), and
// opening the table scene.
#include <benchmark/benchmark.h>

#include "app/app_registry.h"
#include "app/session.h"
#include "platform/headless/headless_host.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/teenpatti_table_registry.h"

namespace {

// Six players at table positions 0 to 5. The first has the id 7 that Table stores as PLAYER_ID.
const char* kRoomInfo =
    R"({"TAG":"ROOM_INFO","ROOM_MESSAGE":"w","MAX_BET_AMOUNT":"1280","PORT_LIMIT":"10240","BOOT_AMOUNT":"10","ROOM_DATA":[)"
    R"({"PLAYER_ID":"7","DISPLAY_NAME":"a","PROFILE_PIC":"1","TABLE_POS":"2","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},)"
    R"({"PLAYER_ID":"11","DISPLAY_NAME":"b","PROFILE_PIC":"2","TABLE_POS":"0","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},)"
    R"({"PLAYER_ID":"12","DISPLAY_NAME":"c","PROFILE_PIC":"3","TABLE_POS":"1","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},)"
    R"({"PLAYER_ID":"13","DISPLAY_NAME":"d","PROFILE_PIC":"4","TABLE_POS":"3","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},)"
    R"({"PLAYER_ID":"14","DISPLAY_NAME":"e","PROFILE_PIC":"5","TABLE_POS":"4","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},)"
    R"({"PLAYER_ID":"15","DISPLAY_NAME":"f","PROFILE_PIC":"6","TABLE_POS":"5","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]}]})";

// A table with six seated players, ready for messages. The registry is declared before the host
// built on it, so it is destroyed after the host.
struct Table {
  zv::Registry registry;
  std::unique_ptr<zv::HeadlessHost> host;
  Table() {
    zv::app::registerApp(registry);
    zv::teenpatti::registerTeenPattiTable(registry);
    zv::HostOptions o;
    o.assetsDir = ZENVORA_ASSETS_DIR;
    host = std::make_unique<zv::HeadlessHost>(o, registry);
    host->prefs().setString("PLAYER_ID", "7");
    // A static flag, so it stays set for later tables in this process. Like the pref above, it is
    // in place before the scene opens.
    zv::app::GameControllerTeenPatti::variation = true;
    if (host->engine().openScene("GameScene_Teenpatti")) throw std::runtime_error("no table");
    host->frames(1);
    // Sent after the first frame, so the scene has already run once when the seats are filled; the
    // next frame lets it act on the message.
    zv::teenpatti::GameDelegateTeenPatti::chatRecived("teenpatti", kRoomInfo);
    host->frames(1);
  }
};

// One message raised on the hub, handled by every receiver (no frame runs).
void BM_MessageHandled(benchmark::State& state, const char* message) {
  Table t;
  for (auto _ : state) {
    zv::teenpatti::GameDelegateTeenPatti::chatRecived("teenpatti", message);
    // Log entries and requests are taken out on each round so that they do not pile up over a long
    // run; the time this takes is part of the result.
    t.host->log().take();
    t.host->fakeHttp()->takeRequests();
  }
  // One item is one message, so the items rate reads as messages per second.
  state.SetItemsProcessed(state.iterations());
}
// Players 12 and 13 are both seated by kRoomInfo.
BENCHMARK_CAPTURE(
    BM_MessageHandled, RoomBetting,
    R"({"TAG":"ROOM_BETTING","PLAYER_ID":"13","BET_AMOUNT":"20","TOTAL_COINS":"4990","PREVIOUS_PLAYER_ID":"12","PREVIOUS_PLAYER_STATUS":"1","TOTAL_ACTIVE_PLAYERS":"6","ROOM_MESSAGE":"t"})");
// Table has already handled this same message, so this times filling seats that are already taken.
BENCHMARK_CAPTURE(BM_MessageHandled, RoomInfoOfSix, kRoomInfo);
// Cut off after the key, so it times the path for text that does not parse.
BENCHMARK_CAPTURE(BM_MessageHandled, NotJson, "{\"TAG\":");

// Opening the table scene from its layout, with every component's start.
void BM_OpenTable(benchmark::State& state) {
  // The constructor has already opened the scene once, so each timed round replaces an open table
  // and then runs one frame.
  Table t;
  for (auto _ : state) {
    if (t.host->engine().openScene("GameScene_Teenpatti")) state.SkipWithError("no table");
    t.host->frames(1);
  }
}
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
