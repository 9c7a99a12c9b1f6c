// The create-table and join-table panels a private table shows.
#include "table_fixture.h"

namespace zv::teenpatti::test {
namespace {

// Drives the host's and the joiner's private-table panels with clicks, typed text and scripted
// messages, and checks the panels, the journal and the calls made to the room service. Each
// fixture writes the static game type in beforeOpen, so the matching panel is already up when its
// test begins. Queues such as the journal are emptied by reading them, so the order of the reads
// matters.
class CreateTableTest : public TableFixture {
  void beforeOpen() override {
    GameControllerTeenPatti::GameType = "PRIVATE";
    GameControllerTeenPatti::PrivateGameType = "CREATE_PRIVATE_TABLE";
  }
};

TEST_F(CreateTableTest, TheHostSharesTheCodeAndStartsOnceAnotherPlayerAsks) {
  EXPECT_TRUE(shown("Canvas/CreateTablePanel"));
  EXPECT_EQ(text("Canvas/CreateTablePanel/Box/Title"),
            "Share this code to play with your friends.");
  Node& start = node("Canvas/CreateTablePanel/Box/StartBtn");
  EXPECT_FALSE(start.button->interactable);
  GameDelegateTeenPatti::ShowPrivateTableCode("40123");
  EXPECT_EQ(text("Canvas/CreateTablePanel/Box/TableCode"), "40123");
  // The strip is checked only after time has advanced, because the test stores the ID in the
  // preferences and calls nothing that redraws it.
  prefs().setString("ROOM_ID", "40123");
  host->advance(0.05);
  EXPECT_EQ(text("Canvas/RoomStrip/RoomDetail"), "ROOM ID : 40123");
  ASSERT_FALSE(engine().click(node("Canvas/CreateTablePanel/Box/ShareBtn")));
  EXPECT_EQ(host->journal().take("share"),
            std::vector<std::string>{"Your friend asha have invited you to play teenpatti in a "
                                     "private room . Please enter this code 40123 to join your "
                                     "friend."});
  // The host's own request, relayed back, changes nothing.
  recv(R"({"TAG":"GAME_REQUEST","DISPLAY_NAME":"asha"})", "7");
  EXPECT_FALSE(start.button->interactable);
  // This request differs from the last in both name and sender, so either could tell the guest
  // apart here.
  recv(R"({"TAG":"GAME_REQUEST","DISPLAY_NAME":"ravi"})", "11");
  EXPECT_TRUE(start.button->interactable);
  ASSERT_FALSE(engine().click(start));
  EXPECT_EQ(sentOne(), R"({"TAG":"START_GAME"})");
  EXPECT_FALSE(shown("Canvas/CreateTablePanel"));
  // Starting the game hid the panel, so it is brought back first; otherwise the boot below would
  // have nothing to hide.
  controller().Invite();
  EXPECT_TRUE(shown("Canvas/CreateTablePanel"));
  recv(boot("7", 5000));
  EXPECT_FALSE(shown("Canvas/CreateTablePanel")) << "the round has begun";
}

class JoinTableTest : public TableFixture {
  void beforeOpen() override {
    GameControllerTeenPatti::GameType = "PRIVATE";
    GameControllerTeenPatti::PrivateGameType = "JOIN_PRIVATE_TABLE";
  }
};

TEST_F(JoinTableTest, AnEmptyCodeIsRefusedAndATypedOneJoinsThatRoom) {
  EXPECT_TRUE(shown("Canvas/JoinTablePanel"));
  EXPECT_EQ(text("Canvas/JoinTablePanel/Box/Title"), "Enter table code to join  game.");
  ASSERT_FALSE(room().result("connect", 0, ""));
  host->frames(1);
  // Drops the calls made while connecting, so that the empty list below speaks for the refused
  // join alone.
  room().takeCalls();
  ASSERT_FALSE(engine().click(node("Canvas/JoinTablePanel/Box/JoinBtn")));
  EXPECT_EQ(host->journal().take("toast"),
            std::vector<std::string>{"Please enter table code to join game?"});
  EXPECT_TRUE(room().takeCalls().empty());
  ASSERT_FALSE(engine().type(node("Canvas/JoinTablePanel/Box/TableCode"), " 40123"));
  ASSERT_FALSE(engine().click(node("Canvas/JoinTablePanel/Box/JoinBtn")));
  // One space separates the operation from its argument and the second was typed: the code is not
  // trimmed.
  EXPECT_EQ(room().takeCalls(), std::vector<std::string>{"joinRoom  40123"}) << "as typed";
  EXPECT_FALSE(shown("Canvas/JoinTablePanel"));
}

}  // namespace
}  // namespace zv::teenpatti::test
