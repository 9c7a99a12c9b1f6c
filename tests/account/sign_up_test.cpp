// The sign-up screen over the real layout: validation, the avatar picker, and
// the login that follows a new account so that it has a session.
#include <gtest/gtest.h>

#include "support/screen_fixture.h"

namespace zv::test {
namespace {

// Fills in the Create screen, presses SignUp and plays the backend's replies, checking the scene,
// preferences, toasts and recorded requests along the way. A sign-up reply with a token signs the
// player in at once, while one without leads to a LOGIN request whose reply brings the session.
// That fixes the order in the tests: SIGNUP has to be answered before there is a LOGIN to answer.
// The client's own checks speak through ShowMsgPanel, the backend's refusals through toasts.
class SignUp : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    open("Create");
  }
  // Types into all five fields on every call, the empty ones too, so nothing from an earlier row
  // of a table stays behind in the form.
  void fill(const std::string& name, const std::string& mobile, const std::string& password,
            const std::string& confirm, const std::string& ref = "") {
    type("playerName", name);
    type("mobileNo", mobile);
    type("playerPassword", password);
    type("playerConfPassword", confirm);
    type("refCode", ref);
  }
  // A hidden panel gives the empty string because its text node holds words even when no message
  // was shown; reading the node directly would report text the player cannot see.
  std::string message() {
    Node& panel = node("ShowMsgPanel");
    return panel.activeInHierarchy() ? panel.find("Box/msg")->textValue() : "";
  }
  bool spinning() { return shown("CreatePanel/Card/Loading"); }
};

TEST_F(SignUp, EachCheckShowsItsMessageAndStopsTheRequest) {
  struct Case {
    const char *name, *mobile, *password, *confirm, *message;
  } cases[] = {
      {"", "", "", "", "Please Enter Your Name"},
      {"Asha", "", "secret-1", "secret-1", "Enter Mobile No"},
      {"Asha", "900000000", "secret-1", "secret-1", "Invalid Mobile No"},
      {"Asha", "9000000001", "", "secret-1", "Enter Password"},
      {"Asha", "9000000001", "secret-1", "", "Enter Password"},
      {"Asha", "9000000001", "secret-1", "Secret-1", "InValid  Confirm Password"},
  };
  // Each row passes the checks of the rows above it, which pins their order: name, mobile number,
  // its length, password, confirmation, match. 900000000 has nine characters and is refused, while
  // 9000000001 has ten and gets through. The last row differs only in the case of one letter, so
  // the comparison must respect case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    fill(c.name, c.mobile, c.password, c.confirm);
    click("SignUp");
    EXPECT_EQ(message(), c.message);
    EXPECT_TRUE(requests("SIGNUP").empty());
  }
  // Ten characters of anything go to the backend, which judges the number.
  fill("Asha", "abcdefghij", "secret-1", "secret-1");
  click("SignUp");
  EXPECT_EQ(requests("SIGNUP").size(), 1u);
}

TEST_F(SignUp, NoInternetIsSaidBeforeAnythingElse) {
  host->device().reachable = false;
  // An empty form would fail the name check as well, so the message shows which check comes first.
  fill("", "", "", "");
  click("SignUp");
  EXPECT_EQ(message(), "Internet connection not found. Please try again.");
  EXPECT_TRUE(requests("SIGNUP").empty());
}

TEST_F(SignUp, AReplyWithoutASessionIsFollowedByALoginWithTheSameNumberAndPassword) {
  // Calls the picker's handler directly, without opening its panel; the 7 has to turn up as the
  // picture in the request.
  call("avtarSelection.selectAvtar", {"7"});
  fill("Asha", "9000000001", "secret-1", "secret-1", "REF123");
  click("SignUp");
  EXPECT_TRUE(spinning());
  auto sent = requests("SIGNUP");
  ASSERT_EQ(sent.size(), 1u);
  // The fields are compared as a whole, so a missing or additional one fails the test. The
  // confirmation is not sent, and the referral code travels under "refralCode", spelled so.
  EXPECT_EQ(sent[0].fields, (FormFields{{"TAG", "SIGNUP"},
                                        {"name", "Asha"},
                                        {"password", "secret-1"},
                                        {"mobile", "9000000001"},
                                        {"refralCode", "REF123"},
                                        {"picture", "7"}}));
  // This reply has neither token nor username, so the client cannot enter the lobby on it and must
  // log in first.
  reply("SIGNUP", okReply(R"({"id":"5","name":"Asha","mobile":"9000000001","balance":"1000",)"
                          R"("parent_id":"2","picture":"7"})"));
  EXPECT_EQ(sceneName(), "Create") << "the account has no session yet";
  auto login = requests("LOGIN");
  ASSERT_EQ(login.size(), 1u);
  // The login uses the mobile number from the form as its username; the account's own name, asha5,
  // is not known until the LOGIN reply.
  EXPECT_EQ(login[0].fields,
            (FormFields{{"TAG", "LOGIN"}, {"username", "9000000001"}, {"password", "secret-1"}}));
  reply("LOGIN", okReply(R"({"id":"5","name":"Asha","mobile":"9000000001","balance":"1000",)"
                         R"("parent_id":"2","picture":"7","token":"fresh","username":"asha5"})"));
  EXPECT_EQ(sceneName(), "MainLobby");
  // The one id from the reply is stored under two keys, PLAYER_ID and ConnectionId, and the
  // balance is stored as the coin value.
  EXPECT_EQ(prefs().getString("PLAYER_ID"), "5");
  EXPECT_EQ(prefs().getString("ConnectionId"), "5");
  EXPECT_EQ(prefs().getString("Token"), "fresh");
  EXPECT_EQ(prefs().getString("UserName"), "asha5");
  EXPECT_EQ(prefs().getString("PARENT_ID"), "2");
  EXPECT_EQ(prefs().getString("coin"), "1000");
}

