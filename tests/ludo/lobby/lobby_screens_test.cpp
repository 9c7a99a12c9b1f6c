// The Ludo lobby and its account screens over the real layouts.
#include <gtest/gtest.h>

#include "ludo/lobby/ludo_backend.h"
#include "ludo/lobby/middle_panel.h"
#include "support/screen_fixture.h"

namespace zv::test {
namespace {

// Each test starts in LobiScene as a signed-in player with a balance of 200. The preferences are
// written before the scene opens because the lobby reads and changes them while opening.
// PRIVATE_TABLE_TYPE and ROOM_ID are given values on purpose, so that a test can see the lobby
// empty them.
class LudoLobby : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    for (auto [k, v] : {std::pair{"PLAYER_ID", "42"},
                        {"ConnectionId", "42"},
                        {"DISPLAY_NAME", "asha"},
                        {"Token", "t0k3n"},
                        {"UserName", "asha42"},
                        {"coin", "200"},
                        {"Picture", "3"},
                        {"PRIVATE_TABLE_TYPE", "JOIN_TABLE"},
                        {"ROOM_ID", "77"}})
      prefs().setString(k, v);
    open("LobiScene");
  }
  std::vector<std::string> sounds() { return host->journal().take("sound"); }
  ludo::MiddlePanel& carousel() { return *node("@MiddlePanel").getComponent<ludo::MiddlePanel>(); }
};

TEST_F(LudoLobby, OpeningTheLobbySetsItsKeysPlaysMusicAndAsksForBalanceAndPayouts) {
  EXPECT_EQ(prefs().getInt("MUSIC_ON"), 1);
  EXPECT_EQ(prefs().getInt("GOTI_LIMIT"), 4);
  EXPECT_EQ(prefs().getString("PRIVATE_TABLE_TYPE"), "");
  EXPECT_EQ(prefs().getString("ROOM_ID"), "");
  EXPECT_TRUE(host->audio().isPlaying("LobbyMusic"));
  // The header shows the stored display name as it is, while the top bar shows it with a capital
  // first letter.
  EXPECT_EQ(node("Lobby/Header/Name").textValue(), "asha");
  EXPECT_EQ(node("TopBar/Name").textValue(), "Asha");
  EXPECT_EQ(node("TopBar/Pic").image->picture, "Avtar/3");
  auto sent = http().takeRequests();
  ASSERT_EQ(sent.size(), 2u);
  // Keyed by tag so that the checks do not depend on which request went out first. The same player
  // number travels as id in one request and as user_id in the other.
  std::map<std::string, FormFields> byTag;
  for (auto& r : sent) byTag[r.tag] = r.fields;
  EXPECT_EQ(byTag["USER_INFO"],
            (FormFields{{"TAG", "USER_INFO"}, {"id", "42"}, {"token", "t0k3n"}}));
  EXPECT_EQ(byTag["GET_ACCOUNT"],
            (FormFields{{"TAG", "GET_ACCOUNT"}, {"user_id", "42"}, {"token", "t0k3n"}}));
  reply("GET_ACCOUNT",
        okReply(R"({"id":"42","name":"Asha Rao","number":"1234","ifsc":"ZV0001","mobile":"900"})"));
  EXPECT_EQ(prefs().getString("AccountHolderNames"), "Asha Rao");
  EXPECT_EQ(prefs().getString("AccountNumber"), "1234");
  EXPECT_EQ(prefs().getString("IFSC"), "ZV0001");
  EXPECT_EQ(prefs().getString("PaytmMobile"), "900");
}

