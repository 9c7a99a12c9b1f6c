/*
 * Runs the shared popup, toast and share helpers and the small animation components in a hosted
 * engine, and checks what they leave behind. Tests write one JSON layout under a scene name they
 * choose, open it, then move time on by frames or seconds and read the nodes. Effects that leave
 * the scene, such as a toast or a share, are read from the host's journal instead.
 */
#include <gtest/gtest.h>

#include "app/session.h"
#include "support/host_fixture.h"

namespace zv::test {
namespace {

using app::GameConstantData;

class Services : public HostFixture {
 protected:
  // The name is a parameter because the popup's size depends on the open scene: the same nodes are
  // opened as Lobby and as GameScene. A failed assertion returns from this helper only, so the
  // calling test still runs on.
  void open(const std::string& name) {
    layout(name, R"({"nodes":[{"name":"Canvas","children":[
      {"name":"Anchor","pos":[100,-200]},
      {"name":"Icon","components":[{"type":"Spinner"}]},
      {"name":"Fast","components":[{"type":"Spinner","fields":{"degrees":5}}]},
      {"name":"Frame","components":[{"type":"Spinner","fields":{"perFrame":true}}]},
      {"name":"Wait","components":[{"type":"WaitingScreenTeenpatti","fields":{"loadingIcon":"./Icon"}}],
       "children":[{"name":"Icon"}]},
      {"name":"Rot","components":[{"type":"RotationAnimationScript","fields":{"time":1,"angle":10}}]},
      {"name":"Star","components":[{"type":"StarScriptAnimation","fields":{"time":1,"Scale":0.5}}]},
      {"name":"Buttons","components":[{"type":"ButtonAnimation"}],"children":[
        {"name":"Row","children":[{"name":"Press","button":{}}]}]}]}]})");
    auto err = engine().openScene(name);
    ASSERT_FALSE(err) << *err;
  }
};

TEST_F(Services, TheInScenePopupIsReusedAndThreeTimesLargerInTheLudoMatch) {
  open("Lobby");
  GameConstantData::showToast(engine(), node("Anchor"), "first");
  // The second call reuses the popup of the first, so one tagged node is left and its text is
  // replaced, while the journal still lists both messages.
  GameConstantData::showToast(engine(), node("Anchor"), "second");
  auto popups = scene().findAllWithTag("PopUp");
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]->parent(), &node("Anchor"));
  EXPECT_EQ(popups[0]->find("msgText")->textValue(), "second");
  EXPECT_FLOAT_EQ(popups[0]->scale().x, 1);
  EXPECT_NEAR(popups[0]->worldPosition().x, 100, 1e-3);
  EXPECT_EQ(host->journal().take("popup"), (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(engine().click(*popups[0]->find("Remove")));
  host->frames(1);
  EXPECT_TRUE(scene().findAllWithTag("PopUp").empty());

  open("GameScene");
  GameConstantData::showToast(engine(), node("Anchor"), "big");
  EXPECT_FLOAT_EQ(scene().findWithTag("PopUp")->scale().x, 3);
}

TEST_F(Services, SpinnersTurnClockwiseOnlyWhileShown) {
  open("Lobby");
  host->advance(1);  // 50 fixed ticks, 60 frames
  // The default step is 3 degrees a fixed tick, so 50 ticks give -150, and Fast with 5 degrees
  // gives -250. With perFrame the 60 frames count instead: 60 x -3 = -180.
  EXPECT_FLOAT_EQ(node("Icon").rotation(), -150);
  EXPECT_FLOAT_EQ(node("Fast").rotation(), -250);
  EXPECT_FLOAT_EQ(node("Frame").rotation(), -180);
  EXPECT_FLOAT_EQ(node("Canvas/Wait/Icon").rotation(), -150);
  // A hidden spinner neither moves on nor resets: after another second it still stands at -150.
  node("Icon").setActive(false);
  host->advance(1);
  EXPECT_FLOAT_EQ(node("Icon").rotation(), -150);
}

TEST_F(Services, TheWaitingScreensBackKeyOpensTheTeenPattiFirstScene) {
  assets.write("scenes/FirstSceneTeenpatti.json", R"({"nodes":[{"name":"X"}]})");
  open("Lobby");
  engine().pressBack();
  host->frames(1);  // the first frame has no fixed tick; the press waits for one
  EXPECT_EQ(engine().sceneName(), "Lobby");
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "FirstSceneTeenpatti");
}

TEST_F(Services, RotationAndStarAnimationsSwingBackAndForthForever) {
  open("Lobby");
  host->advance(1);
  EXPECT_NEAR(node("Rot").rotation(), 10, 1e-3);
  EXPECT_NEAR(node("Star").scale().x, 1, 1e-3);
  host->advance(1);
  EXPECT_NEAR(node("Rot").rotation(), 0, 1e-3);
  EXPECT_NEAR(node("Star").scale().x, 0.5, 1e-3);
  // A full swing takes 2 seconds, so at 12.5 seconds in all the node is between its ends. The wide
  // bounds leave the exact easing open.
  host->advance(10.5);  // still going, mid-swing
  EXPECT_GT(node("Rot").rotation(), 0.5);
  EXPECT_LT(node("Rot").rotation(), 9.5);
}

TEST_F(Services, ButtonPressScalesUpThenBackWithoutTouchingZ) {
  open("Lobby");
  host->frames(1);  // ButtonAnimation wires its listeners at start
  // Z gets a value of its own, 7, after the start, so a press that wrote all three axes would
  // show.
  node("Press").setScale({1, 1, 7});
  EXPECT_FALSE(engine().click(node("Press")));
  host->advance(0.1);
  EXPECT_NEAR(node("Press").scale().x, 1.5, 1e-3);
  EXPECT_FLOAT_EQ(node("Press").scale().z, 7);
  host->advance(0.1);
  EXPECT_NEAR(node("Press").scale().x, 1, 1e-3);
}

TEST_F(Services, ToastAndShareGoThroughTheDeviceServices) {
  app::GameControllerTeenPatti::showToast(engine(), "hello");
  GameConstantData::shareText(engine(), "join my table 58");
  EXPECT_EQ(host->journal().take("toast"), (std::vector<std::string>{"hello"}));
  EXPECT_EQ(host->journal().take("share"), (std::vector<std::string>{"join my table 58"}));
}

}  // namespace
}  // namespace zv::test
