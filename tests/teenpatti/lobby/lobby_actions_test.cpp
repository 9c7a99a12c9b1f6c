// Every Teen Patti action of the lobby screens over their real layouts: what
// each leaves in the session record and which scene it opens. Each case runs
// twice, from a record preset all false and all true, so a cell the action
// must leave alone is seen to stay.
#include <gtest/gtest.h>

#include <optional>

#include "app/session.h"
#include "support/screen_fixture.h"

namespace zv::test {
namespace {

using app::GameControllerTeenPatti;

// Plays lobby screens by clicking nodes of their layouts, then compares the session record, the
// stored chips and the open scene with what each action should leave. The set-up stores a player's
// identity and balance in the preferences, preset fills the record with known values, and a test
// then opens a scene, clicks and checks. The record is made of static members that outlive a scene
// and a test, so it is reset both before and after each test.
class LobbyActions : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    GameControllerTeenPatti::resetForTest();
    // Only the first entry names std::pair: the element type is deduced from it, and the braced
    // entries after it convert to that type.
    for (auto [k, v] : {std::pair{"PLAYER_ID", "42"},
                        {"DISPLAY_NAME", "Asha"},
                        {"UserName", "asha42"},
                        {"Token", "t0k3n"},
                        {"coin", "5000"}})
      prefs().setString(k, v);
  }
  void TearDown() override { GameControllerTeenPatti::resetForTest(); }
  static void preset(bool b) {
    // A marker that no row of the table expects an action to write, so finding it afterwards shows
    // that the cell was left alone.
    GameControllerTeenPatti::GameType = "EARLIER";
    GameControllerTeenPatti::PrivateGameType = "EARLIER";
    GameControllerTeenPatti::isChallenge = b;
    GameControllerTeenPatti::variation = b;
  }
};

TEST_F(LobbyActions, EachActionSetsTheSessionRecordItsWayAndOpensItsScene) {
  // Null and "" mean different things in a row: null expects the preset marker to survive, while
  // "" expects the action to have emptied the cell.
  constexpr const char* kKeep = nullptr;  // the cell stays as it was
  struct Case {
    const char* scene;
    std::vector<const char*> clicks;
    const char* gameType;
    const char* privateType;
    // An empty optional says that the flag must keep its preset value. Play now on the Teen Patti
    // lobby clears the challenge but leaves the variation, so false stays false and true stays
    // true.
    std::optional<bool> challenge, variation;
    const char* opens;
    bool inHandCleared;
  } cases[] = {
      {"MainLobby",
       {"Lobby/Classic"},
       "PUBLIC",
       "",
       false,
       false,
       "AmountSelectionTeenpatti",
       false},
      {"MainLobby",
       {"Lobby/PlayNow"},
       "PUBLIC",
       "",
       false,
       false,
       "AmountSelectionTeenpatti",
       false},
      {"MainLobby",
       {"Lobby/Variation", "VariationPanel/Box/Play"},
       "PUBLIC",
       "",
       false,
       true,
       "AmountSelectionTeenpatti",
       false},
      {"MainLobby", {"Lobby/Private"}, "PRIVATE", kKeep, true, true, "TeenPattiPrivate", false},
      {"MainLobby", {"Lobby/TeenPattiLobby"}, kKeep, kKeep, {}, {}, "LobbyTeenPatti", false},
      {"LobbyTeenPatti", {"PlayNow"}, "PUBLIC", "", false, {}, "AmountSelectionTeenpatti", false},
      // The private screen's own start then makes it a variation table.
      {"LobbyTeenPatti", {"Private"}, "PRIVATE", kKeep, true, true, "TeenPattiPrivate", false},
      {"TeenPattiPrivate", {}, "PRIVATE", kKeep, true, true, "TeenPattiPrivate", false},
      {"TeenPattiPrivate",
       {"CreateTable"},
       "PRIVATE",
       "CREATE_PRIVATE_TABLE",
       true,
       true,
       "AmountSelectionTeenpatti",
       false},
      {"TeenPattiPrivate",
       {"JoinTable"},
       "PRIVATE",
       "JOIN_PRIVATE_TABLE",
       true,
       true,
       "GameScene_Teenpatti",
       true},
      {"TeenPattiPrivate",
       {"PrivateTables", "PrivatePanel/Box/Create"},
       "PRIVATE",
       "CREATE_PRIVATE_TABLE",
       true,
       true,
       "AmountSelectionTeenpatti",
       false},
      {"TeenPattiPrivate",
       {"PrivateTables", "PrivatePanel/Box/Join"},
       "PRIVATE",
       "JOIN_PRIVATE_TABLE",
       true,
       true,
       "GameScene_Teenpatti",
       false},
  };
  for (const auto& c : cases) {
    // One starting value could not tell a flag that was left alone from one set to that same
    // value; the two runs together can.
    for (bool before : {false, true}) {
      std::string what = std::string(c.scene);
      for (const char* b : c.clicks) what += std::string(" > ") + b;
      SCOPED_TRACE(what + (before ? " (from true)" : " (from false)"));
      preset(before);
      // Written again for each run, because joining from the private screen empties it and the
      // next run must start with chips stored.
      prefs().setString("InHand", "2000");
      // The preset comes before the scene opens, since opening alone can change the record: the
      // private screen's row without clicks expects PRIVATE and both flags true.
      open(c.scene);
      for (const char* b : c.clicks) click(b);
      EXPECT_EQ(sceneName(), c.opens);
      EXPECT_EQ(GameControllerTeenPatti::GameType, c.gameType ? c.gameType : "EARLIER");
      EXPECT_EQ(GameControllerTeenPatti::PrivateGameType,
                c.privateType ? c.privateType : "EARLIER");
      EXPECT_EQ(GameControllerTeenPatti::isChallenge, c.challenge.value_or(before));
      EXPECT_EQ(GameControllerTeenPatti::variation, c.variation.value_or(before));
      EXPECT_EQ(prefs().getString("InHand"), c.inHandCleared ? "" : "2000");
      // Takes this run's messages away so that they do not pile up for the next one.
      toasts();
    }
  }
}