TEST_F(LudoLobby, EveryAvatarOfTheLobbyIsChosenByTheStoredPictureNumber) {
  // The older "AVTAR-n" form and a plain number name the same built-in picture;
  // an address or nothing shows the default picture, never a made-up name.
  struct Case {
    // Goes into the Picture preference. AVTAR-12-x gives 12, so what follows the second dash is
    // dropped, while ../x in the number's place falls back to the default picture.
    const char* stored;
    const char* picture;
  } cases[] = {{"AVTAR-7", "Avtar/7"},           {"7", "Avtar/7"},
               {"AVTAR-12-x", "Avtar/12"},       {"", "images/user-default"},
               {"AVTAR", "images/user-default"}, {"AVTAR-../x", "images/user-default"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    prefs().setString("Picture", c.stored);
    // The scene is opened again in each round because the avatar is chosen from the preference
    // when the lobby is built.
    open("LobiScene");
    EXPECT_EQ(node("Lobby/Header/Avatar").image->picture, c.picture);
    // The top bar is compared for the four other values; for an empty value and the bare word
    // AVTAR the header alone is checked.
    if (*c.stored && std::string(c.stored) != "AVTAR") {
      EXPECT_EQ(node("TopBar/Pic").image->picture, c.picture);
    }
  }
}

TEST_F(LudoLobby, TheBalanceRefreshStoresTheBalanceAndTheReferralValues) {
  reply("USER_INFO", okReply(R"({"coin":"250","referral_code":"ZV7K2Q","referral_coin":"50",)"
                             R"("app_download_url":"https://get.example/game/ludo.apk"})"));
  EXPECT_EQ(prefs().getString("coin"), "250");
  EXPECT_EQ(node("TopBar/Coin").textValue(), "250");
  EXPECT_EQ(prefs().getString("REFREL_CODE"), "ZV7K2Q");
  // A backend that sends only the balance leaves the referral values alone.
  call("TopBar.UpdateUserCoin");
  // The first reply answered the request made on opening, so the call above makes a new one for
  // this reply to answer.
  reply("USER_INFO", okReply(R"({"coin":"260"})"));
  EXPECT_EQ(prefs().getString("REFREL_CODE"), "ZV7K2Q");
  call("BottomScript.PeopleAction");
  // The address in the text came with the first reply. The second reply carried no address and
  // left the stored one in place, just as it left the referral code.
  EXPECT_EQ(shares(), std::vector<std::string>{
                          "asha is invite you to play Orvanta Ludo. Please download the game from: "
                          "https://get.example/game/ludo.apk"});
}

TEST_F(LudoLobby, WithoutADownloadAddressFromTheBackendInvitationsUseItsOwn) {
  reply("USER_INFO", okReply(R"({"coin":"250"})"));
  call("BottomScript.PeopleAction");
  ASSERT_EQ(shares().size(), 1u);
  // The reply named no download address, so after the invitation the preference holds the link
  // that appDownloadLink builds from the engine's ludoUrl setting.
  EXPECT_EQ(prefs().getString("APP_DOWNLOAD_URL"),
            ludo::appDownloadLink(host->engine().settings().ludoUrl));
  EXPECT_TRUE(prefs().getString("APP_DOWNLOAD_URL").ends_with("/game/ludo.apk"));
}

TEST_F(LudoLobby, ARefusedRefreshSignsThePlayerOutToTheLoginScreen) {
  reply("USER_INFO", refusal("Session expired. Please log in again."));
  // The change to the login screen is looked for two frames after the refusal, not straight after
  // the reply.
  host->frames(2);
  EXPECT_EQ(sceneName(), "LogIn");
  // Signing out empties the session keys and also the stored name, picture and balance, so the
  // next player does not start with this one's details under those keys.
  for (const char* k : {"ConnectionId", "DISPLAY_NAME", "Picture", "coin", "PLAYER_ID", "Token"})
    EXPECT_EQ(prefs().getString(k), "") << k;
}

// A reply that cannot be read is not a refusal. The player must stay signed in with the old
// balance of 200, or a short network failure would throw them out to the login screen.
TEST_F(LudoLobby, BalanceRepliesThatCannotBeReadChangeNothing) {
  struct Case {
    const char* what;
    bool transport;
    const char* body;
  } cases[] = {{"not JSON", false, "<html>"},
               {"an empty body", false, ""},
               {"no balance in the record", false, R"({"status":"OK","data":[{"id":"42"}]})"},
               {"no record", false, R"({"status":"OK","data":[]})"},
               {"a transport failure", true, "Couldn't connect to server"},
               {"a time-out", true, "Timeout was reached"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round asks for the balance again so that there is a request for its reply or failure to
    // answer.
    call("TopBar.UpdateUserCoin");
    if (c.transport)
      fail("USER_INFO", c.body);
    else
      reply("USER_INFO", c.body);
    EXPECT_EQ(sceneName(), "LobiScene");
    EXPECT_EQ(prefs().getString("coin"), "200");
    EXPECT_EQ(prefs().getString("Token"), "t0k3n");
  }
  // The record is well formed and carries a balance, so the sign-out comes from the status alone:
  // OK is matched with its case.
  reply("USER_INFO", R"({"status":"ok","data":[{"coin":"5"}]})");
  host->frames(2);
  EXPECT_EQ(sceneName(), "LogIn") << "a lower-case ok is a refusal";
}

TEST_F(LudoLobby, EachWayToPlayStoresItsTableChoice) {
  struct Case {
    const char* op;
    int roomType, gameType, userLimit;
    // True for the two entries that ask for a stake first: they stay in the lobby with the panel
    // open, while the other two go straight to the match screen.
    bool stakePanel;
    const char* scene;
  } cases[] = {{"LobiScript.one_on_one", 1, 1, 2, true, "LobiScene"},
               {"LobiScript.one_on_Four", 1, 2, 4, true, "LobiScene"},
               {"LobiScript.PlayWithFrnds", 2, 2, 2, false, "GameScene"},
               {"LobiScript.PracticeGame", 2, 3, 2, false, "GameScene"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // PlayWithFrnds leaves for GameScene, so the round after it has to reopen the lobby before its
    // own entry can be called.
    if (sceneName() != "LobiScene") open("LobiScene");
    call(c.op);
    EXPECT_EQ(sceneName(), c.scene);
    EXPECT_EQ(prefs().getInt("ROOM_TYPE"), c.roomType);
    EXPECT_EQ(prefs().getInt("GAME_TYPE"), c.gameType);
    EXPECT_EQ(prefs().getInt("USER_LIMIT"), c.userLimit);
    if (c.stakePanel) {
      EXPECT_TRUE(shown("StakePanel"));
    }
  }
}

TEST_F(LudoLobby, TheStakePanelChecksTheFeeAgainstTheBalanceOncePerClick) {
  click("TwoPlayers");
  // Opening the panel already picks a stake: 50 is stored and its button drawn as selected before
  // any stake is clicked.
  EXPECT_EQ(prefs().getInt("ENTRY_FEE"), 50);
  EXPECT_EQ(node("StakePanel/Box/50").image->picture, "images/Button_coins_selected");
  click("StakePanel/Box/200");
  EXPECT_EQ(prefs().getInt("ENTRY_FEE"), 200) << "a fee equal to the balance is enough";
  click("StakePanel/Box/500");
  // 500 is more than the balance of 200, so the stored fee stays at 200 although the clicked
  // button is drawn as selected.
  EXPECT_EQ(prefs().getInt("ENTRY_FEE"), 200);
  EXPECT_EQ(node("StakePanel/Box/500").image->picture, "images/Button_coins_selected");
  EXPECT_EQ(toasts(), std::vector<std::string>{"You do not have sufficient coin."});
  // Shown again, the panel still answers a click once.
  click("StakePanel/Box/Close");
  click("FourPlayers");
  click("StakePanel/Box/500");
  // toasts() hands over what was recorded and empties the record, so this counts the last click
  // alone. A click handler added again each time the panel is shown would make it two.
  EXPECT_EQ(toasts().size(), 1u);
  // 2 is the room type that the friends entry stores. The panel is closed and shown again so that
  // it meets the new value, and it then marks the table as one to create.
  prefs().setInt("ROOM_TYPE", 2);
  click("StakePanel/Box/Close");
  call("Panels.show", {"StakePanel"});
  EXPECT_EQ(prefs().getString("PRIVATE_TABLE_TYPE"), "CREATE_TABLE");
  click("StakePanel/Box/Play");
  EXPECT_EQ(sceneName(), "GameScene");
}

TEST_F(LudoLobby, TheCarouselCentresEachWayToPlayInTurn) {
  EXPECT_EQ(carousel().centre(), 0);
  // Three clicks go from 0 to 1 to 2 and back to 0, a full round, so the checks after the loop
  // find the first entry in the middle and the first dot lit.
  for (int expect : {1, 2, 0}) {
    click("LeftBtn");
    // The clock is moved on before the centre is read, to give the slide time to end.
    host->advance(1.05);
    EXPECT_EQ(carousel().centre(), expect);
  }
  EXPECT_EQ(node("Lobby/MiddlePanel/OneOnOne").position().x, 0);
  EXPECT_EQ(node("Lobby/MiddlePanel/Dots/Dot1").image->picture, "images/new/selected");
  click("RightBtn");
  host->advance(1.05);
  EXPECT_EQ(carousel().centre(), 1);
  EXPECT_EQ(node("Lobby/MiddlePanel/Friends").position().x, 0);
}

TEST_F(LudoLobby, TheMusicSwitchStopsAndRestartsTheLobbyMusic) {
  // Sound starts at 0 so that the last click has a change to show. Music needs no such step, since
  // opening the lobby sets MUSIC_ON to 1.
  prefs().setInt("Sound", 0);
  click("BottomBar/Settings");
  EXPECT_EQ(node("SettingPanel/Box/Music").image->picture, "images/new/selected_box");
  click("SettingPanel/Box/Music");
  EXPECT_FALSE(host->audio().isPlaying("LobbyMusic"));
  EXPECT_EQ(prefs().getInt("MUSIC_ON"), 0);
  EXPECT_EQ(node("SettingPanel/Box/Music").image->picture, "images/new/unselected_box");
  click("SettingPanel/Box/Music");
  EXPECT_TRUE(host->audio().isPlaying("LobbyMusic"));
  click("SettingPanel/Box/Sound");
  EXPECT_EQ(prefs().getInt("Sound"), 1);
}

TEST_F(LudoLobby, TheTransactionListsShowRowsOrSayThereAreNone) {
  click("TopBar/Menu");
  click("MenuPanel/Items/Transactions");
  // Choosing a list closes the menu, and the panel shows its loading sign until the reply comes.
  EXPECT_FALSE(shown("MenuPanel"));
  EXPECT_TRUE(shown("TransactionPanel/Box/Loading"));
  reply("PAYMENT_HISTORY",
        R"({"status":"OK","message":"","data":[{"request_id":"R1","payed_amount":"100",)"
        R"("payment_date":"2026-12-01","status":"1"},{"request_id":"R2","payed_amount":"50",)"
        R"("payment_date":"2026-12-02","status":"0"}]})");
  auto rows = scene().findAllWithTag("purchase");
  ASSERT_EQ(rows.size(), 2u);
  // Rows keep the order of the reply, so R2 is the second, and a status of 1 is written out as
  // Success.
  EXPECT_EQ(rows[1]->find("Id")->textValue(), "R2");
  EXPECT_EQ(rows[0]->find("Status")->textValue(), "Success");
  EXPECT_FALSE(shown("TransactionPanel/Box/NoRecord"));
  click("TransactionPanel/Box/RedeemTab");
  host->frames(1);
  // The purchase rows are gone one frame after the tab is changed, before the redeem reply has
  // come, so the two lists never mix on the panel.
  EXPECT_TRUE(scene().findAllWithTag("purchase").empty());
  // The same text that signs the player out on a balance refresh raises a popup here and shows the
  // no-record line. The panel stays usable, as the next clicks rely on.
  reply("REDEEM_HISTORY", refusal("Session expired. Please log in again."));
  EXPECT_TRUE(shown("TransactionPanel/Box/NoRecord"));
  EXPECT_EQ(popups(), std::vector<std::string>{"Session expired. Please log in again."});
  click("TransactionPanel/Box/PurchaseTab");
  // A transport failure has to end the wait too, or the loading sign would stay up with no reply
  // to remove it.
  fail("PAYMENT_HISTORY", "Couldn't connect to server");
  EXPECT_FALSE(shown("TransactionPanel/Box/Loading"));
  click("TransactionPanel/Box/RedeemTab");
  // An accepted reply with an empty list shows the no-record line just as a refused one does.
  reply("REDEEM_HISTORY", R"({"status":"OK","message":"No redemptions yet.","data":[]})");
  EXPECT_TRUE(shown("TransactionPanel/Box/NoRecord"));
}

TEST_F(LudoLobby, TheMenuHidesPasswordChangeForSocialAccountsAndLeadsToThePages) {
  // A stored PLAYER_FBID is what makes this a social account. It is set before the menu is opened,
  // because the menu decides then which items to show.
  prefs().setString("PLAYER_FBID", "fb-1");
  click("TopBar/Menu");
  EXPECT_FALSE(shown("MenuPanel/Items/ChangePassword"));
  click("MenuPanel/Items/Exit");
  EXPECT_TRUE(shown("QuitPanel"));
  click("QuitPanel/Box/Yes");
  // The test device notes the wish to quit instead of ending the process, so the test can go on
  // and open the lobby again.
  EXPECT_TRUE(host->device().quitRequested());
  open("LobiScene");
  click("TopBar/Menu");
  click("MenuPanel/Items/ReferFriends");
  EXPECT_EQ(sceneName(), "ShareApp");
  back();
  EXPECT_EQ(sceneName(), "LobiScene");
  click("TopBar/Menu");
  click("MenuPanel/Items/Complaint");
  EXPECT_EQ(sceneName(), "ComplaintScene");
  back();
  EXPECT_EQ(sceneName(), "LobiScene");
}

TEST_F(LudoLobby, TheReferralPageSharesTheCodeWithItsTexts) {
  // The code, the coin amount and the address are stored before the page opens, and all three
  // appear in the shared text: 50 becomes "free 50 Rs worth of coins".
  prefs().setString("REFREL_CODE", "ZV7K2Q");
  prefs().setString("REFERRAL_COIN_FOR_OLD_PLAYER", "50");
  prefs().setString("APP_DOWNLOAD_URL", "https://get.example/game/ludo.apk");
  open("ShareApp");
  EXPECT_EQ(node("Page/Card/Code").textValue(), "ZV7K2Q");
  click("Page/Share");
  EXPECT_EQ(shares(),
            std::vector<std::string>{
                "asha invited you to play Orvanta Ludo. Please enter referral code ZV7K2Q "
                "and get free 50 Rs worth of coins. Please download the game from: "
                "https://get.example/game/ludo.apk"});
  click("Header/Back");
  EXPECT_EQ(sceneName(), "LobiScene");
}

TEST_F(LudoLobby, BackReturnsToTheMainLobbyAndTheMusicEndsWithTheLobby) {
  sounds();
  back();
  EXPECT_EQ(sceneName(), "MainLobby");
  // Leaving has to stop the music, or the Ludo track would play on over the main lobby.
  EXPECT_FALSE(host->audio().isPlaying("LobbyMusic"));
}

TEST_F(LudoLobby, TheBottomLogoutSignsOutAndTheFeePopupsWantAStake) {
  call("OneOnOneScript.Showpopup", {"Quick", "play"});
  // The two arguments become the title, joined by a space, and the popup comes up with the 10
  // button drawn as selected.
  EXPECT_EQ(node("OneOnOnePopup/Box/Title").textValue(), "Quick play");
  EXPECT_EQ(node("OneOnOnePopup/Box/10").image->picture, "images/Button_coins_selected");
  call("OneOnOneScript.ClosedPanelAction");
  // Once the popup has been closed, PlayNow finds no stake chosen: it asks for one and stays in
  // the lobby.
  call("OneOnOneScript.PlayNow");
  EXPECT_EQ(popups(), std::vector<std::string>{"First select the coin to start game."});
  EXPECT_EQ(sceneName(), "LobiScene");
  click("BottomBar/Logout");
  host->frames(2);
  EXPECT_EQ(sceneName(), "LogIn");
  EXPECT_EQ(prefs().getString("Token"), "");
}

}  // namespace
}  // namespace zv::test
