#pragma once
// A headless host over a scratch assets folder with the engine only: tests
// register the components they need and write the layouts they use.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/command_runner.h"
#include "platform/headless/headless_host.h"
#include "support/temp_dir.h"

namespace zv::test {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(assets.path() / "scenes");
    makeHost();
  }
  void makeHost() {
    host.reset();
    HostOptions o;
    o.assetsDir = assets.path();
    o.dataDir = data.path();
    host = std::make_unique<HeadlessHost>(o, registry);
  }
  void layout(const std::string& scene, const std::string& json) {
    assets.write("scenes/" + scene + ".json", json);
  }
  Engine& engine() { return host->engine(); }
  Scene& scene() { return *host->engine().scene(); }
  Node& node(const std::string& ref) {
    Node* n = scene().find(ref);
    if (!n) throw std::runtime_error("no node " + ref);
    return *n;
  }
  // Runs driver lines and returns their answers.
  std::vector<std::string> run(const std::vector<std::string>& lines) {
    if (!runner) runner = std::make_unique<CommandRunner>(*host);
    std::vector<std::string> out;
    int n = 0;
    for (auto& l : lines) out.push_back(runner->run(l, ++n));
    return out;
  }

  Registry registry;
  TempDir assets;
  TempDir data;
  std::unique_ptr<HeadlessHost> host;
  std::unique_ptr<CommandRunner> runner;
};

}  // namespace zv::test
