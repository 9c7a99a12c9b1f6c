// The asynchronous HTTP core under the abuse a hostile client can send:
// oversized and encoded bodies, endless headers, trickling and silent
// sockets, and a stop while they are connected.
#include "server/http/http_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "raw_client.h"

namespace zv::server {
namespace {

using testing::RawClient;

// An echo route on a core with small limits, so each case stays quick.
class HttpCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { start(small()); }
  void TearDown() override { stopCore(); }

  void stopCore() {
    if (core_) core_->stop();  // no new request reaches a handler
    std::lock_guard lock(answeringMu_);
    for (auto& t : answering_) t.join();
    answering_.clear();
    core_.reset();
  }

  static HttpLimits small() {
    HttpLimits limits;
    limits.ioThreads = 1;  // one thread: anything that blocks it shows
    limits.maxBodyBytes = 1024;
    limits.headerTimeout = std::chrono::milliseconds(300);
    limits.bodyTimeout = std::chrono::milliseconds(300);
    return limits;
  }

  void start(HttpLimits limits) {
    std::vector<HttpRoute> routes;
    routes.push_back(
        {"/echo", [](HttpRequest&& req, HttpResponder res) { res.send(200, "echo:" + req.body); }});
    routes.push_back(
        {"/later", [this](HttpRequest&& req, HttpResponder res) {
           // Answered from another thread, as the hashing pool does; like
           // the pool, the thread is done before the core goes (a responder
           // must not outlive it).
           std::lock_guard lock(answeringMu_);
           answering_.emplace_back([res, body = req.body] { res.send(200, "later:" + body); });
         }});
    routes.push_back({"/dropped", [](HttpRequest&&, HttpResponder) {}});
    stopCore();
    core_ = std::make_unique<HttpCore>(
        std::move(routes), limits,
        [](int status, const std::string& message) {
          return std::to_string(status) + " " + message;
        },
        "text/plain");
    port_ = core_->start("127.0.0.1", 0);
  }

  static std::string header(const std::string& path, const std::string& extra) {
    return "POST " + path + " HTTP/1.1\r\nHost: t\r\n" + extra + "\r\n";
  }

  std::mutex answeringMu_;
  std::vector<std::thread> answering_;  // threads answering /later
  std::unique_ptr<HttpCore> core_;
  int port_ = 0;
};

TEST_F(HttpCoreTest, KeepAliveServesRequestsInTurnAndAnswersMayComeFromAnyThread) {
  RawClient c(port_);
  for (int i = 0; i < 3; ++i) {
    auto r = c.post("/echo?TAG=ignored", "n=" + std::to_string(i));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "echo:n=" + std::to_string(i));
    EXPECT_TRUE(r.keepAlive);
  }
  auto later = c.post("/later", "x");
  EXPECT_EQ(later.body, "later:x");
  auto dropped = c.post("/dropped", "x");
  EXPECT_EQ(dropped.status, 503) << "a request the handler let go still gets an answer";
}

TEST_F(HttpCoreTest, RefusalsNameTheReasonAndTheServerKeepsServing) {
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"unknown path", header("/other", "Content-Length: 0\r\n"), 404},
      {"not POST", "GET /echo HTTP/1.1\r\nHost: t\r\n\r\n", 405},
      {"gzip body is not decoded",
       header("/echo", "Content-Encoding: gzip\r\nContent-Length: 3\r\n") + "abc", 415},
      {"unknown transfer coding", header("/echo", "Transfer-Encoding: gzip\r\n"), 501},
      {"not HTTP", "HELLO\r\n\r\n", 400},
      {"a bad chunk", header("/echo", "Transfer-Encoding: chunked\r\n") + "zz\r\n", 400},
  };
  for (const auto& c : cases) {
    RawClient client(port_);
    ASSERT_TRUE(client.send(c.bytes)) << c.what;
    EXPECT_EQ(client.read().status, c.status) << c.what;
  }
  EXPECT_EQ(RawClient(port_).post("/echo", "ok").body, "echo:ok");
}

