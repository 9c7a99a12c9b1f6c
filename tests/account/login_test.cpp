// The login screen over the real layout, with scripted backend replies.
#include <gtest/gtest.h>

#include "platform/headless/command_runner.h"
#include "support/screen_fixture.h"

namespace zv::test {
namespace {

// Each test starts on a freshly opened LogIn screen, and plays the backend itself by answering the
// pending request with reply() or fail().
class Login : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    open("LogIn");
  }
  // Returns with the request still unanswered, so a test can look at the waiting screen before it
  // replies.
  void logIn(const std::string& id, const std::string& password) {
    type("email", id);
    type("password", password);
    click("LoginButton");
  }
  bool spinning() { return shown("LogInPanel/Card/Loading"); }
  // A hidden panel counts as no message, whatever text its label holds, so an empty result also
  // proves that the panel was dismissed.
  std::string message() {
    Node& panel = node("ShowMsgPanel");
    return panel.activeInHierarchy() ? panel.find("Box/msg")->textValue() : "";
  }
};

// The values all differ, so a field stored under the wrong preference key makes the test fail.
constexpr const char* kAsha =
    R"({"id":"42","name":"Asha","mobile":"9000000001","balance":"1000","parent_id":"0",)"
    R"("picture":"3","token":"t0k3n","username":"asha42"})";

TEST_F(Login, ASuccessfulLoginStoresTheProfileAndSessionAndOpensTheMainLobby) {
  EXPECT_FALSE(spinning());
  logIn("9000000001", "secret-1");
  EXPECT_TRUE(spinning());
  auto sent = requests("LOGIN");
  // ASSERT rather than EXPECT, because sent[0] below must exist.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields,
            (FormFields{{"TAG", "LOGIN"}, {"username", "9000000001"}, {"password", "secret-1"}}))
      << "no token goes with the request that starts a session";
  reply("LOGIN", okReply(kAsha));
  EXPECT_EQ(sceneName(), "MainLobby");
  // The id 42 is expected under two keys, PLAYER_ID and ConnectionId; the other fields have one
  // key each.
  for (auto [key, value] : {std::pair{"PLAYER_ID", "42"},
                            {"DISPLAY_NAME", "Asha"},
                            {"Mobile", "9000000001"},
                            {"coin", "1000"},
                            {"PARENT_ID", "0"},
                            {"Picture", "3"},
                            {"Token", "t0k3n"},
                            {"UserName", "asha42"},
                            {"ConnectionId", "42"}})
    EXPECT_EQ(prefs().getString(key), value) << key;
}

TEST_F(Login, EmptyFieldsAreRefusedOnTheScreenAndNothingIsSent) {
  logIn("", "");
  EXPECT_EQ(message(), "Please enter your mobile number");
  // The click result is false when the click went through; the message must then be gone before
  // the second attempt is judged.
  ASSERT_FALSE(engine().click(*node("ShowMsgPanel").find("Box/OK")));
  EXPECT_EQ(message(), "");
  logIn("9000000001", "");
  EXPECT_EQ(message(), "Please enter your password.");
  // Covers both attempts above: neither the blank form nor the missing password reached the
  // backend.
  EXPECT_TRUE(requests("LOGIN").empty());
  EXPECT_FALSE(spinning());
}

