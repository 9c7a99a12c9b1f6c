// The engine's one input path (hit testing from the front-most node) and the
// frame pacer that every driver uses.
#include <gtest/gtest.h>

#include "platform/frame_pacer.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

struct Tappable : Component {
  ZV_COMPONENT(Tappable)
 public:
  int taps = 0;
  void onTap() override { ++taps; }
  bool takesTaps() const override { return true; }
};

class Touches : public EngineFixture {
 protected:
  void SetUp() override {
    registry.component<Probe>();
    registry.component<Tappable>();
    registry.action<Probe>("bump", &Probe::bump);
    EngineFixture::SetUp();
    // Go: a button with a label; Token: a tappable object; Cover: a panel
    // drawn over the right half; Name: a text input; Vol: a slider.
    layout("T", R"({"nodes":[
      {"name":"Go","pos":[-200,0],"size":[200,100],"image":"b",
       "components":[{"type":"Probe"}],"button":{"onClick":["Probe.bump"]},
       "children":[{"name":"Label","size":[180,60],"text":{"text":"Go"}}]},
      {"name":"Token","pos":[200,0],"size":[80,80],"image":"t",
       "components":[{"type":"Tappable"}]},
      {"name":"Cover","pos":[200,0],"size":[300,300],"image":"panel","active":false},
      {"name":"Name","pos":[0,300],"size":[400,60],"input":{"text":""}},
      {"name":"Vol","pos":[0,-300],"size":[400,40],"slider":{"min":0,"max":10,"whole":true}}]})");
    ASSERT_FALSE(engine().openScene("T"));
  }
};

TEST_F(Touches, ATouchReachesTheFrontMostNodeThatTakesInput) {
  Probe& go = *node("Go").getComponent<Probe>();
  Tappable& token = *node("Token").getComponent<Tappable>();
  // A touch on a button's label reaches the button.
  EXPECT_EQ(engine().hitTest({-200, 0}), &node("Go"));
  EXPECT_FALSE(engine().touch({-200, 0}));
  EXPECT_EQ(go.count, 1);
  EXPECT_FALSE(engine().touch({220, 20}));
  EXPECT_EQ(token.taps, 1);
  // Nothing there, or outside the node's rectangle.
  EXPECT_TRUE(engine().touch({0, 0}));
  EXPECT_TRUE(engine().touch({-200, 60}));
  // A panel drawn in front keeps the touch from the token behind it.
  node("Cover").setActive(true);
  EXPECT_EQ(engine().hitTest({200, 0}), nullptr);
  EXPECT_TRUE(engine().touch({200, 0}));
  EXPECT_EQ(token.taps, 1);
  // Hidden or scaled nodes are hit where they are drawn.
  node("Cover").setActive(false);
  node("Token").setScale({0.5f, 0.5f, 1});
  EXPECT_EQ(engine().hitTest({230, 0}), nullptr);
  EXPECT_EQ(engine().hitTest({215, 0}), &node("Token"));
}

TEST_F(Touches, ATouchOnASliderSetsItFromTheXAndOnAnInputFocusesIt) {
  EXPECT_FALSE(engine().touch({100, -300}));  // three quarters along
  EXPECT_EQ(node("Vol").slider->value, 8);
  EXPECT_EQ(engine().focusedInput(), nullptr);
  EXPECT_FALSE(engine().touch({0, 300}));
  EXPECT_EQ(engine().focusedInput(), &node("Name"));
  EXPECT_EQ(host->journal().take("device"), (std::vector<std::string>{"keyboard on"}));
  node("Name").setActive(false);
  EXPECT_EQ(engine().focusedInput(), nullptr);
}

TEST_F(Touches, InputOnAWidgetThatIsAbsentOrHiddenFailsAndChangesNothing) {
  Node& go = node("Go");
  EXPECT_TRUE(engine().type(go, "x"));
  EXPECT_TRUE(engine().slide(go, 1));
  EXPECT_TRUE(engine().click(node("Token")));
  go.setActive(false);
  EXPECT_TRUE(engine().click(go));
  EXPECT_TRUE(engine().tap(go));
  EXPECT_EQ(engine().hitTest({-200, 0}), nullptr);
  EXPECT_EQ(node("Go").getComponent<Probe>()->count, 0);
}

TEST(FramePacer, VirtualTimeRunsFiftyTicksAndSixtyFramesInEverySecond) {
  Registry reg;
  HostOptions o;
  // A pacer over a bare engine: exact counts whatever the call pattern.
  HeadlessHost host(o, reg);
  FramePacer pacer(host.engine());
  pacer.advance(0.5);
  pacer.advance(0.25);
  pacer.advance(0.25);
  EXPECT_EQ(pacer.framesRun(), 60);
  EXPECT_EQ(pacer.ticksRun(), 50);
  EXPECT_DOUBLE_EQ(host.engine().clock().time, 1.0);
  // A third of a frame at a time still lands on the frame grid.
  for (int i = 0; i < 9; ++i) pacer.advance(1.0 / 180);
  EXPECT_EQ(pacer.framesRun(), 63);
}

TEST(FramePacer, RealTimeFramesOfAnyLengthKeepTheTickRateAndCutStalls) {
  Registry reg;
  HeadlessHost host({}, reg);
  FramePacer pacer(host.engine());
  // A 144 Hz display for two seconds: 100 ticks, one frame a refresh.
  for (int i = 0; i < 288; ++i) pacer.stepElapsed(1.0 / 144);
  EXPECT_EQ(pacer.framesRun(), 288);
  EXPECT_NEAR(double(pacer.ticksRun()), 100, 1);
  // A five-second stall counts as a quarter of a second, not 250 ticks at once.
  const auto before = pacer.ticksRun();
  pacer.stepElapsed(5);
  EXPECT_LE(pacer.ticksRun() - before, 13);
  EXPECT_NEAR(host.engine().clock().deltaTime, 0.25, 1e-9);
}

}  // namespace
}  // namespace zv::test
