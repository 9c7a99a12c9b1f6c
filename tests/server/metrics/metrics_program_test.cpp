// zenvora-server itself: its metrics token comes from a file, and a file
// without one stops it at the start.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "exposition_reader.h"
#include "http_get.h"
#include "support/temp_dir.h"
#include "tools/child_process.h"

namespace zv::server::metrics::testing {
namespace {

using namespace std::chrono_literals;

// Runs the server binary as a child process, with its data, port file and error output in one
// temporary directory. Each test holds the child as a local, so it is destroyed before that
// directory.
class MetricsProgram : public ::testing::Test {
 protected:
  std::unique_ptr<zv::test::ChildProcess> serve(const std::string& tokenFile) {
    return std::make_unique<zv::test::ChildProcess>(
        std::vector<std::string>{ZENVORA_SERVER, "--data", (dir.path() / "data").string(),
                                 "--http-port", "0", "--ludo-port", "0", "--teenpatti-port", "0",
                                 "--threads", "2", "--hash-threads", "1", "--metrics-token-file",
                                 tokenFile},
        dir.path() / "ports", dir.path() / "err");
  }
  // Polls the port file up to 200 times with 50 ms between, about 10 s. Parsing without exceptions
  // turns an empty or half-written file into a value that is no object, which just means another
  // try. After the last try it reports the error output and returns 0, which the caller must
  // check.
  int httpPort() {
    for (int i = 0; i < 200; ++i) {
      auto j = nlohmann::json::parse(zv::test::slurp(dir.path() / "ports"), nullptr, false);
      if (j.is_object()) return j["http"].get<int>();
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << zv::test::slurp(dir.path() / "err");
    return 0;
  }
  zv::test::TempDir dir;
};

TEST_F(MetricsProgram, ServesTheMetricsOnlyToTheBearerOfTheTokenInItsFile) {
  // The file pads the token with spaces while the request below sends it bare, so the 200 also
  // shows that the padding is trimmed.
  auto server = serve(dir.write("token", "  k9-Zq2 \n").string());
  const int port = httpPort();
  ASSERT_GT(port, 0);
  EXPECT_EQ(httpRequest(port, "GET", "/metrics").status, 401) << "loopback needs it too";
  auto r = httpRequest(port, "GET", "/metrics", "Bearer k9-Zq2");
  ASSERT_EQ(r.status, 200);
  auto e = readExposition(r.body);
  ASSERT_TRUE(e.ok()) << e.error;
  // At least 1, because the connection carrying this scrape is itself open.
  EXPECT_GE(e.at("zenvora_connections", {{"kind", "http"}}), 1);
  EXPECT_EQ(zv::test::slurp(dir.path() / "err").find("k9-Zq2"), std::string::npos)
      << "the token is never logged";
}

TEST_F(MetricsProgram, AFileWithoutATokenStopsItAtTheStart) {
  // A blank first line and a missing file must end alike: exit status 2 and the same message.
  for (const std::string& file :
       {dir.write("empty", "\n").string(), (dir.path() / "none").string()}) {
    auto server = serve(file);
    EXPECT_EQ(server->wait(30s), 2) << file;
    EXPECT_NE(zv::test::slurp(dir.path() / "err").find("no metrics token in"), std::string::npos);
  }
}

}  // namespace
}  // namespace zv::server::metrics::testing
