// The main lobby over the real layout: start, the balance check and its
// replies, the back key, and the actions of both games.
#include <gtest/gtest.h>

#include "app/session.h"
#include "support/screen_fixture.h"

namespace zv::test {
namespace {

using app::GameControllerTeenPatti;

// Drives the main lobby in a headless host, from the stored profile through the balance check to
// the buttons and the back key. storeProfile fills the preferences that the scene reads as it
// starts, so it must run before openLobby. Opening the lobby sends GET_COIN, which stays pending
// until a test answers it with reply or fail, usually with a body built by coin. Results are then
// read from the nodes, the preferences, the host's journal and the static session record.
class MainLobby : public ScreenFixture {
 protected:
  // The base SetUp goes first because prefs() reaches into the host that it creates.
  void SetUp() override {
    ScreenFixture::SetUp();
    storeProfile();
  }
  // Clearing first lets a test call this again after a sign-out or a changed balance and start
  // from the same state.
  void storeProfile() {
    prefs().clear();
    // Only the first entry names std::pair; it fixes the element type, and the other braced pairs
    // convert to it.
    for (auto [k, v] : {std::pair{"PLAYER_ID", "42"},
                        {"DISPLAY_NAME", "Asha"},
                        {"UserName", "asha42"},
                        {"Token", "t0k3n"},
                        {"coin", "1000"},
                        {"Picture", "3"}})
      prefs().setString(k, v);
  }
  // The toasts read here are dropped, so that a test compares only those raised after the lobby
  // opened.
  void openLobby() {
    open("MainLobby");
    toasts();
  }
  // The defaults describe a reply that opens no panel: games running, version 1.0 and the token
  // that storeProfile saved. The arguments go into the JSON unescaped, so they must not contain
  // quotes or backslashes.
  static std::string coin(const std::string& balance, const std::string& running = "1",
                          const std::string& version = "1.0", const std::string& token = "t0k3n") {
    return okReply(R"({"balance":")" + balance + R"(","token":")" + token +
                   R"(","game_running":")" + running +
                   R"(","stop_reason":"Back at six.","app_version":")" + version + R"("})");
  }
  bool loading() { return shown("LoadingScreen"); }
};

TEST_F(MainLobby, StartShowsTheStoredProfileAndChecksTheBalanceWithTheSession) {
  openLobby();
  EXPECT_EQ(node("Lobby/TopBar/Name").textValue(), "Asha");
  EXPECT_EQ(node("Lobby/TopBar/Coins").textValue(), "1000");
  EXPECT_EQ(node("Lobby/TopBar/Avatar").image->picture, "Avtar/3");
  // storeProfile cleared this key, so the 1 was written while the lobby started.
  EXPECT_EQ(prefs().getInt("Sound"), 1);
  EXPECT_EQ(host->journal().take("device"), std::vector<std::string>{"portrait"});
  EXPECT_TRUE(loading());
  auto sent = requests("GET_COIN");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields,
            (FormFields{{"TAG", "GET_COIN"}, {"username", "asha42"}, {"token", "t0k3n"}}));
}

