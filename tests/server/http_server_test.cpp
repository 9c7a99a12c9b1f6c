// The backends over real loopback HTTP, as a new client would meet them.
#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/admin.h"
#include "server/http_server.h"
#include "server/local_servers.h"
#include "server/store.h"
#include "test_support.h"

namespace zv::server {
namespace {

// Drives the backends through httplib clients over loopback and judges them by HTTP status, by the
// JSON envelope and, for stored secrets, by the bytes in the database directory. The fixture
// starts LocalServers in a fresh directory and points one client at its port; account() and post()
// send form bodies and parse the replies. Tests that read a balance first sign up, then log in for
// a token and pass it on with each later call. The tests outside the fixture build their own
// servers, to check shutdown, fairness between connections and sole use of a port.
class HttpServerTest : public ::testing::Test {
 protected:
  HttpServerTest()
      : dir_(testing::freshDir("http")),
        servers_(dir_, LocalServers::Options{testing::kTestIterations, 8}),
        client_("127.0.0.1", servers_.httpPort()) {
    client_.set_read_timeout(60);  // generous for a loaded sanitizer run
  }

  // Posts an already-encoded body; the parsed envelope, or null when not JSON.
  Json post(const std::string& path, const std::string& body, int* status = nullptr) {
    auto res = client_.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    // A failed transfer gives null and leaves *status as the caller set it. Any HTTP reply,
    // including an error status, goes on to the parser, which is told not to throw on malformed
    // text.
    if (!res) return nullptr;
    if (status) *status = res->status;
    return Json::parse(res->body, nullptr, false);
  }
  Json account(const std::string& body, int* status = nullptr) {
    return post(kAccountPath, body, status);
  }

  // The order matters: servers_ is built from dir_, and client_ needs the port that servers_ has
  // already bound.
  std::filesystem::path dir_;
  LocalServers servers_;
  httplib::Client client_;
};

TEST_F(HttpServerTest, LocalServersListenOnLoopbackAtTheAdvertisedAddresses) {
  EXPECT_GT(servers_.httpPort(), 0);
  EXPECT_EQ(servers_.baseUrl(), "http://127.0.0.1:" + std::to_string(servers_.httpPort()));
  EXPECT_EQ(servers_.accountUrl(), servers_.baseUrl() + "/app/index.php");
  EXPECT_EQ(servers_.ludoUrl(), servers_.baseUrl() + "/app/ludo/index.php");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "zenvora-server.db"));
}

TEST_F(HttpServerTest, SignupLoginAndBalanceWorkOverHttpAndNoPasswordIsStoredInTheClear) {
  // Long and distinctive, so that finding it in a binary file below cannot be a chance match.
  const std::string password = "Clear-Text-Password-42";
  // The plus sign in the name is form encoding for a space; the reply must carry it decoded, as
  // "Asha Rao".
  auto s = account("TAG=SIGNUP&name=Asha+Rao&mobile=9876543210&password=" + password +
                   "&refralCode=&picture=2");
  ASSERT_EQ(s["status"], "OK") << s.dump();
  auto l = account("TAG=LOGIN&username=9876543210&password=" + password);
  ASSERT_EQ(l["status"], "OK");
  std::string token = testing::field(l, "token");
  auto c = account("TAG=GET_COIN&username=9876543210&token=" + token);
  EXPECT_EQ(testing::field(c, "balance"), "1000");
  EXPECT_EQ(testing::field(s, "name"), "Asha Rao");

  // Neither the password nor the live token appears in any database file.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    // The server is still running, so any side files the database keeps in this directory are
    // searched too. Binary mode leaves the bytes as stored.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find(password), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.str().find(token), std::string::npos) << entry.path();
  }
}

