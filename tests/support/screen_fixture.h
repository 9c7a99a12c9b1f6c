#pragma once
// The real screens in a headless host: every subsystem registered, the
// repository's layouts copied into a scratch assets folder (so a test may add
// or remove a scene), an in-memory store and scripted backend replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/settings_file.h"
#include "platform/headless/command_runner.h"
#include "platform/headless/headless_host.h"
#include "support/temp_dir.h"
#include "tools/registration.h"

namespace zv::test {

class ScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app::GameControllerTeenPatti::resetForTest();
    registerAll(registry);
    std::filesystem::copy(repoAssets() / "scenes", assets.path() / "scenes",
                          std::filesystem::copy_options::recursive);
    HostOptions o;
    o.assetsDir = assets.path();
    host = std::make_unique<HeadlessHost>(o, registry);
    // The settings the programs start with: every game's room server at its default.
    host->engine().settings() = app::defaultSettings();
  }

  Engine& engine() { return host->engine(); }
  Preferences& prefs() { return host->prefs(); }
  FakeHttp& http() { return *host->fakeHttp(); }
  Scene& scene() { return *engine().scene(); }
  std::string sceneName() { return engine().sceneName(); }

  // Opens a scene and runs a frame so that its components start.
  void open(const std::string& name) {
    ASSERT_FALSE(engine().openScene(name)) << name;
    host->frames(2);
  }
  // A name, "@Type", or a path, with or without the leading "Canvas/".
  Node& node(const std::string& ref) {
    Node* n = scene().find(ref);
    if (!n && ref.find('/') != std::string::npos) n = scene().find("Canvas/" + ref);
    if (!n) throw std::runtime_error("no node " + ref + " in " + sceneName());
    return *n;
  }
  bool shown(const std::string& ref) { return node(ref).activeInHierarchy(); }
  void click(const std::string& ref) {
    auto err = engine().click(node(ref));
    ASSERT_FALSE(err) << err.message();
    host->frames(1);
  }
  void type(const std::string& ref, const std::string& text) {
    ASSERT_FALSE(engine().type(node(ref), text));
  }
  void call(const std::string& op, const OpArgs& args = {}) {
    auto err = engine().callOperation(op, args);
    ASSERT_FALSE(err) << err.message();
    host->frames(1);
  }
  void back() {
    engine().pressBack();
    host->frames(2);
  }
  // Answers the oldest request with tag and lets the reply arrive.
  void reply(const std::string& tag, const std::string& body) {
    http().reply(tag, body);
    host->frames(2);
  }
  void fail(const std::string& tag, const std::string& error) {
    http().fail(tag, error);
    host->frames(2);
  }
  std::vector<FakeHttp::Request> requests(const std::string& tag) {
    std::vector<FakeHttp::Request> out;
    for (auto& r : http().takeRequests())
      if (r.tag == tag) out.push_back(r);
    return out;
  }
  std::vector<std::string> toasts() { return host->journal().take("toast"); }
  std::vector<std::string> shares() { return host->journal().take("share"); }
  std::vector<std::string> popups() { return host->journal().take("popup"); }

  // A backend envelope with one record.
  static std::string okReply(const std::string& row, const std::string& message = "") {
    return R"({"status":"OK","message":")" + message + R"(","data":[)" + row + "]}";
  }
  static std::string refusal(const std::string& message) {
    return R"({"status":"FAIL","message":")" + message + R"(","data":[]})";
  }

  Registry registry;
  TempDir assets;
  std::unique_ptr<HeadlessHost> host;
};

}  // namespace zv::test
