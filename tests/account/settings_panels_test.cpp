// The settings and password panels of the main lobby.
#include <gtest/gtest.h>

#include "support/screen_fixture.h"

namespace zv::test {
namespace {

// Drives the main lobby's settings and password panels through the screen fixture: a test starts
// from a signed-in account held in the preferences, clicks and types into nodes by path, then
// checks the nodes, toasts, preferences and recorded requests. SetUp leaves the settings panel
// open, and changeTo relies on that to reach the password panel and press Send. A test plays the
// backend itself by passing a reply for a request's tag, so a reply has to come after the click
// that sends the request.
class SettingsPanels : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The account must be stored before the lobby opens: the panel's texts, the avatar and the
    // request's id and token are later checked against these values.
    for (auto [k, v] : {std::pair{"PLAYER_ID", "42"},
                        {"DISPLAY_NAME", "Asha"},
                        {"Mobile", "9000000001"},
                        {"UserName", "asha42"},
                        {"Token", "t0k3n"},
                        {"ConnectionId", "42"},
                        {"coin", "1000"},
                        {"Picture", "3"}})
      prefs().setString(k, v);
    open("MainLobby");
    // Takes the requests made while the lobby opened, so that a test's own checks see just what it
    // caused.
    http().takeRequests();
    click("Lobby/TopBar/Settings");
  }
  // Needs the settings panel showing, since the way in is its ChangePassword button. It checks
  // nothing after Send, so accepted, refused and mismatched pairs can all use it.
  void changeTo(const std::string& a, const std::string& b) {
    click("SettingsPanel/Box/ChangePassword");
    type("ChangePasswordPanel/Box/password", a);
    type("ChangePasswordPanel/Box/Confpassword", b);
    click("ChangePasswordPanel/Box/Send");
  }
};

TEST_F(SettingsPanels, TheSettingsPanelShowsTheAccountAndFlipsTheSwitches) {
  EXPECT_EQ(node("SettingsPanel/Box/Profile").textValue(), "Asha");
  EXPECT_EQ(node("SettingsPanel/Box/UserName").textValue(), "asha42");
  EXPECT_EQ(node("SettingsPanel/Box/Mobile").textValue(), "9000000001");
  EXPECT_EQ(node("SettingsPanel/Box/Avatar").image->picture, "Avtar/3");
  EXPECT_FALSE(shown("SettingsPanel/Box/Sound/Off"));
  // SetUp stores no Sound value, and the switch still shows as on. The first click therefore
  // stores 0 and swaps the pictures, and the second stores 1.
  click("SettingsPanel/Box/Sound");
  EXPECT_EQ(prefs().getInt("Sound"), 0);
  EXPECT_TRUE(shown("SettingsPanel/Box/Sound/Off"));
  EXPECT_FALSE(shown("SettingsPanel/Box/Sound/On"));
  click("SettingsPanel/Box/Sound");
  EXPECT_EQ(prefs().getInt("Sound"), 1);
  click("SettingsPanel/Box/Vibration");
  EXPECT_TRUE(shown("SettingsPanel/Box/Vibration/Off"));
  click("SettingsPanel/Box/UpdateName");
  EXPECT_TRUE(shown("UpdateNamePanel"));
  EXPECT_FALSE(shown("SettingsPanel"));
}

