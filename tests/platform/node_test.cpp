/*
 * Checks how scene nodes are reordered, moved between parents, and found by tag or path. The
 * fixture opens one small scene for each test, with Board rotated and Yard scaled, so that a move
 * between them has to convert the local position through both transforms.
 */
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace zv::test {
namespace {

class Nodes : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    layout("N", R"({"nodes":[{"name":"Board","pos":[10,20],"rot":90,"children":[
        {"name":"A","tag":"Cell"},{"name":"B","tag":"Cell"},{"name":"C"}]},
        {"name":"Yard","pos":[-100,0],"scale":[2,2]}]})");
    ASSERT_FALSE(engine().openScene("N"));
  }
};

TEST_F(Nodes, SiblingOrderCanBeChangedAndIsClamped) {
  Node& c = node("Board/C");
  c.setAsFirstSibling();
  EXPECT_EQ(c.siblingIndex(), 0);
  EXPECT_EQ(node("Board").child(1)->name(), "A");
  // Board has three children, so the highest index is 2 and 99 is cut down to it.
  c.setSiblingIndex(99);
  EXPECT_EQ(c.siblingIndex(), 2);
}

TEST_F(Nodes, ReparentingCanKeepTheWorldPositionAndFollowsTheNewParentsActivity) {
  Node& a = node("Board/A");
  a.setPosition({5, 0, 0});
  const Vec3 world = a.worldPosition();  // rotated 90 degrees: (10, 25)
  EXPECT_NEAR(world.x, 10, 1e-4);
  EXPECT_NEAR(world.y, 25, 1e-4);
  a.setParent(node("Yard"), /*keepWorldPosition=*/true);
  EXPECT_EQ(a.path(), "Yard/A");
  EXPECT_NEAR(a.worldPosition().x, 10, 1e-4);
  EXPECT_NEAR(a.worldPosition().y, 25, 1e-4);
  EXPECT_NEAR(a.position().x, 55, 1e-4);  // (10 - -100) / 2
  node("Yard").setActive(false);
  EXPECT_FALSE(a.activeInHierarchy());
  // Without the keep flag; this step only checks that the node becomes active again under an
  // active parent.
  a.setParent(node("Board"));
  EXPECT_TRUE(a.activeInHierarchy());
}

TEST_F(Nodes, ANodeCannotBecomeItsOwnDescendant) {
  Node& board = node("Board");
  // The move is refused without changing anything: Board stays under the root.
  board.setParent(node("Board/A"));
  EXPECT_EQ(board.parent(), &scene().root());
}

TEST_F(Nodes, LookupsByTagAndPathSkipDestroyedNodes) {
  EXPECT_EQ(scene().findAllWithTag("Cell").size(), 2u);
  node("Board/A").destroy();
  EXPECT_EQ(scene().findAllWithTag("Cell").size(), 1u);
  EXPECT_EQ(scene().find("Board/A"), nullptr);
  // A bare name must not reach the destroyed node either.
  EXPECT_EQ(scene().find("A"), nullptr);
}

}  // namespace
}  // namespace zv::test
