#pragma once
// The real "GameScene" layout online: "GAME_TYPE" 1 on a public two-player
// table by default, the room service scripted through the headless host's
// fake, and bare "LobiScene" and "MainLobby" layouts so that leaving has
// somewhere to go. Helpers answer the room client's requests, deliver server
// messages and read back what the client sent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_registry.h"
#include "app/settings_file.h"
#include "ludo/lobby/ludo_room_client.h"
#include "ludo/lobby/ludo_room_registry.h"
#include "ludo/match/autoplay.h"
#include "ludo/match/ludo_controller.h"
#include "ludo/match/ludo_manager.h"
#include "ludo/match/ludo_registry.h"
#include "ludo/match/seat.h"
#include "platform/headless/headless_host.h"
#include "support/temp_dir.h"

namespace zv::ludo::test {

class OnlineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LudoAutoplay::on = false;
    app::registerApp(registry);
    registerLudoMatch(registry);
    registerLudoRoom(registry);
    std::filesystem::copy(zv::test::repoAssets() / "scenes", assets.path() / "scenes",
                          std::filesystem::copy_options::recursive);
    for (const char* s : {"LobiScene", "MainLobby"})
      assets.write(std::string("scenes/") + s + ".json", R"({"nodes": [{"name": "Canvas"}]})");
    HostOptions o;
    o.assetsDir = assets.path();
    host = std::make_unique<HeadlessHost>(o, registry);
    // The settings the programs start with: every game's room server at its default.
    host->engine().settings() = app::defaultSettings();
    Preferences& p = prefs();
    p.setString("ConnectionId", "17");
    p.setString("DISPLAY_NAME", "asha");
    p.setString("Picture", "AVTAR-3");
    p.setString("coin", "500");
    p.setString("Token", "t0k3n");
    p.setInt("GAME_TYPE", 1);
    p.setInt("ROOM_TYPE", 1);
    p.setInt("USER_LIMIT", 2);
    p.setInt("ENTRY_FEE", 100);
    p.setInt("GOTI_LIMIT", 4);
    p.setInt("Sound", 1);
    beforeOpen();
    ASSERT_FALSE(engine().openScene("GameScene"));
    host->frames(1);
  }
  void TearDown() override {
    LudoAutoplay::on = false;
    host.reset();
  }
  virtual void beforeOpen() {}

  Engine& engine() { return host->engine(); }
  Preferences& prefs() { return host->prefs(); }
  Scene& scene() { return *engine().scene(); }
  FakeRoomService& room() { return *host->fakeRoom(); }
  Node& node(const std::string& ref) {
    Node* n = scene().find(ref);
    if (!n) throw std::runtime_error("no node " + ref);
    return *n;
  }
  bool shown(const std::string& ref) { return node(ref).activeInHierarchy(); }
  LudoRoomClient& client() { return *node("Canvas/RoomClient").getComponent<LudoRoomClient>(); }
  LudoManager& manager() { return *node("@LudoManager").getComponent<LudoManager>(); }
  BasePlayer& seat(int i) { return *manager().playerList.at(i); }
  GotiScript& goti(int seatIndex, int token) { return *seat(seatIndex).goti.at(token - 1); }

  // Room service calls and sent messages since the last look.
  std::vector<std::string> calls() { return room().takeCalls(); }
  std::vector<std::string> sent() { return room().takeSent(); }
  // A room service answer, delivered on the next frame.
  void answer(const std::string& op, int code, const std::string& arg = "") {
    ASSERT_FALSE(room().result(op, code, arg));
    host->frames(1);
  }
  // A message from the room's game logic, delivered on the next frame.
  void recv(const std::string& json) {
    room().receive("", json);
    host->frames(1);
  }
  // Connects and sits at room 58 of a public table: the search finds none, a
  // table is created, joined and subscribed. Clears the calls and, unless
  // keepSent, the messages sent (the join hello).
  void seatAtNewTable(bool keepSent = false) {
    answer("connect", 0);
    answer("joinorcreate", 0, "58 created");
    answer("subscribe", 0, "58");
    calls();
    if (!keepSent) sent();
  }
  // Errors logged since the last look.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (auto& e : host->log().take(LogLevel::Error)) out.push_back(e.source + ": " + e.message);
    return out;
  }
  // Steps frames until pred holds; false after limit virtual seconds.
  bool runUntil(const std::function<bool()>& pred, double limit = 30) {
    const double t0 = host->now();
    while (!pred()) {
      if (host->now() - t0 > limit) return false;
      host->frames(1);
    }
    return true;
  }

  Registry registry;
  zv::test::TempDir assets;
  std::unique_ptr<HeadlessHost> host;
};

}  // namespace zv::ludo::test
