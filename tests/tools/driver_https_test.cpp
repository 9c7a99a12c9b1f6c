// zenvora-server with --tls-cert and --tls-key, reached by zenvora-driver over
// HTTPS: with --ca-file naming the server's certificate authority it is
// answered, without it the client refuses the unknown certificate.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "child_process.h"
#include "server_ports.h"
#include "support/temp_dir.h"
#include "support/test_cert.h"

namespace zv::test::driver_https {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The driver's one line of output for one script line.
Json postThroughDriver(const std::string& args, const TempDir& tmp) {
  auto script = tmp.write("script.txt", "post account GET_COIN\n");
  const std::string cmd = std::string(ZENVORA_DRIVER) + " --data " + (tmp.path() / "d").string() +
                          " " + args + " --script " + script.string();
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return Json::parse(out, nullptr, false);
}

TEST(DriverOverHttps, TheBackendIsReachedWithItsCaFileAndRefusedWithout) {
  TempDir tmp;
  TestCert cert("IP:127.0.0.1");
  ChildProcess server(
      {ZENVORA_SERVER, "--data", (tmp.path() / "data").string(), "--http-port", "0", "--ludo-port",
       "0", "--teenpatti-port", "0", "--threads", "2", "--hash-threads", "1", "--tls-cert",
       cert.cert.string(), "--tls-key", cert.key.string()},
      tmp.path() / "ports", tmp.path() / "err");
  Json ports = listeningPorts(tmp.path() / "ports");
  ASSERT_TRUE(ports.is_object()) << slurp(tmp.path() / "err");
  EXPECT_NE(slurp(tmp.path() / "err").find("backends on https://"), std::string::npos);
  const std::string backend =
      "--backend https://127.0.0.1:" + std::to_string(ports["http"].get<int>());

  auto trusted = postThroughDriver(backend + " --ca-file " + cert.cert.string(), tmp);
  EXPECT_EQ(trusted["status"], 200) << trusted.dump();
  EXPECT_TRUE(trusted["body"].is_object()) << trusted.dump();
  auto untrusted = postThroughDriver(backend, tmp);
  EXPECT_EQ(untrusted["status"], 0) << untrusted.dump();
  EXPECT_FALSE(untrusted["error"].get<std::string>().empty());
}

}  // namespace zv::test::driver_https
