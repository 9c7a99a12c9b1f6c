// A new player's first two sessions, driven through the real screens by the
// real driver on the reference servers it starts in-process (--local): sign up,
// the main lobby, the Ludo lobby, a practice match to the winner panel, a
// password change, and logging out with the back key.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "driver_script.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

// Runs the driver program as a child process on a text script and checks the JSON it prints.
// drive() writes the script to a file, starts the driver on it and collects the exit status, the
// output and the error text; the script object then finds the answer to a named question among the
// output lines. The first test makes two runs on one data folder, so the second depends on the
// account and session the first left there. The second test rewrites settings.toml between runs
// and checks what the driver makes of it.
struct DriverRun {
  int status = 0;
  std::vector<nlohmann::json> lines;
  std::string errors;
};

// Blocks until the driver exits. The command goes through a shell, which splits args at spaces, so
// a path inside it must hold none.
DriverRun drive(const std::string& args, const std::vector<std::string>& script) {
  TempDir tmp;
  std::string text;
  for (auto& l : script) text += l + "\n";
  auto file = tmp.write("script.txt", text);
  auto err = tmp.path() / "stderr.txt";
  const std::string cmd = std::string(ZENVORA_DRIVER) + " " + args + " --script " + file.string() +
                          " 2>" + err.string();
  FILE* p = popen(cmd.c_str(), "r");
  std::string all;
  // A line longer than the buffer arrives in pieces; joining them before splitting at newlines
  // keeps each JSON document whole.
  char buf[8192];
  while (fgets(buf, sizeof buf, p)) all += buf;
  DriverRun r;
  // pclose waits for the driver to end, so the error file read further down is complete.
  r.status = WEXITSTATUS(pclose(p));
  std::istringstream in(all);
  // parse throws on a line that is not JSON, an empty one included, so stray output fails the test
  // here and not at a later lookup.
  for (std::string line; std::getline(in, line);) r.lines.push_back(nlohmann::json::parse(line));
  std::ifstream e(err);
  r.errors.assign(std::istreambuf_iterator<char>(e), {});
  return r;
}

using Script = DriverScript;

