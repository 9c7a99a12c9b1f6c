/*
 * Checks which scene the app's start and exit screens lead to and what they do to the stored
 * preferences. The Shell fixture copies the repository's router layouts next to one-node
 * destination scenes, and Dialogs adds a scene with the quit, logout, leave and update panels.
 * Tests set preferences first, since these are what the routers decide by, then open a scene or
 * call an operation, run a frame where routing needs one, and read the scene name. The last two
 * tests use static members only and need no engine.
 */
#include <gtest/gtest.h>

#include <fstream>
#include "app/dialogs.h"
#include "app/player_details.h"
#include "app/session.h"

#include "support/host_fixture.h"

namespace zv::test {
namespace {

using app::GameControllerTeenPatti;

class Shell : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Stand-ins for the screens the router leads to.
    for (const char* s : {"LogIn", "MainLobby"}) layout(s, R"({"nodes":[{"name":"Here"}]})");
    assets.write("scenes/Splash.json", readRepo("Splash"));
    assets.write("scenes/firstScene.json", readRepo("firstScene"));
    assets.write("scenes/FirstSceneTeenpatti.json", readRepo("FirstSceneTeenpatti"));
  }
  // Reads the whole layout as text; the empty braces make the end-of-stream iterator. A file that
  // cannot be opened gives an empty string, with no error at this point.
  static std::string readRepo(const std::string& scene) {
    std::ifstream in(repoAssets() / "scenes" / (scene + ".json"));
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(Shell, StartUpRoutesByTheStoredAccountIdAlone) {
  struct Case {
    const char* playerId;
    const char* expect;
  } cases[] = {{"", "LogIn"}, {"42", "MainLobby"}};
  for (auto& c : cases) {
    // Preferences outlast a scene change, so each case clears what the one before it stored.
    engine().prefs().clear();
    engine().prefs().setString(app::PlayerDetails::PLAYER_ID, c.playerId);
    engine().prefs().setString("Token", "");  // no token, no network: still routes
    ASSERT_FALSE(engine().openScene("Splash"));
    host->frames(1);
    EXPECT_EQ(engine().sceneName(), c.expect) << "PLAYER_ID=\"" << c.playerId << "\"";
    EXPECT_TRUE(host->fakeHttp()->takeRequests().empty());
  }
}

TEST_F(Shell, TheTwoLeftOpenScenesRouteAsDecided) {
  engine().prefs().setString("PLAYER_ID", "9");
  ASSERT_FALSE(engine().openScene("firstScene"));
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "MainLobby");
  ASSERT_FALSE(engine().openScene("FirstSceneTeenpatti"));
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "MainLobby");
}

class Dialogs : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    layout("Dlg", R"({"nodes":[{"name":"Canvas","children":[
      {"name":"Quit","components":[{"type":"QuitApplicationTeenpatti","fields":{"title":"./Title"}}],
       "children":[{"name":"Title","text":""},
                   {"name":"No","button":{"onClick":["QuitApplicationTeenpatti.no"]}}]},
      {"name":"Logout","active":false,"components":[{"type":"LogoutPanel"}],"children":[
        {"name":"Yes","button":{"onClick":["LogoutPanel.yes"]}}]},
      {"name":"Logout2","components":[{"type":"LogoutScript"}]},
      {"name":"Leave","components":[{"type":"QuitGame"}]},
      {"name":"Version","components":[{"type":"VersionPopUp","fields":{"url":"https://store.example/zenvora"}}],
       "children":[{"name":"Update","button":{"onClick":["VersionPopUp.openStore"]}}]}]}]})");
    // Logout is laid out inactive, so a test can press back both before and after showing it. The
    // frame after opening lets the components start before a test looks at them.
    ASSERT_FALSE(engine().openScene("Dlg"));
    host->frames(1);
  }
};

