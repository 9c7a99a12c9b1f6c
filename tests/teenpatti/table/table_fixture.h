/*
 * Opens the table screen on fake services and lets a test drive it by messages and clicks. SetUp()
 * prepares the static game state, the layouts and the preferences, calls the beforeOpen() hook,
 * then opens the scene and clears what the start produced. From there a test goes round a loop:
 * build JSON with a helper such as roomInfo() or boot(), deliver it with recv(), which also runs a
 * frame, and read nodes, components, sent messages or the journal. The game controller's state is
 * static and outlives a host, so it is reset at both ends of each test.
 */
#pragma once
// The real "GameScene_Teenpatti" layout in a headless host, with the local
// player "7" ("asha") signed in. Helpers feed room messages as the room
// service delivers them, read what the table sent, and reach its parts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_registry.h"
#include "app/session.h"
#include "platform/headless/command_runner.h"
#include "platform/headless/headless_host.h"
#include "platform/json_wire.h"
#include "support/temp_dir.h"
#include "teenpatti/table/bottom_teenpatti.h"
#include "teenpatti/table/card_script.h"
#include "teenpatti/table/current_player_teenpatti.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/game_scene_teenpatti.h"
#include "teenpatti/table/opponent_player_teenpatti.h"
#include "teenpatti/table/side_show_popup.h"
#include "teenpatti/table/teenpatti_autoplay.h"
#include "teenpatti/table/teenpatti_outbox.h"
#include "teenpatti/table/teenpatti_table_registry.h"

