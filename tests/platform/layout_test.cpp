/*
 * Exercises loading a scene from a JSON layout, from the error texts to the way node references
 * are resolved. The fixture opens a known scene first, so a failed load can be told from one that
 * half replaced it. openScene returns an error value that is false on success, which is why
 * success is asserted with ASSERT_FALSE. The later tests follow references through loading,
 * cloning and template instances.
 */
#include <gtest/gtest.h>

#include "platform/layout.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

class Layouts : public EngineFixture {
 protected:
  void SetUp() override {
    registry.component<Probe>();
    EngineFixture::SetUp();
    // Root/Keep is the marker that the failure tests look up to prove that this scene is still the
    // open one.
    layout("Good", R"({"nodes":[{"name":"Root","children":[{"name":"Keep"}]}]})");
    ASSERT_FALSE(engine().openScene("Good"));
  }
};

TEST_F(Layouts, AMalformedLayoutNamesFileNodeAndFaultAndTheSceneStays) {
  struct Case {
    const char* body;
    const char* expect;
  } cases[] = {
      {R"({"nodes":[{"name":"A",)", "not valid JSON"},
      {R"({"nodes":[{"name":"A","children":[{"name":"B","colour":1}]}]})", "\"A/B\": unknown key"},
      {R"({"nodes":[{"name":"A","components":[{"type":"Nope"}]}]})", "unknown component type"},
      {R"({"nodes":[{"name":"A","components":[{"type":"Probe","fields":{"cuont":1}}]}]})",
       "unknown field \"cuont\""},
      {R"({"nodes":[{"name":"A","components":[{"type":"Probe","fields":{"count":"1"}}]}]})",
       "must be an integer"},
      {R"({"nodes":[{"name":"A","components":[{"type":"Probe","fields":{"target":"A/Z"}}]}]})",
       "no node at \"A/Z\""},
      {R"({"nodes":[{"name":"A","button":{"onClick":["Nobody.nothing"]}}]})", "unknown operation"},
      {R"({"nodes":[{"pos":[1,2]}]})", "needs a non-empty \"name\""},
      {R"({"nodes":[{"name":"A","pos":[1]}]})", "array of 2 or 3 numbers"},
      {R"([1,2])", "\"nodes\" array"},
  };
  // Each body replaces the layout "Bad", and its error must hold both the file name and the fault.
  // Since every round ends with "Good" still open, the cases do not affect each other.
  for (auto& c : cases) {
    layout("Bad", c.body);
    auto err = engine().openScene("Bad");
    ASSERT_TRUE(err) << c.body;
    EXPECT_NE(err.message().find("Bad.json"), std::string::npos) << *err;
    EXPECT_NE(err.message().find(c.expect), std::string::npos) << *err;
    EXPECT_EQ(engine().sceneName(), "Good");
    EXPECT_NE(scene().find("Root/Keep"), nullptr);
  }
}

TEST_F(Layouts, OpeningAnUndefinedOrUnsafeNameIsLoggedAndChangesNothing) {
  for (const char* name : {"Missing", "../Good", "/etc/passwd", ""}) {
    // Emptying the log first ties the warning found below to this name and not to the previous
    // one.
    host->log().take();
    EXPECT_TRUE(engine().openScene(name));
    EXPECT_EQ(engine().sceneName(), "Good");
    EXPECT_FALSE(host->log().take(LogLevel::Warn).empty()) << name;
  }
}

TEST_F(Layouts, FieldsBindBeforeAwakeIncludingForwardAndRelativeReferences) {
  // "B/C" stands after A in the layout, so it can only be resolved once all nodes exist. In
  // targets, "." is the component's own node, "./Kid" its child, "^" the scene root, and null
  // stays a null pointer.
  layout("Refs", R"({"nodes":[{"name":"A","components":[{"type":"Probe","fields":{
      "id":"x","count":3,"target":"B/C","targets":[".","./Kid","^",null],
      "tint":[1,0,0],"spot":[30,-30,0]}}],
      "children":[{"name":"Kid"}]},{"name":"B","children":[{"name":"C"}]}]})");
  ASSERT_FALSE(engine().openScene("Refs"));
  auto* p = node("A").getComponent<Probe>();
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->target, &node("B/C"));
  ASSERT_EQ(p->targets.size(), 4u);
  EXPECT_EQ(p->targets[0], &node("A"));
  EXPECT_EQ(p->targets[1], &node("A/Kid"));
  EXPECT_EQ(p->targets[2], &scene().root());
  EXPECT_EQ(p->targets[3], nullptr);
  // Three numbers are enough for a colour; alpha then becomes 1.
  EXPECT_EQ(p->tint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(p->spot, (Vec3{30, -30, 0}));
}

TEST_F(Layouts, AClonePointsItsReferencesIntoTheCopy) {
  layout("Tpl", R"({"nodes":[{"name":"Goti","components":[{"type":"Probe","fields":{
      "id":"g","target":"Goti/Face","targets":["Other"]}}],"children":[{"name":"Face"}]},
      {"name":"Other"},{"name":"Yard"}]})");
  ASSERT_FALSE(engine().openScene("Tpl"));
  // The second argument is the new parent, and the copy keeps the template's name, hence the path
  // Yard/Goti.
  Node& copy = scene().clone(node("Goti"), node("Yard"));
  auto* p = copy.getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->target, copy.find("Face")) << "inside the template: points into the clone";
  EXPECT_EQ(p->targets[0], &node("Other")) << "outside the template: the same node";
  EXPECT_EQ(copy.path(), "Yard/Goti");
}

TEST_F(Layouts, ATemplateInstanceResolvesItsOwnReferences) {
  // The layout name has a folder part, so that folder is made before the layout is stored.
  std::filesystem::create_directories(assets.path() / "scenes" / "_tpl");
  layout("_tpl/Card", R"({"nodes":[{"name":"Card","tag":"Card",
      "components":[{"type":"Probe","fields":{"target":"Face"}}],
      "children":[{"name":"Face"}]}]})");
  Node& where = node("Root");
  // "Face" is resolved from the instance's top node. Read from the scene's top it would name
  // nothing, because the card hangs below Root.
  Node& card = instantiateTemplate(scene(), "_tpl/Card", where);
  EXPECT_EQ(card.tag(), "Card");
  EXPECT_TRUE(card.activeInHierarchy());
  EXPECT_EQ(scene().findWithTag("Card"), &card);
  EXPECT_EQ(card.getComponent<Probe>()->target, card.find("Face"));
}

}  // namespace
}  // namespace zv::test
