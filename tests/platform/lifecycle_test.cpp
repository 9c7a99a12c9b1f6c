/*
 * Pins down the order in which components are awoken, enabled, started, updated, disabled and
 * destroyed. Probe components append "id.event" to a shared record, and each test clears it, does
 * one thing and compares what was added. Host frames are stepped by hand, so effects that come at
 * once can be told from those that wait for a frame. The last tests cover scene changes from a
 * callback, throwing updates and button clicks.
 */
#include <gtest/gtest.h>

#include "probe.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

// Fails on every update, to show that one component's exception does not end the frame for the
// others.
struct Thrower : Component {
  ZV_COMPONENT(Thrower)
 public:
  void update() override { throw std::runtime_error("boom"); }
};

class Lifecycle : public EngineFixture {
 protected:
  void SetUp() override {
    registry.component<Probe>();
    registry.action<Probe>("bump", &Probe::bump);
    EngineFixture::SetUp();
    // The tests compare whole lists, so nothing recorded earlier may remain.
    calls().clear();
    layout("Life", R"({"nodes":[
      {"name":"A","components":[{"type":"Probe","fields":{"id":"a"}}],"children":[
        {"name":"B","components":[{"type":"Probe","fields":{"id":"b"}}]},
        {"name":"C","active":false,"components":[{"type":"Probe","fields":{"id":"c"}}]}]}]})");
    ASSERT_FALSE(engine().openScene("Life"));
  }
  Probe& probe(const std::string& n) { return *node(n).getComponent<Probe>(); }
};

TEST_F(Lifecycle, AwakeAndEnableRunAtOpenAndStartBeforeTheFirstUpdate) {
  // The parent comes before the child, and each component is awoken and enabled before the next
  // one is awoken. C is inactive and leaves no entry.
  EXPECT_EQ(calls(), (std::vector<std::string>{"a.awake", "a.onEnable", "b.awake", "b.onEnable"}));
  calls().clear();
  host->frames(1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"a.start", "b.start"}));
  // One frame both started and updated the component, so start does not cost it a frame.
  EXPECT_EQ(probe("A").updates, 1);
  EXPECT_EQ(probe("C").updates, 0) << "an inactive node's component never updates";
}

TEST_F(Lifecycle, HidingAnAncestorDisablesTheSubtreeAndShowingItEnablesItAgain) {
  host->frames(1);
  calls().clear();
  node("A").setActive(false);
  EXPECT_EQ(calls(), (std::vector<std::string>{"a.onDisable", "b.onDisable"}));
  EXPECT_FALSE(node("A/B").activeInHierarchy());
  // Only the node's own flag is unchanged; activeInHierarchy also depends on the ancestors.
  EXPECT_TRUE(node("A/B").activeSelf());
  calls().clear();
  node("A").setActive(true);
  EXPECT_EQ(calls(), (std::vector<std::string>{"a.onEnable", "b.onEnable"}));
}

TEST_F(Lifecycle, AComponentFirstShownLaterIsAwokenThenAndStartsOnTheNextStep) {
  host->frames(1);
  calls().clear();
  node("A/C").setActive(true);
  EXPECT_EQ(calls(), (std::vector<std::string>{"c.awake", "c.onEnable"}));
  host->frames(1);
  EXPECT_EQ(calls().back(), "c.start");
  EXPECT_EQ(probe("A/C").updates, 1);
}

TEST_F(Lifecycle, DestroyDisablesAndDestroysAtOnceAndFreesAtTheEndOfTheFrame) {
  host->frames(1);
  calls().clear();
  node("A/B").destroy();
  EXPECT_EQ(calls(), (std::vector<std::string>{"b.onDisable", "b.onDestroy"}));
  EXPECT_EQ(scene().find("A/B"), nullptr) << "a destroyed node is skipped by lookups at once";
  host->frames(1);
  // A had two children, B and C. Lookups skipped B at once, but it is gone from the child count
  // only after the frame.
  EXPECT_EQ(node("A").childCount(), 1u);
}

TEST_F(Lifecycle, OpeningAnotherSceneTearsDownEveryAwokenComponent) {
  host->frames(1);
  calls().clear();
  layout("Other", R"({"nodes":[{"name":"X"}]})");
  // The expected order has all onDisable calls before the first onDestroy, so no component is
  // destroyed while another is still enabled.
  ASSERT_FALSE(engine().openScene("Other"));
  // c was never shown, so it was never awoken and gets no onDestroy either.
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"a.onDisable", "b.onDisable", "a.onDestroy", "b.onDestroy"}));
}

TEST_F(Lifecycle, ASceneOpenedFromANetworkCallbackTakesOverAfterTheCallbackReturns) {
  layout("Next", R"({"nodes":[{"name":"N"}]})");
  Probe& a = probe("A");
  std::string seenAfterOpen;
  a.own(host->fakeHttp()->postForm("u", {{"TAG", "LOGIN"}}, [&](const HttpResponse&) {
    // The open reports success at once, yet the old scene must survive until the callback returns,
    // since the callback still reads from component a.
    EXPECT_FALSE(engine().openScene("Next"));
    seenAfterOpen = a.id;  // the requesting component still exists here
  }));
  host->fakeHttp()->reply("LOGIN", "{}");
  host->frames(1);
  EXPECT_EQ(seenAfterOpen, "a");
  EXPECT_EQ(engine().sceneName(), "Next");
}

TEST_F(Lifecycle, UpdatesThrowingAreLoggedAndOthersStillRun) {
  node("A").addComponent<Thrower>();
  host->log().take();
  host->frames(1);
  EXPECT_EQ(probe("A/B").updates, 1);
  auto entries = host->log().take(LogLevel::Error);
  ASSERT_FALSE(entries.empty());
  // The log entry's source is the component type's name, so a failing update can be traced to its
  // type.
  EXPECT_EQ(entries[0].source, "Thrower");
  EXPECT_NE(entries[0].message.find("boom"), std::string::npos);
}

TEST_F(Lifecycle, ClickRunsBoundOperationsOnlyWhenActiveAndInteractable) {
  // The buttons carry no Probe themselves; the operation reaches the one on their parent Panel,
  // whose count shows whether it ran.
  layout("Buttons", R"({"nodes":[{"name":"Panel","components":[{"type":"Probe"}],"children":[
      {"name":"Go","button":{"onClick":["Probe.bump"]}},
      {"name":"Off","button":{"interactable":false,"onClick":["Probe.bump"]}}]}]})");
  ASSERT_FALSE(engine().openScene("Buttons"));
  EXPECT_FALSE(engine().click(node("Go")));
  EXPECT_EQ(probe("Panel").count, 1);
  // A refused click returns an error. Go is refused below for another reason: its own flag is
  // still on, but its parent is hidden.
  EXPECT_TRUE(engine().click(node("Off")));
  node("Panel").setActive(false);
  EXPECT_TRUE(engine().click(node("Go")));
  EXPECT_EQ(probe("Panel").count, 1);
}

}  // namespace
}  // namespace zv::test
