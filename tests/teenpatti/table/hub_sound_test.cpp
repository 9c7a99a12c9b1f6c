// The hub's subscription rules as the table uses them, and the sound player.
#include "table_fixture.h"

namespace zv::teenpatti::test {
namespace {

// A bare subscriber: n tells how many times the hub called it.
struct Counter {
  int n = 0;
  void on() { ++n; }
};

class HubSoundTest : public TableFixture {
 protected:
  // Takes the recorded sounds out of the journal, so each call covers the time since the last. An
  // entry without a clip is reported as "stop".
  std::vector<std::string> clips() {
    std::vector<std::string> out;
    for (auto& e : host->journal().take("sound")) {
      auto j = Json::parse(e);
      out.push_back(j.contains("clip") ? j["clip"].get<std::string>() : "stop");
    }
    return out;
  }
};

TEST_F(HubSoundTest, AHiddenComponentHearsNothingAndLeavingTheTableLeavesNoHandler) {
  EXPECT_GT(GameDelegateTeenPatti::handlerCount(), 0u);
  Node& pot = node("Canvas/BetDetails");
  pot.setActive(false);
  recv(roomInfo(sixPlayers(), 1280));
  EXPECT_EQ(text("Canvas/BetDetails/ChaalValue"), "");
  // Shown again before leaving, so that its handlers too must be gone for the count to reach 0.
  pot.setActive(true);
  ASSERT_FALSE(engine().openScene("MainLobby"));
  host->frames(1);
  EXPECT_EQ(GameDelegateTeenPatti::handlerCount(), 0u);
}

TEST_F(HubSoundTest, ARaiseRunsOverTheListAsItWasWhenItBegan) {
  // The side-show popup hides itself (and so unsubscribes) in its handler; a
  // handler added twice runs twice.
  Counter c;
  // The popup unsubscribes in the middle of the raise, yet both entries of the counter still run,
  // giving 2. One remove takes off one entry, so the next raise adds 1 and gives 3.
  GameDelegateTeenPatti::onHideSideShowPanel.add<&Counter::on>(&c);
  GameDelegateTeenPatti::onHideSideShowPanel.add<&Counter::on>(&c);
  node("Canvas/SideShowPopUp").setActive(true);
  GameDelegateTeenPatti::hideShowPanel();
  EXPECT_FALSE(shown("Canvas/SideShowPopUp"));
  EXPECT_EQ(c.n, 2);
  GameDelegateTeenPatti::onHideSideShowPanel.remove<&Counter::on>(&c);
  GameDelegateTeenPatti::hideShowPanel();
  EXPECT_EQ(c.n, 3);
  // The hub outlives this test and holds a pointer to the local counter, so the second entry has
  // to go before c is destroyed.
  GameDelegateTeenPatti::onHideSideShowPanel.remove<&Counter::on>(&c);
}

TEST_F(HubSoundTest, EachSoundEventPlaysItsClipOnOneSource) {
  using D = GameDelegateTeenPatti;
  D::turnChange();
  D::blindChal();
  D::challChal();
  D::showChaal();
  D::ShowClappingSound();
  D::ShowoDistrubuteCardSound();
  D::ShowCollectBootSound();
  D::ShowStartClockSound();
  // Eight events give nine entries, because starting the clock first stops what the source was
  // playing.
  EXPECT_EQ(clips(),
            (std::vector<std::string>{"Sounds/TeenPatti/turn", "Sounds/TeenPatti/blind",
                                      "Sounds/TeenPatti/chaal", "Sounds/TeenPatti/show",
                                      "Sounds/TeenPatti/clapping", "Sounds/TeenPatti/card",
                                      "Sounds/TeenPatti/coins", "stop", "Sounds/TeenPatti/clock"}));
}

class SilentTableTest : public HubSoundTest {
  // The setting has to be stored before the scene opens, as the table takes it up on opening.
  void beforeOpen() override { prefs().setInt("Sound", 0); }
};

TEST_F(SilentTableTest, StoredSoundOffIsSilentUntilTheSwitchAndTheNextTableIsSilentAgain) {
  GameDelegateTeenPatti::turnChange();
  EXPECT_TRUE(clips().empty());
  ASSERT_FALSE(engine().click(node("Canvas/TopBar/SoundBtn")));
  EXPECT_EQ(node("Canvas/TopBar/SoundBtn").img().picture, "Images_Teenpatti/sound_on");
  GameDelegateTeenPatti::turnChange();
  EXPECT_EQ(clips(), std::vector<std::string>{"Sounds/TeenPatti/turn"});
  EXPECT_EQ(prefs().getInt("Sound"), 0) << "the switch is not stored";
  // Opening the scene again goes back to the stored 0, which drops the switch made on the earlier
  // table.
  ASSERT_FALSE(engine().openScene("GameScene_Teenpatti"));
  host->frames(1);
  GameDelegateTeenPatti::turnChange();
  EXPECT_TRUE(clips().empty());
}

}  // namespace
}  // namespace zv::teenpatti::test
