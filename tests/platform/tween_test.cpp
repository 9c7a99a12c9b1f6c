/*
 * Runs tweens on a node of a small scene and reads the node back after stepping the host's time by
 * hand, so no test waits on a real clock. The fixture opens a scene with the single node "A"
 * before each test; a tween started through scene().tweens() then takes effect as the host
 * advances.
 */
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

class Tweening : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    layout("T", R"({"nodes":[{"name":"A","pos":[0,0]}]})");
    ASSERT_FALSE(engine().openScene("T"));
  }
};

TEST_F(Tweening, EasingsStartAtZeroEndAtOneAndEaseOutLeadsLinear) {
  for (Ease e : {Ease::Linear, Ease::ExpoInOut, Ease::OutQuad, Ease::InOutQuad}) {
    EXPECT_FLOAT_EQ(applyEase(e, 0), 0);
    EXPECT_FLOAT_EQ(applyEase(e, 1), 1);
  }
  EXPECT_GT(applyEase(kDefaultEase, 0.25f), 0.25f);
  EXPECT_NEAR(applyEase(Ease::ExpoInOut, 0.5f), 0.5f, 1e-6);
}

TEST_F(Tweening, AMoveReachesItsTargetAtItsDurationAndThenCallsItsCompletion) {
  Node& a = node("A");
  int done = 0;
  scene().tweens().move(a, {120, 0, 0}, 0.5, Ease::Linear).onComplete([&] { ++done; });
  host->advance(0.25);
  EXPECT_NEAR(a.position().x, 60, 1e-3);
  EXPECT_EQ(done, 0);
  host->advance(0.25);
  EXPECT_FLOAT_EQ(a.position().x, 120);
  EXPECT_EQ(done, 1);
}

TEST_F(Tweening, AChainHandsLeftoverTimeToItsNextStep) {
  Node& a = node("A");
  // Steps of 0.01 s are shorter than a frame; without carry-over each would take a frame.
  Tween& t = scene().tweens().scale(a, {2, 2, 1}, 0.01, Ease::Linear);
  // The targets run from 3 to 11 as i goes from 0 to 8, so an x scale of 11 proves that the last
  // step ran.
  for (int i = 0; i < 9; ++i) t.then(TweenStep::scaleTo({float(3 + i), 1, 1}, 0.01, Ease::Linear));
  host->frames(6);  // 0.1 s: all ten steps are done
  EXPECT_FLOAT_EQ(a.scale().x, 11);
  EXPECT_FALSE(scene().tweens().isTweening(a));
}

TEST_F(Tweening, ATweenOfADestroyedNodeStopsWithoutItsCompletion) {
  Node& a = node("A");
  bool done = false;
  scene().tweens().rotate(a, 90, 1).onComplete([&] { done = true; });
  host->advance(0.1);
  a.destroy();
  // Two more seconds pass the tween's one-second length, so a surviving tween would have completed
  // by now.
  host->advance(2);
  EXPECT_FALSE(done);
  EXPECT_EQ(scene().tweens().count(), 0u);
}

TEST_F(Tweening, WorldMovesAccountForTheParentTransform) {
  layout("W", R"({"nodes":[{"name":"P","pos":[100,50],"scale":[2,2],"children":[{"name":"C"}]}]})");
  ASSERT_FALSE(engine().openScene("W"));
  Node& c = node("P/C");
  scene().tweens().moveWorld(c, {300, 250, 0}, 0.1, Ease::Linear);
  host->advance(0.2);
  EXPECT_NEAR(c.worldPosition().x, 300, 1e-3);
  // The parent sits at (100, 50) with scale 2, so the local target is (300 - 100) / 2 = 100 and
  // (250 - 50) / 2 = 100.
  EXPECT_NEAR(c.position().x, 100, 1e-3);
  EXPECT_NEAR(c.position().y, 100, 1e-3);
}

}  // namespace
}  // namespace zv::test
