// The backends over real loopback HTTP, as a new client would meet them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "raw_client.h"
#include "server/accounts/http_server.h"
#include "server/accounts/store.h"
#include "server/admin.h"
#include "test_support.h"
#include "tools/local_servers.h"

namespace zv::server {
namespace {

// Starts the servers afresh for each test on a temporary folder, with the cheap test hash cost so
// that sign-ups and logins stay quick.
class HttpServerTest : public ::testing::Test {
 protected:
  HttpServerTest() : dir_(tmp_.path() / "http"), servers_(dir_, options()) {}

  static LocalServers::Options options() {
    LocalServers::Options o;
    o.hashCost = kTestHashCost;
    // Zero switches the limit off. That case makes 80 sign-ups, all from the loopback address.
    o.limits.signupsPerAddress = 0;  // the concurrency case signs up many
    return o;
  }

  // Posts an already-encoded body on a new connection; the parsed envelope,
  // or null when there is no reply or it is not JSON.
  Json post(const std::string& path, const std::string& body, int* status = nullptr) {
    auto res = testing::RawClient(servers_.httpPort(), 60).post(path, body);
    if (res.status == 0) return nullptr;
    // Written only when a reply came, so after a failed connection the caller's variable keeps its
    // earlier value.
    if (status) *status = res.status;
    return Json::parse(res.body, nullptr, false);
  }
  Json account(const std::string& body, int* status = nullptr) {
    return post(kAccountPath, body, status);
  }

  // The order matters: dir_ is built from tmp_ and servers_ from dir_. Destruction runs the other
  // way, so the servers are gone before the folder they write to.
  testing::TempDir tmp_;
  std::filesystem::path dir_;
  LocalServers servers_;
};

TEST_F(HttpServerTest, LocalServersListenOnLoopbackAtTheAdvertisedAddresses) {
  EXPECT_GT(servers_.httpPort(), 0);
  EXPECT_EQ(servers_.baseUrl(), "http://127.0.0.1:" + std::to_string(servers_.httpPort()));
  EXPECT_EQ(servers_.accountUrl(), servers_.baseUrl() + "/app/index.php");
  EXPECT_EQ(servers_.ludoUrl(), servers_.baseUrl() + "/app/ludo/index.php");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "zenvora-server.db"));
}

TEST_F(HttpServerTest, SignupLoginAndBalanceWorkOverHttpAndNoPasswordIsStoredInTheClear) {
  const std::string password = "Clear-Text-Password-42";
  auto s = account("TAG=SIGNUP&name=Asha+Rao&mobile=9876543210&password=" + password +
                   "&refralCode=&picture=2");
  ASSERT_EQ(s["status"], "OK") << s.dump();
  auto l = account("TAG=LOGIN&username=9876543210&password=" + password);
  ASSERT_EQ(l["status"], "OK");
  std::string token = testing::field(l, "token");
  auto c = account("TAG=GET_COIN&username=9876543210&token=" + token);
  EXPECT_EQ(testing::field(c, "balance"), "5000");
  EXPECT_EQ(testing::field(s, "name"), "Asha Rao");

  // Neither the password nor the live token appears in any database file.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    // Reads each file in the folder, not just the main database, since recent writes may sit in a
    // file beside it while the server is running.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find(password), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.str().find(token), std::string::npos) << entry.path();
  }
}

TEST_F(HttpServerTest, BadRequestsGetJsonErrorsAndTheServerKeepsServing) {
  int status = 0;
  // A body of about 20,000 bytes is over the limit and is answered with 413, but still with a JSON
  // message a client can show.
  auto big = account("TAG=LOGIN&username=" + std::string(20000, 'a'), &status);
  EXPECT_EQ(status, 413);
  EXPECT_EQ(big["message"], "The request is too large.");

  auto broken = account("TAG=LOGIN&username=%zz", &status);
  // A body that cannot be decoded is reported inside a normal 200 reply. The error statuses in
  // this test are for size, method and path.
  EXPECT_EQ(status, 200);
  EXPECT_EQ(broken["message"], "The request could not be read.");

  auto bytes = account("TAG=SIGNUP&name=%FF%FE&mobile=5550001&password=x", &status);
  EXPECT_EQ(bytes["message"], "The field \"name\" is not valid text.");

  // post() can send nothing but POST, so the GET request is written out by hand.
  testing::RawClient get(servers_.httpPort());
  ASSERT_TRUE(get.send("GET /app/index.php HTTP/1.1\r\nHost: t\r\n\r\n"));
  auto res = get.read();
  EXPECT_EQ(res.status, 405);
  EXPECT_EQ(Json::parse(res.body)["status"], "FAIL");
  auto other = post("/app/other.php", "TAG=LOGIN", &status);
  EXPECT_EQ(status, 404);
  EXPECT_EQ(other["status"], "FAIL");

  // Query-string fields are not read: only the form body counts.
  EXPECT_EQ(post("/app/index.php?TAG=LOGIN", "")["message"], "Missing TAG.");

  // The same server still takes a proper request after all the bad ones.
  EXPECT_EQ(account("TAG=SIGNUP&name=A&mobile=5550001&password=secret")["status"], "OK");
}