TEST(NewPlayerWalk, SignsUpPlaysPracticeChangesThePasswordAndLogsOut) {
  TempDir data;
  // The folder belongs to the test and outlives both runs, unlike the temporary one drive() makes
  // for each call.
  const std::string args = "--local --seed 3 --data " + data.path().string();

  Script first;
  first << "start"
        << "advance 0.1";
  first.ask("opening", "scene");
  first << "click CreateAccount"
        << "advance 0.1"
        << "click ChooseAvatar"
        << "click Avtar3"
        << "click AvatarOK"
        << "type playerName Asha"
        << "type mobileNo 9000000001"
        << "type playerPassword secret-1"
        << "type playerConfPassword secret-1"
        << "click SignUp"
        << "await";
  first.ask("after sign-up", "scene");
  // The coins are read twice, from the stored value and from the text in the top bar, so a screen
  // that was not refreshed after sign-up shows up.
  first.ask("balance", "prefs get coin");
  first.ask("balance shown", "dump Canvas/Lobby/TopBar/Coins");
  DriverRun one = drive(args, first.lines());
  // Stops the test here on failure, since the second run needs the account this one creates.
  ASSERT_EQ(one.status, 0) << one.errors;
  EXPECT_EQ(first.answer(one.lines, "opening")["scene"], "LogIn");
  EXPECT_EQ(first.answer(one.lines, "after sign-up")["scene"], "MainLobby");
  EXPECT_EQ(first.answer(one.lines, "balance")["value"], "5000") << "the starting balance";
  EXPECT_EQ(first.answer(one.lines, "balance shown")["text"], "5000");

  Script second;
  second << "start"
         << "await";
  second.ask("opening", "scene");
  second.ask("loading", "dump Canvas/LoadingScreen");
  second.ask("no complaint", "toasts");
  second << "click Ludo"
         << "await";
  second.ask("ludo lobby", "scene");
  second << "click LeftBtn"
         << "advance 1.1"
         << "click LeftBtn"
         << "advance 1.1"
         << "click PracticeButton"
         << "advance 0.5";
  second.ask("match", "scene");
  // The 600 seconds must be enough for autoplay to finish the match: the winner panel is dumped
  // right after and expected to be active.
  second << "click GREEN"
         << "autoplay on"
         << "advance 600"
         << "autoplay off";
  second.ask("winner", "dump Canvas/GameManager/WinnerPanel");
  second << "click Canvas/GameManager/WinnerPanel/Back"
         << "advance 0.1"
         << "key back"
         << "await";
  second.ask("back in the main lobby", "scene");
  second << "click Settings"
         << "click Canvas/SettingsPanel/Box/ChangePassword"
         << "type Canvas/ChangePasswordPanel/Box/password secret-2"
         << "type Canvas/ChangePasswordPanel/Box/Confpassword secret-2"
         << "click Canvas/ChangePasswordPanel/Box/Send"
         << "await";
  second.ask("after the change", "scene");
  // The old password goes first, while logged out, so that its refusal proves the change took
  // effect on the server.
  second << "type email 9000000001"
         << "type password secret-1"
         << "click LoginButton"
         << "await";
  second.ask("old password", "scene");
  second.ask("old password refused", "toasts");
  // The mobile number is not typed again: the login succeeds only if the refused attempt left it
  // in its field.
  second << "type password secret-2"
         << "click LoginButton"
         << "await";
  second.ask("new password", "scene");
  second << "key back"
         << "advance 0.1";
  second.ask("dialog", "dump Canvas/LogoutPanel");
  // The first back key opened the logout dialog; a second one while it is open confirms it, as the
  // login scene afterwards shows.
  second << "key back"
         << "advance 0.1";
  second.ask("logged out", "scene");
  second.ask("store", "prefs dump");
  DriverRun two = drive(args, second.lines());
  ASSERT_EQ(two.status, 0) << two.errors;
  // One output line for each script line; a command that printed nothing or twice would break
  // this.
  ASSERT_EQ(two.lines.size(), second.lines().size());
  EXPECT_EQ(second.answer(two.lines, "opening")["scene"], "MainLobby")
      << "straight in: a session is stored";
  EXPECT_EQ(second.answer(two.lines, "loading")["active"], false) << "the balance check succeeded";
  EXPECT_EQ(second.answer(two.lines, "no complaint")["toasts"].size(), 0u);
  EXPECT_EQ(second.answer(two.lines, "ludo lobby")["scene"], "LobiScene");
  EXPECT_EQ(second.answer(two.lines, "match")["scene"], "GameScene");
  EXPECT_EQ(second.answer(two.lines, "winner")["active"], true) << "autoplay finished the match";
  EXPECT_EQ(second.answer(two.lines, "back in the main lobby")["scene"], "MainLobby");
  EXPECT_EQ(second.answer(two.lines, "after the change")["scene"], "LogIn");
  EXPECT_EQ(second.answer(two.lines, "old password")["scene"], "LogIn");
  // The whole list is compared, so a second toast in the answer fails as well.
  EXPECT_EQ(second.answer(two.lines, "old password refused")["toasts"],
            nlohmann::json::array({"Invalid mobile number or password."}));
  EXPECT_EQ(second.answer(two.lines, "new password")["scene"], "MainLobby");
  EXPECT_EQ(second.answer(two.lines, "dialog")["active"], true);
  EXPECT_EQ(second.answer(two.lines, "logged out")["scene"], "LogIn");
  // Logging out empties the store completely, the session and the coins included.
  EXPECT_EQ(second.answer(two.lines, "store"), nlohmann::json::object());
}

TEST(NewPlayerWalk, TheSettingsFileIsWrittenReadAndCheckedLineByLine) {
  TempDir data;
  // A fresh data folder gets a commented file listing every setting.
  DriverRun fresh = drive("--data " + data.path().string(), {"scene"});
  EXPECT_EQ(fresh.status, 0);
  std::ifstream in(data.path() / "settings.toml");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The leading hash is part of the text searched for: the setting is listed but commented out.
  EXPECT_NE(text.find("# ludo_room_port = 12349"), std::string::npos) << text;
  // A backend named there is used for real (nothing answers on port 1).
  data.write("settings.toml", "account_backend = \"http://127.0.0.1:1\"\n");
  DriverRun configured =
      drive("--data " + data.path().string(), {"http requests", "post account GET_COIN"});
  // The refused first command still prints a line, and the script goes on to the second.
  ASSERT_EQ(configured.lines.size(), 2u);
  EXPECT_TRUE(configured.lines[0].contains("error")) << "no scripted replies with a real backend";
  EXPECT_EQ(configured.lines[1]["status"], 0);
  // A bad value stops the driver with the file and line.
  data.write("settings.toml", "# rooms\nludo_room_port = 99999\n");
  // 99999 is above 65535, the highest port number there is.
  DriverRun bad = drive("--data " + data.path().string(), {"scene"});
  EXPECT_EQ(bad.status, 2);
  // The settings are checked before the script runs, so not even the scene command prints.
  EXPECT_TRUE(bad.lines.empty());
  EXPECT_NE(bad.errors.find("settings.toml line 2: ludo_room_port"), std::string::npos)
      << bad.errors;
}

}  // namespace
}  // namespace zv::test
