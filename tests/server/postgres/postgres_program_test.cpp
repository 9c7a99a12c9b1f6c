// zenvora-server with --store: the data goes to the PostgreSQL server, not
// into DIR; the log names the host and database, never the password; and
// admin --store works on the same database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pg_server.h"
#include "server/accounts/store.h"
#include "server/metrics/http_get.h"
#include "support/temp_dir.h"
#include "tools/child_process.h"

namespace zv::server::postgres::testing {
namespace {

using namespace std::chrono_literals;

TEST(PgProgram, KeepsItsStoreOnTheServerAndNeverLogsThePassword) {
  PgServer* server = PgServer::get();
  if (!server) GTEST_SKIP() << PgServer::why();
  // Trust authentication: the password is never checked, only carried.
  std::string uri = server->freshSchemaUri();
  uri.replace(uri.find("zenvora@"), 8, "zenvora:Pw-7731x@");
  zv::test::TempDir dir;
  const std::string data = (dir.path() / "data").string();
  auto admin = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {ZENVORA_SERVER, "admin", "--data", data, "--store", uri});
    zv::test::ChildProcess p(args, dir.path() / "admin-out", dir.path() / "admin-err");
    EXPECT_EQ(p.wait(60s), 0) << zv::test::slurp(dir.path() / "admin-err");
    return nlohmann::json::parse(zv::test::slurp(dir.path() / "admin-out"), nullptr, false);
  };
  admin({"set", "starting_balance", "777"});

  int port = 0;
  {
    zv::test::ChildProcess node(
        {ZENVORA_SERVER, "--data", data, "--store", uri, "--http-port", "0", "--ludo-port", "0",
         "--teenpatti-port", "0", "--threads", "2", "--hash-threads", "1", "--argon2-ops", "1",
         "--argon2-memory-kib", "8"},
        dir.path() / "ports", dir.path() / "err");
    for (int i = 0; i < 400 && port == 0; ++i) {
      auto j = nlohmann::json::parse(zv::test::slurp(dir.path() / "ports"), nullptr, false);
      if (j.is_object())
        port = j["http"].get<int>();
      else
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_GT(port, 0) << zv::test::slurp(dir.path() / "err");
    auto r = metrics::testing::httpRequest(
        port, "POST", "/app/index.php", "",
        "TAG=SIGNUP&name=Asha&mobile=9333333333&password=secret1&refralCode=&picture=4");
    ASSERT_EQ(r.status, 200);
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.body;
    EXPECT_EQ(j["status"], "OK") << r.body;
    EXPECT_EQ(j["data"][0]["balance"], "777") << "the setting the admin command wrote";
  }
  const std::string log = zv::test::slurp(dir.path() / "err");
  EXPECT_NE(log.find("store postgresql 127.0.0.1:" + std::to_string(server->port()) + "/postgres"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Pw-7731x"), std::string::npos) << "the password is never logged";
  EXPECT_FALSE(std::filesystem::exists(Store::fileIn(data))) << "no SQLite file beside it";

  auto audit = admin({"audit"});
  EXPECT_EQ(audit["ok"], true) << audit.dump();
  EXPECT_EQ(audit["accounts"], 1);
  EXPECT_EQ(audit["issued"], 777);
  EXPECT_EQ(audit.dump().find("Pw-7731x"), std::string::npos);
}

}  // namespace
}  // namespace zv::server::postgres::testing