TEST_F(SignUp, ASignUpReplyWithASessionIsStoredAsALoginAndNeedsNoLogin) {
  // Leftovers of another account, planted so that the checks below can tell a newly stored session
  // from one that was merely kept.
  prefs().setString("Token", "previous-login");
  prefs().setString("UserName", "someone-else");
  fill("Asha", "9000000001", "secret-1", "secret-1");
  click("SignUp");
  reply("SIGNUP", okReply(R"({"id":"5","name":"Asha","mobile":"9000000001","balance":"5000",)"
                          R"("parent_id":"0","picture":"7","token":"new-session",)"
                          R"("username":"9000000001"})"));
  EXPECT_EQ(sceneName(), "MainLobby");
  EXPECT_TRUE(requests("LOGIN").empty());
  EXPECT_EQ(prefs().getString("Token"), "new-session") << "not the previous login's";
  EXPECT_EQ(prefs().getString("UserName"), "9000000001");
  EXPECT_EQ(prefs().getString("ConnectionId"), "5");
  EXPECT_EQ(prefs().getString("coin"), "5000");
}

TEST_F(SignUp, AFailedLoginAfterSignUpSendsThePlayerToLogInByHand) {
  fill("Asha", "9000000001", "secret-1", "secret-1");
  click("SignUp");
  reply("SIGNUP", okReply(R"({"id":"5","name":"Asha"})"));
  // The sign-up has already succeeded here and only the login is refused. The player is therefore
  // sent to LogIn and not kept on the form, where a second try would sign up the same number
  // again.
  reply("LOGIN", refusal("The server is busy. Please try again in a moment."));
  EXPECT_EQ(sceneName(), "LogIn");
  EXPECT_EQ(toasts(), std::vector<std::string>{"Your account is ready. Please log in. The server "
                                               "is busy. Please try again in a moment."});
  EXPECT_EQ(prefs().getString("PLAYER_ID"), "") << "no half-signed-in state is left behind";
}

TEST_F(SignUp, RefusalsAndFailuresKeepTheFormAsItWas) {
  fill("Asha", "9000000001", "short", "short");
  click("SignUp");
  reply("SIGNUP", refusal("The password must be at least 6 characters long."));
  EXPECT_EQ(toasts(), std::vector<std::string>{"The password must be at least 6 characters long."});
  EXPECT_FALSE(spinning());
  click("SignUp");
  // The form is still filled, so a click is enough to send again. A failed connection stops the
  // spinner as a refusal does, but this screen adds no toast for it.
  fail("SIGNUP", "Couldn't connect to server");
  EXPECT_TRUE(toasts().empty());
  EXPECT_FALSE(spinning());
  click("SignUp");
  reply("SIGNUP", "not json");
  EXPECT_TRUE(spinning()) << "a reply that cannot be read is not an answer";
  EXPECT_EQ(sceneName(), "Create");
  EXPECT_EQ(node("playerName").input->text, "Asha");
  EXPECT_TRUE(requests("LOGIN").empty());
}

TEST_F(SignUp, TheAvatarPanelStoresTheChosenPictureAndShowsIt) {
  EXPECT_FALSE(shown("AvatarPanel"));
  // Read from the node itself, since message() would hide the text of a closed panel.
  EXPECT_EQ(node("ShowMsgPanel").find("Box/msg")->textValue(), "Say Hello");
  click("ChooseAvatar");
  EXPECT_TRUE(shown("AvatarPanel"));
  click("Avtar4");
  // The picture is stored by the click on it, before AvatarOK is pressed.
  EXPECT_EQ(prefs().getString("Picture"), "4");
  EXPECT_EQ(node("AvatarPanel/Box/Chosen").image->picture, "Avtar/4");
  EXPECT_EQ(node("AvatarPreview").image->picture, "Avtar/4");
  click("AvatarOK");
  EXPECT_FALSE(shown("AvatarPanel"));
}

TEST_F(SignUp, TheBackKeyAndTheLoginLinkReturnToLogIn) {
  back();
  EXPECT_EQ(sceneName(), "LogIn");
  // The back key has already left the screen, so it is opened again to try the link.
  open("Create");
  click("LoginLink");
  EXPECT_EQ(sceneName(), "LogIn");
  // Going back from here must lead to LogIn without asking the device to quit the app.
  EXPECT_FALSE(host->device().quitRequested());
}

}  // namespace
}  // namespace zv::test
