// What wakes a frame: the engine's judgement of when the next frame is due
// (Engine::nextFrameDue) and its count of changes to what is drawn
// (Engine::changes), which a window uses to sleep while nothing moves.
#include <gtest/gtest.h>

#include "platform/frame_pacer.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

// An update that has work only while busy is set.
struct Blinker : Component {
  ZV_COMPONENT(Blinker)
 public:
  bool busy = false;
  int updates = 0;
  void update() override { ++updates; }
  bool idle() const override { return !busy; }
};

class Waking : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    layout("W", R"({"nodes":[
      {"name":"Panel","size":[400,400],"image":"panel","children":[
        {"name":"Title","size":[300,60],"text":{"text":"Hello"}},
        {"name":"Go","pos":[0,-100],"size":[200,80],"image":"b","button":{}}]},
      {"name":"Hidden","active":false,"image":"x"},
      {"name":"Logic"}]})");
    ASSERT_FALSE(engine().openScene("W"));
  }
  double due() const { return host->engine().nextFrameDue(); }
  bool dueNow() const { return due() <= host->engine().time(); }
  // Frames until the engine wants none right away (at most a second's worth).
  int settle() {
    int n = 0;
    while (dueNow() && n < 60) host->frames(1), ++n;
    return n;
  }
};

TEST_F(Waking, AScreenWhereNothingMovesWantsNoFrameUntilInputOrHandOffWork) {
  // A new scene runs its starts, then settles within a few frames.
  EXPECT_TRUE(dueNow());
  EXPECT_LE(settle(), 3);
  EXPECT_EQ(due(), Engine::kNever);
  const auto before = engine().changes();
  host->frames(10);
  EXPECT_EQ(engine().changes(), before) << "frames where nothing happens change nothing";

  // Hand-off work waits: a frame is due at once, and its item is a change.
  engine().mainQueue().post("test", [] {});
  EXPECT_TRUE(dueNow());
  host->frames(1);
  EXPECT_GT(engine().changes(), before);
  // Frames go on until both a frame and a fixed tick have seen the change.
  EXPECT_TRUE(dueNow());
  EXPECT_LE(settle(), 2);
  EXPECT_EQ(due(), Engine::kNever);

  // Input: a click, and the back key until a fixed tick has seen it.
  int clicks = 0;
  node("Go").btn().onClick.add([&] { ++clicks; });
  settle();
  const auto beforeClick = engine().changes();
  ASSERT_FALSE(engine().click(node("Go")));
  EXPECT_EQ(clicks, 1);
  EXPECT_GT(engine().changes(), beforeClick);
  EXPECT_TRUE(dueNow());
  settle();
  engine().pressBack();
  EXPECT_TRUE(dueNow());
  EXPECT_LE(settle(), 2);
  EXPECT_EQ(due(), Engine::kNever);
}