// How each kind of reply leaves the screen.
TEST_F(Login, EveryKindOfReplyIsHandledAsTheScreenPromises) {
  // Some rows pin less obvious rules. The status must be upper-case OK, so "ok" with a record is
  // no login. Of several records the first counts, giving id 7 and coin 5. Numbers are stored as
  // text, so 250 becomes "250". An unreadable body leaves the spinner turning, while a refusal or
  // transport failure stops it.
  struct Case {
    const char* what;
    bool transport;        // fail instead of reply
    std::string body;      // reply body, or the transport error
    const char* scene;     // where the player ends up
    const char* toast;     // "" for none
    bool spinning;         // the spinner still turns
    const char* playerId;  // stored afterwards
    const char* coin;
  } cases[] = {
      {"not JSON", false, "<html>busy</html>", "LogIn", "", true, "", ""},
      {"an empty body", false, "", "LogIn", "", true, "", ""},
      {"a lower-case ok", false, R"({"status":"ok","message":"Hello","data":[{"id":"1"}]})",
       "LogIn", "Hello", false, "", ""},
      {"a refusal", false, refusal("Invalid mobile number or password."), "LogIn",
       "Invalid mobile number or password.", false, "", ""},
      {"several records", false,
       R"({"status":"OK","message":"","data":[{"id":"7","balance":"5"},{"id":"8","balance":"6"}]})",
       "MainLobby", "", true, "7", "5"},
      {"missing fields", false, okReply(R"({"id":"9"})"), "MainLobby", "", true, "9", ""},
      {"numbers that are not text", false, okReply(R"({"id":11,"balance":250})"), "MainLobby", "",
       true, "11", "250"},
      {"no record", false, R"({"status":"OK","message":"","data":[]})", "LogIn", "", false, "", ""},
      {"a record that is not an object", false, okReply(R"("7")"), "LogIn", "", false, "", ""},
      {"a transport failure", true, "Couldn't connect to server", "LogIn",
       "response Couldn't connect to server", false, "", ""},
      {"a time-out", true, "Timeout was reached", "LogIn", "response Timeout was reached", false,
       "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a name stored by one case could make LogIn skip straight to MainLobby in the
    // next.
    prefs().clear();
    open("LogIn");
    // Reading the toasts also empties the list, so the later read sees those of this case alone.
    toasts();
    logIn("9000000001", "secret-1");
    if (c.transport)
      fail("LOGIN", c.body);
    else
      reply("LOGIN", c.body);
    EXPECT_EQ(sceneName(), c.scene);
    auto t = toasts();
    // Tests the first character: an empty expected text means that no toast may appear.
    if (*c.toast)
      EXPECT_EQ(t, std::vector<std::string>{c.toast});
    else
      EXPECT_TRUE(t.empty()) << t.front();
    // The spinner belongs to the LogIn screen, so its column is not checked for the three cases
    // that end in MainLobby.
    if (sceneName() == "LogIn") {
      EXPECT_EQ(spinning(), c.spinning);
    }
    // Checked for failures too, where an empty text shows that nothing was stored.
    EXPECT_EQ(prefs().getString("PLAYER_ID"), c.playerId);
    EXPECT_EQ(prefs().getString("coin"), c.coin);
  }
}

TEST_F(Login, AReplyAfterTheScreenClosedIsDropped) {
  logIn("9000000001", "secret-1");
  open("Create");
  EXPECT_EQ(http().pendingCount(), 0u) << "closing the screen cancels its request";
  // The request is already cancelled, so this late success must neither change the scene nor store
  // a profile.
  reply("LOGIN", okReply(kAsha));
  EXPECT_EQ(sceneName(), "Create");
  EXPECT_EQ(prefs().getString("PLAYER_ID"), "");
}

TEST_F(Login, TwoQuickPressesSendTwoRequestsEachHandledOnItsOwn) {
  logIn("9000000001", "secret-1");
  // Pressed again while the first request is still waiting; the button is not blocked meanwhile.
  click("LoginButton");
  EXPECT_EQ(requests("LOGIN").size(), 2u);
  // Each reply answers one request. The refusal shows its toast and leaves the other request
  // alive, whose success then opens the lobby.
  reply("LOGIN", refusal("Too many login attempts. Please try again in 1 minute."));
  EXPECT_EQ(toasts().size(), 1u);
  reply("LOGIN", okReply(kAsha));
  EXPECT_EQ(sceneName(), "MainLobby");
}

TEST_F(Login, TheRememberSwitchSkipsTheScreenForAStoredNameAndFlips) {
  EXPECT_EQ(node("LogInPanel/Card/Remember/Switch").image->picture, "Common/switch_on");
  click("LogInPanel/Card/Remember/Switch");
  EXPECT_EQ(node("LogInPanel/Card/Remember/Switch").image->picture, "Common/switch_off");
  // The name is written directly, without a login: the stored DISPLAY_NAME is enough for the
  // reopened screen to move on.
  prefs().setString("DISPLAY_NAME", "Asha");
  open("LogIn");
  EXPECT_EQ(sceneName(), "MainLobby");
}

TEST_F(Login, TheBackKeyRoutesThroughSplashAndTheCreateLinkOpensSignUp) {
  back();
  // Back opens Splash, which returns to LogIn because no one is signed in; the frames give it time
  // to do so. The first LogIn in the list below is the one opened by SetUp.
  host->frames(2);
  EXPECT_EQ(sceneName(), "LogIn");
  EXPECT_EQ(engine().takeOpenedScenes(), (std::vector<std::string>{"LogIn", "Splash", "LogIn"}));
  click("CreateAccount");
  EXPECT_EQ(sceneName(), "Create");
}

TEST_F(Login, TheResetPasswordPanelOpensAndCloses) {
  EXPECT_FALSE(shown("ResetPwdPanel"));
  click("Forgot");
  EXPECT_TRUE(shown("ResetPwdPanel"));
  // Back here is a button inside the panel, not the back key, so the scene stays put.
  click("ResetPwdPanel/Box/Back");
  EXPECT_FALSE(shown("ResetPwdPanel"));
}

TEST_F(Login, ThePasswordAppearsInNeitherTheLogTheJournalNorADump) {
  // An unusual word, so that finding it in the collected text can only mean a leak.
  const std::string secret = "hunter2-unique";
  logIn("9000000001", secret);
  reply("LOGIN", refusal("Invalid mobile number or password."));
  logIn("9000000001", secret);
  // A refusal and a transport failure take different paths and may write different messages, so
  // both run before the text is gathered.
  fail("LOGIN", "Couldn't connect to server");
  CommandRunner runner(*host);
  // Everything is joined into one string: the screen dump, the request list, the log and four
  // journal channels. A single search then covers them all.
  std::string seen = runner.run("dump", 1) + runner.run("http requests", 2);
  for (auto& e : host->log().take()) seen += e.message;
  for (const char* ch : {"toast", "share", "popup", "device"})
    for (auto& s : host->journal().take(ch)) seen += s;
  EXPECT_EQ(seen.find(secret), std::string::npos) << seen;
}

}  // namespace
}  // namespace zv::test
