// Every scene under assets/scenes, opened with every subsystem registered and
// then closed by opening another scene or by destroying the host, leaves no
// handler on the Ludo hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ludo/match/autoplay.h"
#include "ludo/match/ludo_delegate.h"
#include "platform/headless/headless_host.h"
#include "platform/registry.h"
#include "support/temp_dir.h"
#include "tools/registration.h"

namespace zv::ludo::test {
namespace {

// The scene names of every layout directly in assets/scenes (templates live in
// a folder of their own and are not scenes).
std::vector<std::string> sceneNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(zv::test::repoAssets() / "scenes"))
    if (e.is_regular_file() && e.path().extension() == ".json")
      names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How a scene is used before it is closed.
struct Use {
  const char* name;
  int gameType;  // stored "GAME_TYPE": 3 practice, 1 online
  bool playing;  // choose a colour and let autoplay run a while
};

class HubLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LudoDelegate::handlerCount(), 0u) << "a handler was left before this test";
    registerAll(registry);
  }
  void TearDown() override { LudoAutoplay::on = false; }

  std::unique_ptr<HeadlessHost> openHost(const Use& u) {
    HostOptions o;
    o.assetsDir = zv::test::repoAssets();
    auto host = std::make_unique<HeadlessHost>(o, registry);
    host->prefs().setInt("GAME_TYPE", u.gameType);
    host->prefs().setString("DISPLAY_NAME", "Asha");
    return host;
  }
  // Opens a scene and uses it; the handlers attached while it is in use.
  std::size_t openAndUse(HeadlessHost& host, const std::string& scene, const Use& u) {
    EXPECT_FALSE(host.engine().openScene(scene)) << scene;
    host.advance(0.5);
    if (u.playing && host.engine().sceneName() == scene) {
      if (Node* green = host.engine().scene()->find("GREEN")) {
        EXPECT_FALSE(host.engine().click(*green));
        LudoAutoplay::on = true;
        host.advance(40);
        LudoAutoplay::on = false;
      }
    }
    return LudoDelegate::handlerCount();
  }

  Registry registry;
  static constexpr Use kUses[] = {
      {"practice, just opened", 3, false},
      {"practice, match under way", 3, true},
      {"online, just opened", 1, false},
  };
};

TEST_F(HubLifetime, DestroyingTheHostLeavesTheHubEmpty) {
  std::size_t most = 0;
  for (const Use& u : kUses)
    for (const std::string& scene : sceneNames()) {
      auto host = openHost(u);
      most = std::max(most, openAndUse(*host, scene, u));
      host.reset();
      EXPECT_EQ(LudoDelegate::handlerCount(), 0u) << scene << ", " << u.name;
    }
  EXPECT_GT(most, 0u) << "no scene attached a Ludo handler: the check would prove nothing";
}

TEST_F(HubLifetime, OpeningAnotherSceneLeavesOnlyThatScenesHandlers) {
  const std::vector<std::string> scenes = sceneNames();
  ASSERT_GE(scenes.size(), 2u);
  for (const Use& u : kUses)
    for (const std::string& next : scenes) {
      // What the next scene attaches by itself, opened first in a fresh host.
      auto alone = openHost(u);
      EXPECT_FALSE(alone->engine().openScene(next));
      alone->frames(1);
      const std::size_t own = LudoDelegate::handlerCount();
      alone.reset();
      for (const std::string& scene : scenes) {
        auto host = openHost(u);
        openAndUse(*host, scene, u);
        EXPECT_FALSE(host->engine().openScene(next)) << next;
        host->frames(1);
        EXPECT_EQ(LudoDelegate::handlerCount(), own) << scene << " then " << next << ", " << u.name;
        host.reset();
        ASSERT_EQ(LudoDelegate::handlerCount(), 0u);
      }
    }
}

}  // namespace
}  // namespace zv::ludo::test
