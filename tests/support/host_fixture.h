#pragma once
// A headless host with the application shell registered over a scratch assets
// folder: tests write the layouts they need, and the real shared templates
// (_prefeb) are copied in.
#include "app/app_registry.h"
#include "support/engine_fixture.h"

namespace zv::test {

class HostFixture : public EngineFixture {
 protected:
  void SetUp() override {
    app::registerApp(registry);
    std::filesystem::create_directories(assets.path() / "scenes");
    std::filesystem::copy(repoAssets() / "scenes" / "_prefeb", assets.path() / "scenes" / "_prefeb",
                          std::filesystem::copy_options::recursive);
    makeHost();
  }
};

}  // namespace zv::test
