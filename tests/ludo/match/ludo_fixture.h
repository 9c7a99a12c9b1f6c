#pragma once
// The real "GameScene" layout in a headless host with a practice match set
// up: "GAME_TYPE" 3 and a display name stored. Helpers reach the seats and
// tokens and step virtual time frame by frame.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

#include "app/app_registry.h"
#include "ludo/lobby/ludo_room_registry.h"
#include "ludo/match/autoplay.h"
#include "ludo/match/board.h"
#include "ludo/match/ludo_color.h"
#include "ludo/match/ludo_controller.h"
#include "ludo/match/ludo_manager.h"
#include "ludo/match/ludo_registry.h"
#include "ludo/match/match_panels.h"
#include "ludo/match/seat.h"
#include "platform/headless/headless_host.h"
#include "support/temp_dir.h"

namespace zv::ludo::test {

// Counts raises of a no-argument hub event it is subscribed to.
struct RaiseCounter {
  int* n;
  void on() { ++*n; }
};

class LudoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LudoAutoplay::on = false;
    app::registerApp(registry);
    registerLudoMatch(registry);
    registerLudoRoom(registry);  // the screen's room client (idle in practice)
    HostOptions o;
    o.assetsDir = zv::test::repoAssets();
    o.seed = seed();
    host = std::make_unique<HeadlessHost>(o, registry);
    prefs().setInt("GAME_TYPE", 3);
    prefs().setString("DISPLAY_NAME", "Asha");
    prefs().setInt("Sound", 1);
    ASSERT_FALSE(engine().openScene("GameScene"));
    host->frames(1);
  }
  void TearDown() override {
    LudoAutoplay::on = false;
    host.reset();
  }
  virtual std::uint64_t seed() const { return 1; }

  Engine& engine() { return host->engine(); }
  Preferences& prefs() { return host->prefs(); }
  Scene& scene() { return *engine().scene(); }
  Node& node(const std::string& ref) {
    Node* n = scene().find(ref);
    if (!n) throw std::runtime_error("no node " + ref);
    return *n;
  }
  LudoManager& manager() { return *node("@LudoManager").getComponent<LudoManager>(); }
  BasePlayer& seat(int i) { return *manager().playerList.at(i); }
  GotiScript& goti(int seatIndex, int token) { return *seat(seatIndex).goti.at(token - 1); }
  NumberSelectionPanel& choicePanel() {
    return *node("@NumberSelectionPanel").getComponent<NumberSelectionPanel>();
  }
  Node& cell(int c) { return *findCell(scene(), c); }

  // Dice of the practice match come from this queue while it holds values.
  void scriptDice(std::initializer_list<int> values) {
    dice.insert(dice.end(), values);
    manager().dieSource = [this] {
      if (dice.empty()) return std::min(6, engine().random().range(1, 8));
      int v = dice.front();
      dice.pop_front();
      return v;
    };
  }
  // Fills seats 0 and 1 as the practice match does, without starting its loop.
  void fillSeats() {
    ColorSelection::colorAssign(RED);  // colours only: the loop starts on StartGame
    seat(0).setPlayer("Asha", "1", false, "");
    seat(1).setPlayer("Computer", "2", true, "2");
  }
  // Puts a token at a position without walking.
  void place(GotiScript& g, int position) {
    g.isLock = position < 0;
    g.currentPosition = position;
    g.CellNumber = position < 0 ? -1 : cellForPosition(g.path(), position);
  }
  // Steps frames until pred holds; the virtual seconds it took, or -1 after limit.
  double runUntil(const std::function<bool()>& pred, double limit = 30) {
    const double t0 = host->now();
    while (!pred()) {
      if (host->now() - t0 > limit) return -1;
      host->frames(1);
    }
    return host->now() - t0;
  }
  // Clicks the local die and waits for its spin to end.
  void rollLocal() {
    ASSERT_GE(runUntil([&] { return seat(0).dice->enable; }), 0) << "the local die never loaded";
    ASSERT_FALSE(engine().click(seat(0).dice->node()));
  }

  static constexpr double kFrame = 1.0 / 60;
  Registry registry;
  std::unique_ptr<HeadlessHost> host;
  std::deque<int> dice;
};

}  // namespace zv::ludo::test