namespace zv::teenpatti::test {

using app::GameControllerTeenPatti;

// One player of a scripted "ROOM_INFO".
struct Player {
  // The tests fill this struct by position, as in {"13", "kabir", 1, 5000, 6} for status 6, so the
  // order of the fields is part of its use and a new one belongs at the end.
  std::string id;
  std::string name;
  int chair;
  int coins = 5000;
  int status = 1;
  // JSON text, not a list: roomInfo() pastes it in unquoted, so it has to be a complete array.
  std::string cards = "[]";
};

class TableFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, so that the values set here and in beforeOpen() aren't wiped again.
    GameControllerTeenPatti::resetForTest();
    GameControllerTeenPatti::GameType = "PUBLIC";
    GameControllerTeenPatti::variation = true;
    TeenPattiAutoplay::on = false;
    // The registry is filled before the host is built on it and before a scene is opened from it.
    app::registerApp(registry);
    registerTeenPattiTable(registry);
    // The repository's layouts, with a bare main lobby (the table's screens
    // only are registered here) so that leaving the table has somewhere to go.
    std::filesystem::copy(zv::test::repoAssets() / "scenes", assets.path() / "scenes",
                          std::filesystem::copy_options::recursive);
    // Written after the copy, so this file is the one that stands, whatever the copied folder
    // holds under the same name.
    assets.write("scenes/MainLobby.json", R"({"nodes": [{"name": "Canvas"}]})");
    HostOptions o;
    o.assetsDir = assets.path();
    host = std::make_unique<HeadlessHost>(o, registry);
    // The sign-in has to be stored before the scene opens. "7" is the id that marks messages as
    // the local player's, and UserName and Token go out with the games-running check.
    Preferences& p = prefs();
    p.setString("PLAYER_ID", "7");
    p.setString("DISPLAY_NAME", "asha");
    p.setString("Picture", "3");
    p.setString("UserName", "asha7");
    p.setString("Token", "t0k3n");
    p.setString("InHand", "5000");
    p.setString("coin", "9000");
    p.setInt("Sound", 1);
    // The last point at which a test can change statics, preferences or the outbox and have the
    // table start with them.
    beforeOpen();
    ASSERT_FALSE(engine().openScene("GameScene_Teenpatti"));
    host->frames(1);
    // Throws away what the table sent while starting, so sent() and sentOne() report only what the
    // test causes. The HTTP requests are left alone; the start's check is still pending when a
    // test begins.
    sent();
    for (const char* ch : {"sound", "toast", "share", "device"}) host->journal().take(ch);
  }
  // The host, and the table with it, goes before the statics are reset, so the screen never runs
  // on reset state. A subclass that overrides this has to call it, or both outlive the test.
  void TearDown() override {
    TeenPattiAutoplay::on = false;
    host.reset();
    GameControllerTeenPatti::resetForTest();
  }
  virtual void beforeOpen() {}

  Engine& engine() { return host->engine(); }
  Preferences& prefs() { return host->prefs(); }
  Scene& scene() { return *engine().scene(); }
  FakeRoomService& room() { return *host->fakeRoom(); }
  FakeHttp& http() { return *host->fakeHttp(); }
  // Throws instead of returning null, so a wrong path ends the test with the path in the message
  // and not with a crash.
  Node& node(const std::string& ref) {
    Node* n = scene().find(ref);
    if (!n) throw std::runtime_error("no node " + ref);
    return *n;
  }
  // Finds the component anew on each call, so the result fits the scene open now. A reference kept
  // across openScene() would belong to the old one.
  template <class T>
  T& comp(const std::string& ref) {
    T* c = node(ref).getComponent<T>();
    if (!c) throw std::runtime_error("no component on " + ref);
    return *c;
  }
  CurrentPlayerTeenpatti& local() { return comp<CurrentPlayerTeenpatti>("CurrentPlayerDetails"); }
  OpponentPlayerTeenpatti& opponent(int n) {
    return comp<OpponentPlayerTeenpatti>("Opponent_" + std::to_string(n));
  }
  BottomTeenpatti& bottom() { return comp<BottomTeenpatti>("Canvas/Bottom"); }
  GameSceneTeenpatti& controller() { return comp<GameSceneTeenpatti>("GameController"); }
  const std::string& text(const std::string& ref) { return node(ref).textValue(); }
  bool shown(const std::string& ref) { return node(ref).activeInHierarchy(); }

  // A room message from the room's game logic, delivered on the next frame.
  void recv(const std::string& json, const std::string& sender = "teenpatti") {
    room().receive(sender, json);
    // A received message is only handled when a frame runs. Tests that call room().receive()
    // directly have to run one themselves.
    host->frames(1);
  }
  // Messages the table sent since the last call, as text.
  std::vector<std::string> sent() { return room().takeSent(); }
  // The one message sent since the last call.
  std::string sentOne() {
    // Takes the messages, so a second call reports only newer ones. With none or several it
    // records a failure and returns "", which lets the test go on to its other checks.
    auto s = sent();
    if (s.size() != 1) {
      ADD_FAILURE() << s.size() << " messages sent";
      return "";
    }
    return s[0];
  }

  // Numbers go out as quoted strings, as in "TABLE_POS":"2"; only the card array is raw JSON.
  // Names are pasted in without escaping, so they must not contain quotes or backslashes.
  static std::string roomInfo(const std::vector<Player>& players, int maxBet = 1000,
                              int potLimit = 10240, int boot = 10) {
    std::string data;
    for (const Player& p : players) {
      if (!data.empty()) data += ",";
      data += R"({"PLAYER_ID":")" + p.id + R"(","DISPLAY_NAME":")" + p.name +
              R"(","PROFILE_PIC":"4","TABLE_POS":")" + std::to_string(p.chair) +
              R"(","TOTAL_COINS":")" + std::to_string(p.coins) +
              R"(","BET_COIN":"0","PLAYER_STATUS":")" + std::to_string(p.status) +
              R"(","LAST_ACTION":"","CARD_PLAYER_ARRAY":)" + p.cards + R"(,"ON_SIDE_SHOW":""})";
    }
    return R"({"TAG":"ROOM_INFO","ROOM_MESSAGE":"Welcome","MAX_BET_AMOUNT":")" +
           std::to_string(maxBet) + R"(","PORT_LIMIT":")" + std::to_string(potLimit) +
           R"(","BOOT_AMOUNT":")" + std::to_string(boot) + R"(","ROOM_DATA":[)" + data + "]}";
  }
  // The local player "7" in chair 2 and five others around the table.
  static std::vector<Player> sixPlayers() {
    // With the local player in chair 2, chairs 3, 4 and 5 become seats 1, 2 and 3, and chairs 0
    // and 1 become seats 4 and 5.
    return {{"7", "asha", 2},   {"11", "ravi", 0}, {"12", "meena", 1},
            {"13", "kabir", 3}, {"14", "dev", 4},  {"15", "zoya", 5}};
  }
  // coins is the count before the boot is taken: 5000 with a boot of 10 leaves the seat at 4990.
  // The default pot of 60 is six players at 10 each.
  static std::string boot(const std::string& id, int coins, int bootAmount = 10, int pot = 60) {
    return R"({"TAG":"COLLECT_BOOT_AMOUNT","PLAYER_ID":")" + id + R"(","TOTAL_COINS":")" +
           std::to_string(coins) + R"(","BOOT_AMOUNT":")" + std::to_string(bootAmount) +
           R"(","TOTAL_BET_AMOUNT":")" + std::to_string(pot) +
           R"(","ROOM_MESSAGE":"Boot collected"})";
  }
  // The defaults describe a full table whose previous player, zoya ("15"), is in status 1.
  static std::string betting(const std::string& id, int stake, int coins,
                             const std::string& prev = "15", int prevStatus = 1, int active = 6) {
    return R"({"TAG":"ROOM_BETTING","PLAYER_ID":")" + id + R"(","BET_AMOUNT":")" +
           std::to_string(stake) + R"(","TOTAL_COINS":")" + std::to_string(coins) +
           R"(","PREVIOUS_PLAYER_ID":")" + prev + R"(","PREVIOUS_PLAYER_STATUS":")" +
           std::to_string(prevStatus) + R"(","TOTAL_ACTIVE_PLAYERS":")" + std::to_string(active) +
           R"(","ROOM_MESSAGE":"Turn"})";
  }
  // bet is this one stake, betCoin the seat's total in the round and pot the whole table's, so the
  // three usually differ.
  static std::string responded(const std::string& id, int bet, int betCoin, int coins, int pot,
                               bool accept = true) {
    return R"({"TAG":"PLAYER_RESPONDED","PLAYER_ID":")" + id + R"(","ACCEPTANCE":")" +
           (accept ? "true" : "false") + R"(","BET_AMOUNT":")" + std::to_string(bet) +
           R"(","BET_COIN":")" + std::to_string(betCoin) + R"(","TOTAL_COINS":")" +
           std::to_string(coins) + R"(","TOTAL_BET_AMOUNT":")" + std::to_string(pot) +
           R"(","ROOM_MESSAGE":"Bet"})";
  }

  // Seats the six players and deals: "7" holds 12, 25 and 38.
  void dealSixPlayers() {
    recv(roomInfo(sixPlayers()));
    // Each player pays a boot before the cards arrive, so the deal starts from seats holding 4990
    // coins and a bet of 10.
    for (const Player& p : sixPlayers()) recv(boot(p.id, p.coins));
    std::string data;
    for (const Player& p : sixPlayers()) {
      if (!data.empty()) data += ",";
      // Only the local hand has real codes. To see another seat's faces, a test has to send
      // CARDS_INFO_NEW for it first.
      const std::string hand = p.id == "7" ? R"(["12","25","38"])" : R"(["-1","-1","-1"])";
      data +=
          R"({"PLAYER_ID":")" + p.id + R"(","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":)" + hand + "}";
    }
    recv(R"({"TAG":"CARDS_INFO","ROOM_MESSAGE":"Dealing","CARD_DATA":[)" + data + "]}");
    // Lets the cards finish flying, so a test starts from a table at rest.
    host->advance(1.5);
  }

  static constexpr double kFrame = 1.0 / 60;
  Registry registry;
  zv::test::TempDir assets;
  // Declared after the registry and the asset folder it was built on, so it is destroyed before
  // them even if TearDown() didn't get to reset it.
  std::unique_ptr<HeadlessHost> host;
};

}  // namespace zv::teenpatti::test