TEST_F(Waking, EveryChangeToWhatANodeDrawsIsCountedAndAChangeToNothingIsNot) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool counts;
  } cases[] = {
      {"shown", [](Scene& s) { s.find("Hidden")->setActive(true); }, true},
      {"shown again", [](Scene& s) { s.find("Panel")->setActive(true); }, false},
      {"text", [](Scene& s) { s.find("Title")->setText("Bye"); }, true},
      {"same text", [](Scene& s) { s.find("Title")->setText("Hello"); }, false},
      {"colour", [](Scene& s) { s.find("Panel")->img().color.a = 0.5f; }, true},
      {"picture", [](Scene& s) { s.find("Panel")->img().picture = "other"; }, true},
      {"moved",
       [](Scene& s) {
         s.find("Panel")->setPosition({1, 0, 0});
       },
       true},
      {"moved nowhere",
       [](Scene& s) {
         s.find("Panel")->setPosition({0, 0, 0});
       },
       false},
      {"scaled",
       [](Scene& s) {
         s.find("Panel")->setScale({2, 2, 1});
       },
       true},
      {"turned", [](Scene& s) { s.find("Panel")->setRotation(10); }, true},
      {"resized",
       [](Scene& s) {
         s.find("Panel")->setSize({10, 10});
       },
       true},
      {"reordered", [](Scene& s) { s.find("Panel")->setAsLastSibling(); }, true},
      {"child added", [](Scene& s) { s.find("Panel")->addChild("New"); }, true},
      {"moved under another", [](Scene& s) { s.find("Go")->setParent(*s.find("Logic")); }, true},
      {"destroyed", [](Scene& s) { s.find("Title")->destroy(); }, true},
      {"interactable", [](Scene& s) { s.find("Go")->btn().interactable = false; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(engine().openScene("W"));
    settle();
    ASSERT_EQ(due(), Engine::kNever);
    const auto before = engine().changes();
    c.change(scene());
    EXPECT_EQ(engine().changes() != before, c.counts);
    EXPECT_EQ(dueNow(), c.counts) << "a change made between frames wakes a frame to draw it";
  }
}

TEST_F(Waking, ARoutineWaitingOnTimeWantsAFrameAtItsDeadlineAndOneWaitingOnAConditionEveryFrame) {
  Probe& owner = node("Logic").addComponent<Probe>();
  settle();
  bool flag = false;
  int resumed = 0;
  auto timed = [](int& resumed) -> Routine {
    co_await wait(2.5);
    ++resumed;
  };
  const double started = engine().time();
  owner.startRoutine(timed(resumed));
  // The owner's update wants every frame (it has one and is not idle): take
  // it out of the way to see the routine on its own.
  owner.setEnabled(false);
  settle();
  EXPECT_DOUBLE_EQ(due(), started + 2.5);
  host->advance(2.5);
  EXPECT_EQ(resumed, 1);
  EXPECT_LE(settle(), 2);
  EXPECT_EQ(due(), Engine::kNever);

  owner.setEnabled(true);
  auto waiting = [](bool& flag, int& resumed) -> Routine {
    co_await until([&] { return flag; });
    ++resumed;
    co_await nextFrame();
    ++resumed;
  };
  owner.startRoutine(waiting(flag, resumed));
  owner.setEnabled(false);
  host->frames(5);
  EXPECT_TRUE(dueNow()) << "a condition is tested every frame";
  flag = true;
  host->frames(1);
  EXPECT_EQ(resumed, 2);
  EXPECT_TRUE(dueNow()) << "waiting for the next frame";
  host->frames(1);
  EXPECT_EQ(resumed, 3);
  settle();
  EXPECT_EQ(due(), Engine::kNever);
  EXPECT_EQ(scene().scheduler().count(), 0u);
}

TEST_F(Waking, ATweenOrAComponentThatIsNotIdleWantsEveryFrame) {
  settle();
  // A pause first: nothing moves during it, and frames still come.
  scene()
      .tweens()
      .play(node("Panel"), TweenStep::delay(0.25))
      .then(TweenStep::moveTo({100, 0, 0}, 0.25));
  for (int i = 0; i < 29; ++i) {
    host->frames(1);
    ASSERT_TRUE(dueNow()) << "frame " << i;
  }
  EXPECT_LE(settle(), 3);
  EXPECT_EQ(due(), Engine::kNever);
  EXPECT_FLOAT_EQ(node("Panel").position().x, 100);

  // An update counts as motion unless its component says it is idle; hidden
  // or disabled, it wants nothing.
  Blinker& b = node("Logic").addComponent<Blinker>();
  settle();
  EXPECT_EQ(due(), Engine::kNever);
  const int ran = b.updates;
  b.busy = true;
  EXPECT_TRUE(dueNow());
  const auto before = engine().changes();
  host->frames(1);
  EXPECT_EQ(b.updates, ran + 1);
  EXPECT_GT(engine().changes(), before) << "an update that is not idle is drawn";
  node("Logic").setActive(false);
  EXPECT_LE(settle(), 2);
  EXPECT_EQ(due(), Engine::kNever);
  // A component with an update of its own and no say in the matter is busy.
  node("Panel").addComponent<Probe>();
  host->frames(5);
  EXPECT_TRUE(dueNow());
}

TEST(WakingPacer, AFrameAfterAnIdleWaitCoversTheWholeWaitAndRunsOneFixedTick) {
  TempDir assets;
  std::filesystem::create_directories(assets.path() / "scenes");
  Registry registry;
  HostOptions o;
  o.assetsDir = assets.path();
  HeadlessHost host(o, registry);
  Engine& e = host.engine();
  FramePacer pacer(e);
  pacer.stepElapsed(1.0 / 60);
  const auto ticks = e.clock().fixedTicks;
  pacer.stepAfterIdle(30);
  EXPECT_NEAR(e.time(), 30 + 1.0 / 60, 1e-9);
  EXPECT_EQ(e.clock().fixedTicks, ticks + 1);
  // Busy frames still cut a stall short and run every tick.
  pacer.stepElapsed(30);
  EXPECT_NEAR(e.time(), 30.25 + 1.0 / 60, 1e-9);
  EXPECT_EQ(e.clock().fixedTicks, ticks + 1 + 13);
}

}  // namespace
}  // namespace zv::test