TEST_F(LobbyActions, TheTeenPattiLobbySaysWhichTablesPlayNowJoinsAndItsBackKeysLeadHome) {
  open("LobbyTeenPatti");
  EXPECT_EQ(node("PlayNow/Kind").textValue(), "Classic tables at the stake you choose");
  // Variation chosen in the main lobby stays chosen for the Teen Patti lobby's play now.
  open("MainLobby");
  // The choice is made through the panel rather than written to the record, so this also proves
  // that it survives the change of scene.
  click("Lobby/Variation");
  click("VariationPanel/Box/Play");
  open("LobbyTeenPatti");
  EXPECT_EQ(node("PlayNow/Kind").textValue(), "Variation tables: a new twist each round");
  click("PlayNow");
  EXPECT_TRUE(GameControllerTeenPatti::variation);
  EXPECT_EQ(sceneName(), "AmountSelectionTeenpatti");

  struct Case {
    const char* scene;
    const char* panel;  // shown first, or ""
  } cases[] = {{"LobbyTeenPatti", ""},
               {"LobbyTeenPatti", "Back"},
               {"TeenPattiPrivate", ""},
               {"TeenPattiPrivate", "PrivateTables"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.panel);
    open(c.scene);
    // "Back" names the key drawn on the screen; the other rows leave through back() instead.
    if (std::string(c.panel) == "Back") {
      click("Back");
    } else {
      if (*c.panel) {
        click(c.panel);
        EXPECT_TRUE(shown("PrivatePanel"));
      }
      // With the private panel open, a single back() must lead to the main lobby, not merely close
      // the panel.
      back();
    }
    EXPECT_EQ(sceneName(), "MainLobby");
  }
}

TEST_F(LobbyActions, ThePrivatePanelClosesAndTheScreenStaysUsable) {
  open("TeenPattiPrivate");
  EXPECT_FALSE(shown("PrivatePanel"));
  click("PrivateTables");
  EXPECT_TRUE(shown("PrivatePanel"));
  click("PrivatePanel/Box/Close");
  EXPECT_FALSE(shown("PrivatePanel"));
  // A click after closing shows that the panel no longer holds the screen and that its buttons
  // still work.
  click("CreateTable");
  EXPECT_EQ(sceneName(), "AmountSelectionTeenpatti");
}

}  // namespace
}  // namespace zv::test