TEST_F(SettingsPanels, TheMobileNumberShowsOnceWhenTheAccountsUserNameIsThatNumber) {
  // The reference backend names every account by the mobile number it signed
  // up with; a user name of its own still gets its line.
  auto linesShowing = [&](const std::string& text) {
    int count = 0;
    // A lambda cannot name itself, so it is passed to itself in order to recurse. Hidden nodes add
    // nothing to the count, even when they still hold the text.
    auto walk = [&](auto& self, const Node& n) -> void {
      if (n.activeInHierarchy() && n.textValue() == text) ++count;
      for (auto& c : n.children()) self(self, *c);
    };
    walk(walk, node("SettingsPanel/Box"));
    return count;
  };
  EXPECT_EQ(linesShowing("asha42"), 1);
  EXPECT_EQ(linesShowing("9000000001"), 1);
  prefs().setString("UserName", "9000000001");
  // Opens the lobby again with the changed preference. The number is now both user name and mobile
  // number, yet one line may show it.
  open("MainLobby");
  click("Lobby/TopBar/Settings");
  EXPECT_EQ(linesShowing("9000000001"), 1);
  EXPECT_EQ(node("SettingsPanel/Box/Mobile").textValue(), "9000000001");
}

TEST_F(SettingsPanels, ThePasswordPanelChecksBothFieldsBeforeSending) {
  struct Case {
    const char *a, *b, *toast;
  } cases[] = {{"", "x", "Please enter password."},
               {"secret-2", "", "Please enter confirm password"},
               {"secret-2", "secret-3", "Password not match"}};
  // The whole toast list is compared each time, so a row passes only if its message is the one
  // toast since the last check. The first row's fields also differ from each other, but the empty
  // password is reported first.
  for (auto& c : cases) {
    changeTo(c.a, c.b);
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
  }
  EXPECT_TRUE(requests("NEW_PASSWORD").empty());
}

TEST_F(SettingsPanels, AChangedPasswordEndsTheSessionOnThisScreenAndOpensLogIn) {
  changeTo("secret-2", "secret-2");
  auto sent = requests("NEW_PASSWORD");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(
      sent[0].fields,
      (FormFields{
          {"TAG", "NEW_PASSWORD"}, {"id", "42"}, {"password", "secret-2"}, {"token", "t0k3n"}}));
  reply("NEW_PASSWORD", R"({"status":"OK","message":"Password changed.","data":[]})");
  EXPECT_EQ(sceneName(), "LogIn");
  // An absent key also reads as the empty string, so this holds whether a key is removed or
  // blanked.
  for (const char* k : {"ConnectionId", "DISPLAY_NAME", "Picture", "Email", "coin", "Password"})
    EXPECT_EQ(prefs().getString(k), "") << k;
  // The player id stays although ConnectionId, which held the same 42, is emptied.
  EXPECT_EQ(prefs().getString("PLAYER_ID"), "42");
}

TEST_F(SettingsPanels, ARefusedChangeClosesThePanelWithTheReason) {
  changeTo("secret-2", "secret-2");
  reply("NEW_PASSWORD", refusal("Session expired. Please log in again."));
  EXPECT_EQ(sceneName(), "MainLobby");
  EXPECT_FALSE(shown("ChangePasswordPanel"));
  EXPECT_EQ(toasts(), std::vector<std::string>{"Session expired. Please log in again."});
  // The name is among the values an accepted change clears, so finding it here shows that the
  // refusal did not end the session.
  EXPECT_EQ(prefs().getString("DISPLAY_NAME"), "Asha");
}

TEST_F(SettingsPanels, ShowingThePasswordUnmasksBothAndReopeningEmptiesThem) {
  changeTo("secret-2", "secret-3");
  // The mismatched pair was only a way to fill both fields and keep the panel open; its toast is
  // taken here and not checked.
  toasts();
  EXPECT_TRUE(node("ChangePasswordPanel/Box/password").input->masked);
  click("ChangePasswordPanel/Box/Show");
  EXPECT_FALSE(node("ChangePasswordPanel/Box/password").input->masked);
  EXPECT_FALSE(node("ChangePasswordPanel/Box/Confpassword").input->masked);
  click("ChangePasswordPanel/Box/Close");
  click("SettingsPanel/Box/ChangePassword");
  EXPECT_EQ(node("ChangePasswordPanel/Box/password").input->text, "");
  EXPECT_EQ(node("ChangePasswordPanel/Box/Confpassword").input->text, "");
}

}  // namespace
}  // namespace zv::test