TEST_F(HttpServerTest, BadRequestsGetJsonErrorsAndTheServerKeepsServing) {
  int status = 0;
  // The oversized body is refused with status 413, yet the reply is still a JSON envelope with a
  // readable message.
  auto big = account("TAG=LOGIN&username=" + std::string(20000, 'a'), &status);
  EXPECT_EQ(status, 413);
  EXPECT_EQ(big["message"], "The request is too large.");

  // "%zz" is not a valid percent escape. The HTTP exchange itself succeeds, so the status is 200
  // and the error shows only in the envelope.
  auto broken = account("TAG=LOGIN&username=%zz", &status);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(broken["message"], "The request could not be read.");

  // The escapes are well formed but decode to the bytes FF FE, which cannot occur in UTF-8. The
  // body therefore decodes, and it is the check on the field's text that refuses it.
  auto bytes = account("TAG=SIGNUP&name=%FF%FE&mobile=5550001&password=x", &status);
  EXPECT_EQ(bytes["message"], "The field \"name\" is not valid text.");

  // Uses client_ directly, because post() can only send POST.
  auto res = client_.Get(kAccountPath);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 405);
  res = client_.Post("/app/other.php", "TAG=LOGIN", "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_EQ(Json::parse(res->body)["status"], "FAIL");

  // Query-string fields are not read: only the form body counts.
  res = client_.Post("/app/index.php?TAG=LOGIN", "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body)["message"], "Missing TAG.");

  // Reuses the mobile number of the refused signup above, so that attempt must not have left
  // anything that blocks a valid one.
  EXPECT_EQ(account("TAG=SIGNUP&name=A&mobile=5550001&password=x")["status"], "OK");
}

TEST_F(HttpServerTest, ConcurrentClientsAreAllServed) {
  ASSERT_EQ(account("TAG=SIGNUP&name=A&mobile=5550001&password=x")["status"], "OK");
  // Fetched before the threads start; they only read it, so it needs no lock.
  std::string token = testing::field(account("TAG=LOGIN&username=5550001&password=x"), "token");
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  // Odd threads read one account's balance while even threads create accounts, so reads and writes
  // overlap: 8 threads of 20 requests make 160, of which 4 * 20 = 80 are signups.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", servers_.httpPort());
      c.set_read_timeout(60);
      for (int i = 0; i < 20; ++i) {
        // Each signup gets its own number: i stays below 100, so the ranges of two threads cannot
        // meet. Thread 2 ends at 6000219 and thread 4 begins at 6000400.
        std::string body =
            (t % 2) ? "TAG=GET_COIN&username=5550001&token=" + token
                    : "TAG=SIGNUP&name=B&mobile=" + std::to_string(6000000 + t * 100 + i) +
                          "&password=y";
        auto res = c.Post(kAccountPath, body, "application/x-www-form-urlencoded");
        if (res && Json::parse(res->body)["status"] == "OK") ++good;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(good, 160);
  // One account from the setup plus 80 from the even threads gives 81; a lost or doubled signup
  // would change the count.
  EXPECT_EQ(servers_.store().accountCount(), 1 + 4 * 20);
}

TEST_F(HttpServerTest, AdminChangesReachTheRunningServer) {
  ASSERT_EQ(account("TAG=SIGNUP&name=A&mobile=5550001&password=x")["status"], "OK");
  std::string token = testing::field(account("TAG=LOGIN&username=5550001&password=x"), "token");
  // Runs the admin command in this process on the data directory the server is using. The test
  // does not notify servers_ of a change, so the next GET_COIN has to pick it up by itself.
  auto admin = [&](std::vector<std::string> words) {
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
  // The 1000 coins a new account starts with plus the 250 granted.
  EXPECT_EQ(testing::field(c, "balance"), "1250");
  admin({"start"});
  // The same token is used before and after the stop, so stopping and starting the game must not
  // end the login.
  c = account("TAG=GET_COIN&username=5550001&token=" + token);
  EXPECT_EQ(testing::field(c, "game_running"), "1");
  EXPECT_EQ(testing::field(c, "stop_reason"), "");
}

TEST(LocalServersLifetime, TheDestructorStopsServing) {
  auto dir = testing::freshDir("lifetime");
  int port = 0;
  {
    LocalServers servers(dir, LocalServers::Options{testing::kTestIterations, 2});
    port = servers.httpPort();
    httplib::Client c("127.0.0.1", port);
    // Shows that the port did answer while the object lived; without this the failure expected
    // below would prove nothing.
    ASSERT_TRUE(c.Post(kAccountPath, "TAG=X", "application/x-www-form-urlencoded"));
  }
  httplib::Client c("127.0.0.1", port);
  // Bounds the wait to a second should the connection attempt hang rather than be refused.
  c.set_connection_timeout(1);
  EXPECT_FALSE(c.Post(kAccountPath, "TAG=X", "application/x-www-form-urlencoded"));
}

}  // namespace
}  // namespace zv::server

namespace zv::server {
namespace {

// Busy keep-alive clients on every worker must not keep a newcomer waiting:
// counted in requests, not time, so a slow machine cannot change the verdict.
TEST(HttpBackendServerFairness, BusyKeepAliveClientsCannotStarveANewConnection) {
  Store store(Store::fileIn(testing::freshDir("fair")));
  HttpServerOptions o;
  // As many workers as there are busy clients below, so the newcomer finds no spare one.
  o.threads = 2;
  HttpBackendServer server(store, o);
  int port = server.start("127.0.0.1", 0);

  std::atomic<bool> stop{false}, counting{false};
  std::atomic<long> served[2] = {0, 0};
  // Ends the loops even if the server stops answering, so the joins below cannot wait forever.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::vector<std::thread> busy;
  for (int i = 0; i < 2; ++i) {
    busy.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      while (!stop && std::chrono::steady_clock::now() < giveUp) {
        // The post comes first in the condition, so requests are sent whether or not counting is
        // on; only answered ones are counted.
        if (c.Post(kAccountPath, "TAG=X", "application/x-www-form-urlencoded") && counting)
          ++served[i];
      }
    });
  }
  // Both workers are taken once each busy client has been answered.
  while (served[0] + served[1] == 0 && std::chrono::steady_clock::now() < giveUp) {
    counting = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Starts the counts afresh, so that they cover the newcomer's wait and not the warm-up.
  served[0] = served[1] = 0;

  httplib::Client newcomer("127.0.0.1", port);
  newcomer.set_read_timeout(120);
  auto res = newcomer.Post(kAccountPath, "TAG=X", "application/x-www-form-urlencoded");
  // Read before stop is set, while the busy clients still run. The larger count is the one held to
  // the limit below.
  long before = std::max(served[0].load(), served[1].load());
  stop = true;
  for (auto& t : busy) t.join();

  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body)["message"], "Unknown TAG.");
  // Served once a busy connection reached its request limit and queued again
  // (a few cycles of slack for a slow accept; unbounded without the limit).
  EXPECT_LE(before, static_cast<long>(4 * kKeepAliveMaxRequests)) << "newcomer starved";
}

TEST(HttpBackendServerPort, ASecondServerCannotTakeAPortInUse) {
  Store store(Store::fileIn(testing::freshDir("port")));
  HttpBackendServer first(store, {});
  int port = first.start("127.0.0.1", 0);
  HttpBackendServer second(store, {});
  // Some socket options let two listeners share a port, and clients could then reach either one;
  // the second start must throw instead.
  EXPECT_THROW(second.start("127.0.0.1", port), std::runtime_error);
  // The failed start must also leave the first server answering.
  httplib::Client c("127.0.0.1", port);
  auto res = c.Post(kAccountPath, "TAG=X", "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body)["message"], "Unknown TAG.");
}

}  // namespace
}  // namespace zv::server