TEST_F(HttpCoreTest, ABodyOverTheLimitIsRefusedBeforeItHasArrivedInEveryTransferCoding) {
  // A declared length over the limit: refused on the header alone.
  RawClient declared(port_);
  ASSERT_TRUE(declared.send(header("/echo", "Content-Length: 1073741824\r\n")));
  EXPECT_EQ(declared.read().status, 413);

  // A chunked body announcing 1 GiB: refused on the first chunk's size.
  RawClient oneChunk(port_);
  ASSERT_TRUE(oneChunk.send(header("/echo", "Transfer-Encoding: chunked\r\n") + "40000000\r\n"));
  EXPECT_EQ(oneChunk.read().status, 413);

  // Small chunks that add up past the limit: refused as they pass it, while
  // the client is still sending.
  RawClient manyChunks(port_);
  ASSERT_TRUE(manyChunks.send(header("/echo", "Transfer-Encoding: chunked\r\n")));
  std::string chunk = "100\r\n" + std::string(256, 'a') + "\r\n";
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(manyChunks.send(chunk));
  EXPECT_EQ(manyChunks.read().status, 413);

  // Up to the limit a chunked body is read whole.
  RawClient fits(port_);
  ASSERT_TRUE(
      fits.send(header("/echo", "Transfer-Encoding: chunked\r\n") + "3\r\nabc\r\n0\r\n\r\n"));
  EXPECT_EQ(fits.read().body, "echo:abc");
}

TEST_F(HttpCoreTest, HeadersAreLimitedInCountAndSize) {
  std::string manyFields;
  for (int i = 0; i < 100; ++i) manyFields += "X-" + std::to_string(i) + ": 1\r\n";
  RawClient count(port_);
  ASSERT_TRUE(count.send(header("/echo", manyFields + "Content-Length: 0\r\n")));
  EXPECT_EQ(count.read().status, 431);

  RawClient size(port_);
  ASSERT_TRUE(size.send(header("/echo", "X-Big: " + std::string(9000, 'b') + "\r\n")));
  EXPECT_EQ(size.read().status, 431);

  // Endless header lines: refused once past the size, long before the end.
  RawClient endless(port_);
  ASSERT_TRUE(endless.send("POST /echo HTTP/1.1\r\n"));
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "X-A: 1\r\n";
  for (int i = 0; i < 100 && endless.send(lines); ++i) {
  }
  EXPECT_EQ(endless.read().status, 431);
}

TEST_F(HttpCoreTest, Expect100ContinueGetsTheGoAheadBeforeTheBody) {
  RawClient c(port_);
  ASSERT_TRUE(c.send(header("/echo", "Expect: 100-continue\r\nContent-Length: 2\r\n")));
  EXPECT_EQ(c.read().status, 100);
  ASSERT_TRUE(c.send("hi"));
  EXPECT_EQ(c.read().body, "echo:hi");
}

TEST_F(HttpCoreTest, TricklingClientsHoldUpNobodyAndAreClosedAtTheHeaderDeadline) {
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 64; ++i) {
    slow.push_back(std::make_unique<RawClient>(port_));
    ASSERT_TRUE(slow.back()->send("P"));
  }
  // The only serving thread still answers at once.
  EXPECT_EQ(RawClient(port_).post("/echo", "ok").body, "echo:ok");
  // A header that never completes is cut off at its deadline.
  for (auto& s : slow) EXPECT_TRUE(s->closedByServer());
  // The same for a body that stops short.
  RawClient body(port_);
  ASSERT_TRUE(body.send(header("/echo", "Content-Length: 10\r\n") + "abc"));
  EXPECT_TRUE(body.closedByServer());
}

TEST_F(HttpCoreTest, AtTheCapTheLongestIdleConnectionMakesRoom) {
  HttpLimits limits = small();
  limits.maxConnections = 4;
  start(limits);
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<RawClient>(port_));
    // Each answered once, so each is known to the server before the next.
    ASSERT_EQ(idle.back()->post("/echo", "x").status, 200);
  }
  ASSERT_EQ(idle[1]->post("/echo", "x").status, 200);  // 1 is now the most recently busy
  RawClient newcomer(port_);
  EXPECT_EQ(newcomer.post("/echo", "new").body, "echo:new");
  EXPECT_TRUE(idle[0]->closedByServer()) << "the longest idle is closed";
  EXPECT_EQ(idle[1]->post("/echo", "still").body, "echo:still");
}

TEST_F(HttpCoreTest, StopReturnsPromptlyWithSlowAndSilentClientsConnected) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 32; ++i) {
    clients.push_back(std::make_unique<RawClient>(port_));
    if (i % 2) clients.back()->send(header("/echo", "Content-Length: 100\r\n") + "a");
  }
  EXPECT_EQ(RawClient(port_).post("/echo", "x").status, 200);
  // Under the old server this took as long as its slowest client; here the
  // grace period bounds it (and the test's own time-out would catch a hang).
  core_->stop();
  EXPECT_EQ(core_->openConnections(), 0u);
  for (auto& c : clients) EXPECT_TRUE(c->closedByServer());
  EXPECT_FALSE(RawClient(port_, 2).connected());
}

}  // namespace
}  // namespace zv::server