TEST_F(HttpServerTest, ConcurrentClientsAreAllServed) {
  ASSERT_EQ(account("TAG=SIGNUP&name=A&mobile=5550001&password=secret")["status"], "OK");
  std::string token =
      testing::field(account("TAG=LOGIN&username=5550001&password=secret"), "token");
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference and outlives them, as they are joined below.
    threads.emplace_back([&, t] {
      testing::RawClient c(servers_.httpPort(), 60);  // one keep-alive connection each
      for (int i = 0; i < 20; ++i) {
        // Odd threads read the balance and even ones sign up. With i below 20 the numbers cannot
        // collide: t = 2, i = 5 gives 6000205, and t = 4 starts at 6000400.
        std::string body =
            (t % 2) ? "TAG=GET_COIN&username=5550001&token=" + token
                    : "TAG=SIGNUP&name=B&mobile=" + std::to_string(6000000 + t * 100 + i) +
                          "&password=secret";
        auto res = c.post(kAccountPath, body);
        if (res.status == 200 && Json::parse(res.body)["status"] == "OK") ++good;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(good, 160);
  // The account made at the start plus 20 from each of the four even threads, 81 in all.
  EXPECT_EQ(servers_.store().accountCount(), 1 + 4 * 20);
}

TEST_F(HttpServerTest, AdminChangesReachTheRunningServer) {
  ASSERT_EQ(account("TAG=SIGNUP&name=A&mobile=5550001&password=secret")["status"], "OK");
  std::string token =
      testing::field(account("TAG=LOGIN&username=5550001&password=secret"), "token");
  auto admin = [&](std::vector<std::string> words) {
    // The data folder goes in front of the command words. The command works on the folder of the
    // running server, which has to pick up the change without a restart.
    words.insert(words.begin(), {"--data", dir_.string()});
    std::ostringstream out, err;
    int rc = runAdmin(words, out, err);
    EXPECT_EQ(rc, 0) << err.str();
    return rc;
  };
  admin({"stop", "--reason", "Server upgrade, back soon"});
  admin({"version", "1.3"});
  admin({"grant", "--mobile", "5550001", "--coins", "250"});
  auto c = account("TAG=GET_COIN&username=5550001&token=" + token);
  EXPECT_EQ(testing::field(c, "game_running"), "0");
  EXPECT_EQ(testing::field(c, "stop_reason"), "Server upgrade, back soon");
  EXPECT_EQ(testing::field(c, "app_version"), "1.3");
  // The starting 5000 plus the 250 granted while the player was signed in; the token stays valid.
  EXPECT_EQ(testing::field(c, "balance"), "5250");
  admin({"start"});
  c = account("TAG=GET_COIN&username=5550001&token=" + token);
  EXPECT_EQ(testing::field(c, "game_running"), "1");
  // Starting again also clears the reason given with the stop.
  EXPECT_EQ(testing::field(c, "stop_reason"), "");
}

TEST(LocalServersLifetime, TheDestructorStopsServing) {
  testing::TempDir tmp;
  auto dir = tmp.path() / "lifetime";
  int port = 0;
  {
    LocalServers::Options o;
    o.hashCost = kTestHashCost;
    LocalServers servers(dir, o);
    port = servers.httpPort();
    // Shows that the port was being served, without which the failed connection below would prove
    // nothing. An unknown tag still gets status 200.
    EXPECT_EQ(testing::RawClient(port).post(kAccountPath, "TAG=X").status, 200);
  }
  EXPECT_FALSE(testing::RawClient(port, 2).connected());
}

// Busy keep-alive clients on every serving thread must not keep a newcomer
// waiting: counted in requests, not time, so a slow machine cannot change the
// verdict.
TEST(HttpBackendServerFairness, BusyKeepAliveClientsCannotStarveANewConnection) {
  testing::TempDir tmp;
  Store store(Store::fileIn(tmp.path() / "fair"));
  HttpServerOptions o;
  o.backend.hashCost = kTestHashCost;
  // A single I/O thread, so the newcomer has to share it with the four busy clients.
  o.http.ioThreads = 1;
  HttpBackendServer server(store, o);
  int port = server.start("127.0.0.1", 0);

  std::atomic<bool> stop{false};
  std::atomic<long> served{0};
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::vector<std::thread> busy;
  for (int i = 0; i < 4; ++i) {
    busy.emplace_back([&] {
      testing::RawClient c(port, 60);
      while (!stop && std::chrono::steady_clock::now() < giveUp)
        if (c.post(kAccountPath, "TAG=X").status == 200) ++served;
    });
  }
  // Waits until the busy clients are well under way, so that the newcomer really meets a loaded
  // server. The deadline keeps a stuck server from hanging the test.
  while (served < 100 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  long before = served;
  auto res = testing::RawClient(port, 120).post(kAccountPath, "TAG=X");
  // The busy clients' requests answered while the newcomer connected, asked and got its reply. The
  // bound of 400 is an average of 100 for each of the four.
  long during = served - before;
  stop = true;
  // Joined before the fatal check below: it would return early on failure, and destroying a thread
  // that is still joinable ends the process.
  for (auto& t : busy) t.join();

  ASSERT_EQ(res.status, 200);
  EXPECT_EQ(Json::parse(res.body)["message"], "Unknown TAG.");
  // Served in turn with the busy connections, a few of their requests at most.
  EXPECT_LE(during, 400) << "newcomer starved";
}

TEST(HttpBackendServerPort, ASecondServerCannotTakeAPortInUse) {
  testing::TempDir tmp;
  Store store(Store::fileIn(tmp.path() / "port"));
  HttpServerOptions o;
  o.backend.hashCost = kTestHashCost;
  HttpBackendServer first(store, o);
  // Port 0 lets the system pick a free port, and start() returns the one it got.
  int port = first.start("127.0.0.1", 0);
  HttpBackendServer second(store, o);
  EXPECT_THROW(second.start("127.0.0.1", port), std::runtime_error);
  // The failed start must also leave the first server answering on its port.
  auto res = testing::RawClient(port).post(kAccountPath, "TAG=X");
  ASSERT_EQ(res.status, 200);
  EXPECT_EQ(Json::parse(res.body)["message"], "Unknown TAG.");
}

}  // namespace
}  // namespace zv::server
