// libFuzzer target: the Teen Patti table's whole message handling. Each input
// is split into lines and every line is delivered as one room message to the
// real "GameScene_Teenpatti" scene, with a six-player table seated and dealt,
// a few frames run after each so timers, routines and tweens run too. Inputs
// that start with "@" are delivered as from a seated player instead of the
// room. The scene is opened again whenever a message has left it (the local
// player leaving) and every 500 inputs, so state never drifts far.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/app_registry.h"
#include "app/session.h"
#include "platform/headless/headless_host.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/teenpatti_table_registry.h"

namespace {

using zv::app::GameControllerTeenPatti;

const char* const kSetUp[] = {
    R"({"TAG":"ROOM_INFO","ROOM_MESSAGE":"w","MAX_BET_AMOUNT":"1280","PORT_LIMIT":"10240","BOOT_AMOUNT":"10","ROOM_DATA":[
      {"PLAYER_ID":"7","DISPLAY_NAME":"a","PROFILE_PIC":"1","TABLE_POS":"2","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},
      {"PLAYER_ID":"11","DISPLAY_NAME":"b","PROFILE_PIC":"2","TABLE_POS":"0","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},
      {"PLAYER_ID":"12","DISPLAY_NAME":"c","PROFILE_PIC":"3","TABLE_POS":"1","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},
      {"PLAYER_ID":"13","DISPLAY_NAME":"d","PROFILE_PIC":"4","TABLE_POS":"3","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},
      {"PLAYER_ID":"14","DISPLAY_NAME":"e","PROFILE_PIC":"5","TABLE_POS":"4","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]},
      {"PLAYER_ID":"15","DISPLAY_NAME":"f","PROFILE_PIC":"6","TABLE_POS":"5","TOTAL_COINS":"5000","BET_COIN":"0","PLAYER_STATUS":"1","LAST_ACTION":"","CARD_PLAYER_ARRAY":[]}]})",
    R"({"TAG":"CARDS_INFO","ROOM_MESSAGE":"d","CARD_DATA":[{"PLAYER_ID":"7","JOKER_CARD":"25","CARD_PLAYER_ARRAY":["12","25","38"]},{"PLAYER_ID":"13","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["1","2","3"]}]})",
};

struct Table {
  zv::Registry registry;
  std::unique_ptr<zv::HeadlessHost> host;
  int inputs = 0;

  Table() {
    zv::app::registerApp(registry);
    zv::teenpatti::registerTeenPattiTable(registry);
    zv::HostOptions o;
    o.assetsDir = ZENVORA_ASSETS_DIR;
    host = std::make_unique<zv::HeadlessHost>(o, registry);
    host->prefs().setString("PLAYER_ID", "7");
    host->prefs().setString("DISPLAY_NAME", "a");
  }
  void open() {
    GameControllerTeenPatti::resetForTest();
    GameControllerTeenPatti::GameType = "PRIVATE";
    GameControllerTeenPatti::PrivateGameType = "CREATE_PRIVATE_TABLE";
    (void)host->engine().openScene("GameScene_Teenpatti");
    host->frames(1);
    for (const char* m : kSetUp) deliver("teenpatti", m);
    host->advance(1.0);
  }
  void deliver(const std::string& sender, const std::string& message) {
    zv::teenpatti::GameDelegateTeenPatti::chatRecived(sender, message);
    host->frames(2);
    // Records nobody reads here would only grow.
    host->log().take();
    host->fakeRoom()->takeSent();
    host->fakeRoom()->takeCalls();
    host->fakeHttp()->takeRequests();
    for (const char* channel : {"sound", "toast", "share", "device", "popup", "opened"})
      host->journal().take(channel);
  }
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Table& t = table();
  if (t.inputs++ % 500 == 0 || t.host->engine().sceneName() != "GameScene_Teenpatti") t.open();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string sender = "teenpatti";
  if (!text.empty() && text[0] == '@') {
    sender = "13";
    text.erase(0, 1);
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    t.deliver(sender, text.substr(start, end - start));
    start = end + 1;
  }
  // Games-running replies, good and bad, reach the table too (only to a
  // check that waits: a reply kept for a later request would pile up).
  if (t.host->fakeHttp()->pendingCount() > 0) {
    t.host->fakeHttp()->reply("GET_COIN", size % 2
                                              ? R"({"status":"OK","data":[{"game_running":"1"}]})"
                                              : text.substr(0, 64));
    t.host->frames(1);
  }
  return 0;
}