TEST_F(MainLobby, EveryKindOfBalanceReplyIsHandledAsTheLobbyPromises) {
  // For a transport failure, body is the error text instead of a reply. Versions compare as
  // decimal numbers: 1.10 counts as 1.1 and is below 1.9, while 1.0.2 is no number and prompts
  // nothing. A balance of 1250 is taken over only when the running flag is 1; with 0 or "yes" the
  // stored 1000 stays. A reply that is not JSON leaves the loading screen up.
  struct Case {
    const char* what;
    bool transport;
    std::string body;
    const char* ours;  // the application's own version
    bool loading, maintenance, update;
    const char* coin;  // stored and shown afterwards
    const char* scene;
    const char* toast;
  } cases[] = {
      {"games running", false, coin("1250"), "1.0", false, false, false, "1250", "MainLobby", ""},
      {"a newer version", false, coin("1250", "1", "1.1"), "1.0", false, false, true, "1250",
       "MainLobby", ""},
      {"1.10 is older than 1.9", false, coin("1250", "1", "1.10"), "1.9", false, false, false,
       "1250", "MainLobby", ""},
      {"a version that is no number", false, coin("1250", "1", "1.0.2"), "1.0", false, false, false,
       "1250", "MainLobby", ""},
      {"games stopped", false, coin("1250", "0"), "1.0", false, true, false, "1000", "MainLobby",
       ""},
      {"a running flag that is no number", false, coin("1250", "yes"), "1.0", false, false, false,
       "1000", "MainLobby", ""},
      {"a refusal", false, refusal("Unknown TAG."), "1.0", false, false, false, "1000", "MainLobby",
       ""},
      {"not JSON", false, "<html>", "1.0", true, false, false, "1000", "MainLobby", ""},
      {"a transport failure", true, "Couldn't connect to server", "1.0", false, false, false,
       "1000", "MainLobby", "Could not reach the server. Your balance may be out of date."},
      {"another device's session", false,
       R"({"status":"OK","message":"Session expired. Please log in again.","data":[)"
       R"({"balance":"","token":"SESSION_EXPIRED","game_running":"0",)"
       R"("stop_reason":"Session expired. Please log in again.","app_version":"1.0"}]})",
       "1.0", false, false, false, "", "LogIn", "Session expired. Please log in again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have stored 1250, so the profile is put back before the lobby opens.
    storeProfile();
    host->device().version = c.ours;
    openLobby();
    if (c.transport)
      fail("GET_COIN", c.body);
    else
      reply("GET_COIN", c.body);
    EXPECT_EQ(sceneName(), c.scene);
    // Reading the toasts takes them from the journal, so they are kept in a variable for both
    // branches.
    auto t = toasts();
    if (*c.toast)
      EXPECT_EQ(t, std::vector<std::string>{c.toast});
    else
      EXPECT_TRUE(t.empty());
    EXPECT_EQ(prefs().getString("coin"), c.coin);
    // The remaining checks look up lobby nodes, and node() throws for one that the LogIn scene
    // does not have.
    if (sceneName() != "MainLobby") {
      EXPECT_EQ(prefs().getString("PLAYER_ID"), "") << "signed out";
      continue;
    }
    EXPECT_EQ(loading(), c.loading);
    EXPECT_EQ(shown("MaintenancePanel"), c.maintenance);
    EXPECT_EQ(shown("AppUpdatePopUp"), c.update);
    EXPECT_EQ(node("Lobby/TopBar/Coins").textValue(), c.coin);
    if (c.maintenance) {
      EXPECT_EQ(node("MaintenancePanel/Box/Text").textValue(), "Back at six.");
    }
  }
}

TEST_F(MainLobby, TheUpdatePromptOpensTheStorePage) {
  engine().settings().storeUrl = "https://store.example/zenvora";
  openLobby();
  // No device version is set here, so the prompt relies on the host's default being below 2.0.
  reply("GET_COIN", coin("1000", "1", "2.0"));
  click("AppUpdatePopUp/Box/UpdateButton");
  EXPECT_EQ(host->journal().take("opened"),
            std::vector<std::string>{"https://store.example/zenvora"});
  click("Lobby/TopBar/Share");
  EXPECT_EQ(shares(),
            std::vector<std::string>{"Invite your friend for play TeenPatti Download Now : "
                                     "https://store.example/zenvora"});
}

TEST_F(MainLobby, AStoredBalanceThatIsNoNumberStopsTheStartButNotTheCheck) {
  // This has to come before openLobby, because the start reads the stored balance.
  prefs().setString("coin", "");
  openLobby();
  // The start gave up at the balance before it wrote Sound, which the first test sees as 1.
  EXPECT_EQ(prefs().getInt("Sound"), 0);
  EXPECT_EQ(node("Lobby/TopBar/Name").textValue(), "") << "labels stay as designed";
  EXPECT_EQ(requests("GET_COIN").size(), 1u);
  reply("GET_COIN", coin("900"));
  EXPECT_EQ(node("Lobby/TopBar/Coins").textValue(), "900");
}

TEST_F(MainLobby, BackTwiceLogsOutButBackNoBackOnlyShowsTheDialogAgain) {
  openLobby();
  // The balance is answered first so that the loading screen is gone before the back key is tried.
  reply("GET_COIN", coin("1000"));
  back();
  EXPECT_TRUE(shown("LogoutPanel"));
  // No also forgets the first press. The next back therefore counts as a first one and shows the
  // dialog, and only the one after it logs out.
  click("LogoutPanel/Box/No");
  back();
  EXPECT_TRUE(shown("LogoutPanel")) << "one press shows the dialog and nothing more";
  EXPECT_EQ(sceneName(), "MainLobby");
  back();
  EXPECT_EQ(sceneName(), "LogIn");
  // Logging out empties the whole store, not just the session's keys.
  EXPECT_TRUE(prefs().dump().empty());
}

TEST_F(MainLobby, TeenPattiActionsSetTheSessionRecordAndSayWhenTheirScreensAreMissing) {
  struct Case {
    const char* button;
    const char* scene;
    const char* gameType;
    bool challenge, variation;
  } cases[] = {{"PlayNow", "AmountSelectionTeenpatti", "PUBLIC", false, false},
               {"Classic", "AmountSelectionTeenpatti", "PUBLIC", false, false},
               {"VariationPanel/Box/Play", "AmountSelectionTeenpatti", "PUBLIC", false, true},
               {"Private", "TeenPattiPrivate", "PRIVATE", true, true}};
  // Only the scratch copy loses these layouts; the repository's own files stay as they are.
  for (const char* s : {"AmountSelectionTeenpatti", "TeenPattiPrivate"})
    std::filesystem::remove(assets.path() / "scenes" / (std::string(s) + ".json"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // The record is static and outlives each openLobby. A leftover value is planted so that the
    // public buttons can be seen to clear it and Private to keep it.
    GameControllerTeenPatti::PrivateGameType = "JOIN_PRIVATE_TABLE";
    openLobby();
    // A button given as a path sits in the variation panel, which has to be opened first.
    if (std::string(c.button).find('/') != std::string::npos) click("Lobby/Variation");
    click(c.button);
    EXPECT_EQ(GameControllerTeenPatti::GameType, c.gameType);
    EXPECT_EQ(GameControllerTeenPatti::isChallenge, c.challenge);
    EXPECT_EQ(GameControllerTeenPatti::variation, c.variation);
    EXPECT_EQ(GameControllerTeenPatti::PrivateGameType, c.challenge ? "JOIN_PRIVATE_TABLE" : "")
        << "private tables keep the last choice";
    EXPECT_EQ(sceneName(), "MainLobby");
    EXPECT_EQ(toasts(), std::vector<std::string>{"Teen Patti tables are not available yet."});
  }
  // Once the screen is part of the build the same button opens it.
  assets.write("scenes/AmountSelectionTeenpatti.json", R"({"nodes":[{"name":"Here"}]})");
  // One named node is enough of a layout for the scene to open, and the host need not be rebuilt
  // to find it.
  openLobby();
  click("PlayNow");
  EXPECT_EQ(sceneName(), "AmountSelectionTeenpatti");
}

TEST_F(MainLobby, LudoOpensTheLudoLobbyAndPanelsOpenAndClose) {
  openLobby();
  click("Lobby/Ludo");
  EXPECT_EQ(sceneName(), "LobiScene");
  // The Ludo button left the lobby, so it is opened again for the panels. No balance reply is
  // given in this test, so the clicks run while the check is still pending.
  openLobby();
  click("Lobby/TopBar/Info");
  EXPECT_TRUE(shown("InformationPanel"));
  click("InformationPanel/Box/OK");
  EXPECT_FALSE(shown("InformationPanel"));
  click("Lobby/BottomBar/Logout");
  EXPECT_TRUE(shown("LogoutPanel"));
  click("LogoutPanel/Box/Yes");
  EXPECT_EQ(sceneName(), "LogIn");
}

}  // namespace
}  // namespace zv::test
