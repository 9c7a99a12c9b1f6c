/*
 * Feeds text commands to the headless runner and checks the JSON answers together with the real
 * effect on engine, preferences, fake HTTP service and fake room. The fixture registers a Probe
 * component with a bump action and supplies a small Menu layout, which a test loads with the open
 * command when it needs widgets. Commands act at once on widgets and preferences, while scripted
 * HTTP and room events wait in the main loop until a frame runs. That is why those tests call
 * host->frames(1) between a command and its expected callback.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/headless/command_runner.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

using nlohmann::json;

// The layout has two nodes called Go on purpose: a button inside Panel and a plain text directly
// under Canvas. Lookups by name and by path can so be told apart.
class Driver : public EngineFixture {
 protected:
  // The component and its action are registered before the base SetUp, and the layout refers to
  // both by name. Providing the layout does not open it.
  void SetUp() override {
    registry.component<Probe>();
    registry.action<Probe>("bump", &Probe::bump);
    EngineFixture::SetUp();
    layout("Menu", R"({"nodes":[{"name":"Canvas","children":[
      {"name":"Panel","tag":"Dlg","components":[{"type":"Probe","fields":{"id":"menu"}}],"children":[
        {"name":"Go","button":{"onClick":["Probe.bump"]}},
        {"name":"Name","input":{"masked":true}},
        {"name":"Amount","slider":{"min":10,"max":100,"whole":true}}]},
      {"name":"Go","text":"second Go"}]}]})");
  }
  // Parses the answer to a single command. Not usable for blank or comment lines, whose answer is
  // an empty string and no JSON.
  json one(const std::string& line) { return json::parse(run({line}).front()); }
};

TEST_F(Driver, EveryCommandAnswersWithOneJsonLineAndFailuresCarryTheLine) {
  auto out = run({"# comment", "", "open Menu", "scene", "nonsense", "advance x"});
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(json::parse(out[2]), json({{"ok", true}}));
  EXPECT_EQ(json::parse(out[3]), json({{"scene", "Menu"}}));
  EXPECT_EQ(json::parse(out[4])["line"], 5);
  EXPECT_EQ(json::parse(out[5])["line"], 6);
  EXPECT_TRUE(runner->failed());
}

TEST_F(Driver, MalformedCommandsAnswerWithAClearErrorAndChangeNothing) {
  // Sets up the state that the checks after the loop compare with: an open scene, a stored
  // preference and a Probe that was never bumped.
  one("open Menu");
  one("prefs set keep me");
  // Mixes missing arguments, unknown words, absent nodes, wrong widget kinds and numbers out of
  // range: 1e9 is a readable number but too long an advance, and 99999999999 does not fit a 32-bit
  // integer.
  const char* bad[] = {"click",
                       "click Nowhere",
                       "advance",
                       "advance -1",
                       "advance 1e9",
                       "advance abc",
                       "slide Go 3",
                       "slide Amount",
                       "type Go hi",
                       "key home",
                       "call",
                       "prefs",
                       "prefs geti",
                       "prefs seti a",
                       "prefs seti a 99999999999",
                       "prefs drop",
                       "http",
                       "http reply",
                       "http shout X y",
                       "room",
                       "room result connect",
                       "room result connect zero",
                       "room recv",
                       "log loud",
                       "open",
                       "open ../../etc/passwd",
                       "inspect",
                       "dump Nowhere",
                       "tap Nowhere",
                       "find"};
  for (const char* line : bad) {
    auto j = one(line);
    // Stops here if the error is missing, since reading it below would insert a null and then
    // throw on the conversion to a string.
    ASSERT_TRUE(j.contains("error")) << line;
    EXPECT_FALSE(j["error"].get<std::string>().empty()) << line;
  }
  EXPECT_EQ(engine().sceneName(), "Menu");
  EXPECT_EQ(one("prefs get keep")["value"], "me");
  EXPECT_EQ(node("Panel").getComponent<Probe>()->count, 0);
}

TEST_F(Driver, NodesAreFoundByNameDepthFirstByPathAndByComponentType) {
  one("open Menu");
  // A bare name takes the first match depth first, which is the button in Panel. A path is needed
  // to reach the second Go, and "@" looks for a component type instead of a node name.
  EXPECT_EQ(one("inspect Go")["path"], "Canvas/Panel/Go");
  EXPECT_EQ(one("inspect Canvas/Go")["node"]["text"], "second Go");
  EXPECT_EQ(one("inspect @Probe")["path"], "Canvas/Panel");
  EXPECT_EQ(one("inspect @Probe")["components"]["Probe"]["id"], "menu");
  // find lists all matches in the same depth-first order, so its first entry is the node a bare
  // name would pick.
  EXPECT_EQ(one("find Go"), json({"Canvas/Panel/Go", "Canvas/Go"}));
  EXPECT_EQ(one("findtag Dlg"), json({"Canvas/Panel"}));
  EXPECT_TRUE(one("inspect Nowhere").contains("error"));
}

TEST_F(Driver, ClickTypeAndSlideActOnWidgetsAsAPlayerWould) {
  one("open Menu");
  EXPECT_EQ(one("click Go"), json({{"ok", true}}));
  EXPECT_EQ(node("Panel").getComponent<Probe>()->count, 1);
  EXPECT_TRUE(one("click Canvas/Go").contains("error")) << "not a button";
  // Everything after the node name is the text, including the space. The widget keeps the real
  // text; only the dump replaces it with asterisks.
  one("type Name hunter 2");
  EXPECT_EQ(node("Name").input->text, "hunter 2");
  EXPECT_EQ(one("dump Name")["input"]["text"], "********") << "masked text is never shown";
  // The slider takes whole numbers from 10 to 100: 55.6 is rounded to 56, and 500 is limited to
  // 100 instead of being refused.
  one("slide Amount 55.6");
  EXPECT_EQ(node("Amount").slider->value, 56);
  one("slide Amount 500");
  EXPECT_EQ(node("Amount").slider->value, 100);
  // Runs the registered action without going through a button, which brings the count from 1 to 2.
  one("call Probe.bump");
  EXPECT_EQ(node("Panel").getComponent<Probe>()->count, 2);
  EXPECT_TRUE(one("call Probe.nothing").contains("error"));
}

TEST_F(Driver, ScriptedHttpRepliesGoToTheNextRequestWithTheirTag) {
  std::vector<std::string> got;
  // Turns success and failure into one list of strings, so a single comparison covers the outcome
  // and the order of both requests.
  auto cb = [&](const HttpResponse& r) { got.push_back(r.ok ? r.body : "fail:" + r.error); };
  FakeHttp& http = *host->fakeHttp();
  // The handle must stay in a variable: dropping it would cancel the request before the reply is
  // scripted.
  AsyncHandle login = http.postForm("u", {{"TAG", "LOGIN"}, {"password", "pw"}}, cb);
  host->frames(1);
  EXPECT_TRUE(got.empty()) << "an unanswered request stays pending";
  auto reqs = one("http requests")["requests"];
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0]["fields"]["password"], "***");
  one(R"(http reply LOGIN {"status":"OK"})");
  // Scripted before any GET_COIN request exists. The failure is kept and given to the next request
  // with that tag, while the LOGIN reply above answers one already waiting.
  one("http fail GET_COIN timed out");
  AsyncHandle coin = http.postForm("u", {{"TAG", "GET_COIN"}}, cb);
  host->frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{R"({"status":"OK"})", "fail:timed out"}));
}

TEST_F(Driver, ScriptedRoomResultsReachListenersOnTheMainLoop) {
  struct L : RoomListener {
    std::vector<std::string> seen;
    void onConnectDone(int r) override { seen.push_back("connect " + std::to_string(r)); }
    void onCreateRoomDone(int r, const std::string& id) override {
      seen.push_back("create " + std::to_string(r) + " " + id);
    }
    void onChatReceived(const std::string& s, const std::string& m) override {
      seen.push_back(s + ": " + m);
    }
  } l;
  // Declared after the listener so that it is released first when the test ends.
  AsyncHandle listening = host->fakeRoom()->listen(l);
  // The first number is the result passed to the listener. The second, 77, is not passed on but
  // becomes the session id of the fake room.
  one("room result connect 0 77");
  one("room result create 0 58");
  one(R"(room recv server {"TAG":"TURN"})");
  // The commands have only queued their events. The following frame delivers all three in the
  // order they were scripted.
  EXPECT_TRUE(l.seen.empty());
  host->frames(1);
  EXPECT_EQ(l.seen,
            (std::vector<std::string>{"connect 0", "create 0 58", R"(server: {"TAG":"TURN"})"}));
  EXPECT_EQ(host->fakeRoom()->sessionId(), 77);
  EXPECT_TRUE(one("room result fly 0").contains("error"));
}

TEST_F(Driver, AdvanceRunsExactlySixtyFramesAndFiftyTicksASecond) {
  one("open Menu");
  one("advance 1");
  auto* p = node("Panel").getComponent<Probe>();
  // Exact counts hold because time is virtual, and opening the scene has run no frame of its own.
  // The half second adds 30 updates and 25 fixed updates to the totals.
  EXPECT_EQ(p->updates, 60);
  EXPECT_EQ(p->fixedUpdates, 50);
  one("advance 0.5");
  EXPECT_EQ(p->updates, 90);
  EXPECT_EQ(p->fixedUpdates, 75);
}

TEST_F(Driver, PrefsCommandsReadAndWriteTheStoreWithoutEchoingTheToken) {
  one("prefs set Token abc");
  // The value runs to the end of the line, so a name with a space needs no quotes.
  one("prefs set DISPLAY_NAME Asha Rao");
  one("prefs seti Sound 1");
  EXPECT_EQ(one("prefs get DISPLAY_NAME")["value"], "Asha Rao");
  EXPECT_EQ(one("prefs geti Sound")["value"], 1);
  // Token is hidden in the dump, while the store itself still holds the value.
  EXPECT_EQ(one("prefs dump")["Token"], "***");
  EXPECT_TRUE(one("prefs seti Sound many").contains("error"));
  one("prefs clear");
  EXPECT_EQ(one("prefs dump"), json::object());
}

}  // namespace
}  // namespace zv::test