TEST_F(Dialogs, QuitSetsItsTitleAndItsNegativeButtonHidesThePanel) {
  EXPECT_EQ(node("Canvas/Quit/Title").textValue(), "Are you sure ou want to quit the game?");
  EXPECT_FALSE(engine().click(node("Canvas/Quit/No")));
  EXPECT_FALSE(node("Quit").activeSelf());
  EXPECT_FALSE(host->device().quitRequested());
  // The panel is hidden by now, yet its operation can still be called by name, which needs no
  // click on a visible button.
  EXPECT_FALSE(engine().callOperation("QuitApplicationTeenpatti.yes", {}));
  EXPECT_TRUE(host->device().quitRequested());
}

TEST_F(Dialogs, BackWhileTheLogoutPanelIsShownLogsOutAndClearsEverything) {
  engine().prefs().setString("PLAYER_ID", "42");
  engine().prefs().setInt("Sound", 1);
  // The first press shows that nothing else in the scene reacts to the back key, so the later
  // change to LogIn comes from the shown panel.
  engine().pressBack();
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "Dlg") << "a hidden logout panel ignores the back key";
  node("Logout").setActive(true);
  engine().pressBack();
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "LogIn");
  EXPECT_TRUE(engine().prefs().dump().empty());
  // An absent integer reads as 0, so the stored 1 must really be gone.
  EXPECT_EQ(engine().prefs().getInt("Sound"), 0);
}

TEST_F(Dialogs, TheSecondLogoutClearsThenOpensFirstSceneWhichRoutesToLogin) {
  engine().prefs().setString("PLAYER_ID", "42");
  EXPECT_FALSE(engine().callOperation("LogoutScript.yes", {}));
  // This logout takes two steps. The call itself opens firstScene, and one frame later that scene
  // finds no account id and moves on to LogIn; the other logout panel goes there directly.
  EXPECT_EQ(engine().sceneName(), "firstScene");
  host->frames(1);
  EXPECT_EQ(engine().sceneName(), "LogIn");
}

TEST_F(Dialogs, LeaveOpensTheMainLobbyAndTheUpdatePromptOpensTheStorePage) {
  EXPECT_FALSE(engine().click(node("Canvas/Version/Update")));
  EXPECT_EQ(host->journal().take("opened"),
            (std::vector<std::string>{"https://store.example/zenvora"}));
  EXPECT_FALSE(engine().callOperation("QuitGame.yes", {}));
  EXPECT_EQ(engine().sceneName(), "MainLobby");
}

TEST(UppercaseFirst, UpperCasesOnlyTheFirstCharacter) {
  struct Case {
    const char* in;
    // The last pair shows that the rest of the text keeps its case: only the first r of "rAJ
    // kumar" changes.
    const char* out;
  } cases[] = {{"", ""},   {"asha", "Asha"},          {"Asha", "Asha"}, {"9lives", "9lives"},
               {"a", "A"}, {"rAJ kumar", "RAJ kumar"}};
  for (auto& c : cases) EXPECT_EQ(GameControllerTeenPatti::UppercaseFirst(c.in), c.out);
}

TEST(SessionRecord, StartsWithItsInitialValues) {
  // The fields are static and outlive a test, so without the reset their values would depend on
  // which tests ran before.
  GameControllerTeenPatti::resetForTest();
  EXPECT_EQ(GameControllerTeenPatti::TipAmt, 10);
  EXPECT_FLOAT_EQ(GameControllerTeenPatti::countTimer, 20);
  EXPECT_TRUE(GameControllerTeenPatti::isSoundOn);
  EXPECT_EQ(GameControllerTeenPatti::BootAmount, 0);
  EXPECT_EQ(GameControllerTeenPatti::GameType, "");
  // Two constants share the name PLAYER_ID but hold different keys, so using one for the other
  // reads another preference.
  EXPECT_STREQ(app::GetPlayerDetailsTags::PLAYER_ID, "ConnectionId");
  EXPECT_STREQ(app::PlayerDetails::PLAYER_ID, "PLAYER_ID");
}

}  // namespace
}  // namespace zv::test
