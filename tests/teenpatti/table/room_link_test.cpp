// The table's link to the room service: it stands in for the room client's
// sender only while no room client has installed one.
#include "table_fixture.h"

namespace zv::teenpatti::test {
namespace {

class RoomClientFirstTest : public TableFixture {
 protected:
  void beforeOpen() override {
    TeenPattiOutbox::sender = [this](const std::string& t) { mine.push_back(t); };
  }
  void TearDown() override {
    TeenPattiOutbox::sender = nullptr;
    TableFixture::TearDown();
  }
  std::vector<std::string> mine;
};

TEST_F(RoomClientFirstTest, ARoomClientsSenderIsLeftInPlace) {
  ASSERT_FALSE(engine().click(node("Canvas/TopBar/ProfitBtn")));
  EXPECT_EQ(mine, std::vector<std::string>{R"({"TAG":"MY_PROFIT","PLAYER_ID":"7"})"});
  EXPECT_TRUE(sent().empty());
  ASSERT_FALSE(engine().openScene("MainLobby"));
  host->frames(1);
  EXPECT_TRUE(TeenPattiOutbox::sender) << "the table took away nothing it did not install";
}

class RoomLinkTest : public TableFixture {};

TEST_F(RoomLinkTest, TheLinkSendsThroughTheRoomServiceUntilTheTableCloses) {
  ASSERT_FALSE(engine().click(node("Canvas/TopBar/ProfitBtn")));
  EXPECT_EQ(sent(), std::vector<std::string>{R"({"TAG":"MY_PROFIT","PLAYER_ID":"7"})"});
  ASSERT_FALSE(engine().openScene("MainLobby"));
  host->frames(1);
  EXPECT_FALSE(TeenPattiOutbox::sender);
  EXPECT_FALSE(TeenPattiOutbox::disconnecter);
  room().receive("teenpatti", R"({"TAG":"START_NEW_GAME"})");
  host->frames(1);  // nothing of the table is left to hear it
}

}  // namespace
}  // namespace zv::teenpatti::test
