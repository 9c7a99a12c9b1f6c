/*
 * Checks an HTTP client against real servers that run on loopback inside the test process. A
 * request starts on the test thread, and its reply waits in a main-loop queue until the test
 * drains that queue, which is when the callback runs. The fixture registers its routes before the
 * server thread starts and wakes any handler still waiting before that thread is joined. The
 * handle returned for a request must be kept for as long as its callback is wanted, because
 * releasing or overwriting it cancels delivery. The last part repeats the exchange over TLS with
 * certificates made for the test.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/curl_http_client.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "support/temp_dir.h"
#include "support/test_cert.h"

namespace zv::net {
namespace {

using namespace std::chrono_literals;

// A client with its own main-loop queue; it keeps the handle of every request
// it starts, as a component would, until the test ends.
struct TestClient {
  explicit TestClient(CurlHttpOptions o = {}) : http(queue, std::move(o)) {}
  void postForm(const std::string& url, const FormFields& f, HttpCallback cb) {
    // The handle is stored because dropping it would release the request, and the callback would
    // never run.
    held.push_back(http.postForm(url, f, std::move(cb)));
  }
  void getPicture(const std::string& url, HttpCallback cb) {
    held.push_back(http.getPicture(url, std::move(cb)));
  }
  std::size_t pending() const { return http.pending(); }

  // The order matters: http is built on a reference to queue, so queue must be constructed first
  // and destroyed last. The handles in held go before both.
  MainLoopQueue queue;
  CurlHttpClient http;
  std::vector<AsyncHandle> held;
};

// Drains the queue until every started request has delivered, or 60 s pass (a
// bound for a broken client only; a slow, loaded machine must never reach it).
void drain(TestClient& client) {
  // A request counts as pending until its callback has run, not merely until its reply arrives, so
  // the loop has to keep draining the queue for the count to reach zero.
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (client.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
    client.queue.drain(nullptr);
    std::this_thread::sleep_for(1ms);
  }
}

// Plain HTTP server on a free loopback port with the routes the client tests need.
class LoopbackServer {
 public:
  // Binding happens on the calling thread so that port() is valid at once; only the accept loop
  // runs on the new thread. The constructor returns once the server reports that it is running, so
  // a test can connect straight away.
  explicit LoopbackServer(httplib::Server& svr) : svr_(svr) {
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    while (!svr_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    // stop() makes listen_after_bind return, which lets join() finish. Destroying a thread that is
    // still joinable would terminate the process.
    svr_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server& svr_;
  int port_ = 0;
  std::thread thread_;
};

class CurlHttpClientTest : public ::testing::Test {
 protected:
  CurlHttpClientTest() {
    svr_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // The content type goes on the first line and the raw body after it, so one comparison
      // covers both.
      res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
    });
    svr_.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "image/png");
    });
    svr_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the reply until the fixture is torn down, or for 5 s at most. The wait gives up the
      // mutex, so the destructor can take it to set released_.
      std::unique_lock lock(mu_);
      cv_.wait_for(lock, 5s, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    svr_.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("boom", "text/plain");
    });
    svr_.Get("/pic", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("PICTURE", "image/png");
    });
    svr_.Get("/to-pic",
             [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/pic"); });
    svr_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    server_.emplace(svr_);
    base_ = "http://127.0.0.1:" + std::to_string(server_->port());
  }
  // Runs before any member is destroyed. Without the wake-up, stopping the server could wait up to
  // 5 s for a /slow handler.
  ~CurlHttpClientTest() override {
    {
      std::lock_guard lock(mu_);
      released_ = true;
    }
    cv_.notify_all();
  }

  // Declared first so they outlive the server thread that waits on them.
  std::mutex mu_;
  std::condition_variable cv_;
  bool released_ = false;
  // Must stay above server_, which holds a reference to it and stops it on destruction.
  httplib::Server svr_;
  std::optional<LoopbackServer> server_;
  std::string base_;
};

TEST_F(CurlHttpClientTest, PostsTheFieldsUrlEncodedInOrderAndDeliversOnlyOnTheMainLoop) {
  TestClient client;
  std::optional<HttpResponse> got;
  std::thread::id deliveredOn;
  // Covers the encoding cases: Ä becomes its two UTF-8 bytes %C3%84, the space becomes +, and the
  // literal & = + % become %26 %3D %2B %25. An empty value still sends its name and the equals
  // sign.
  client.postForm(base_ + "/echo", {{"TAG", "SIGNUP"}, {"name", "Ä b&c=d+e%"}, {"refralCode", ""}},
                  [&](const HttpResponse& r) {
                    got = r;
                    deliveredOn = std::this_thread::get_id();
                  });
  // Long enough for the reply to arrive; it must still wait for the queue.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(got);
  drain(client);
  ASSERT_TRUE(got);
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
  EXPECT_TRUE(got->ok) << got->error;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body,
            "application/x-www-form-urlencoded\n"
            "TAG=SIGNUP&name=%C3%84+b%26c%3Dd%2Be%25&refralCode=");
}

TEST_F(CurlHttpClientTest, FailuresArriveAsNotOkWithAReason) {
  CurlHttpOptions o;
  o.maxPictureBytes = 1000;
  TestClient client(o);
  // The time-out case has a client of its own, so that a slow machine cannot
  // push the other requests past its short limit.
  CurlHttpOptions quick;
  // Far below the 5 s that /slow may hold its reply, so the time-out comes first.
  quick.totalTimeoutMs = 300;
  TestClient impatient(quick);
  std::map<std::string, HttpResponse> got;
  // The name is copied into the callback because the parameter is gone by the time a reply is
  // delivered; got is captured by reference and outlives both drains.
  auto keep = [&](std::string name) {
    return [&got, name](const HttpResponse& r) { got[name] = r; };
  };
  client.postForm(base_ + "/fail", {}, keep("500"));
  impatient.getPicture(base_ + "/slow", keep("timeout"));
  client.getPicture(base_ + "/big?n=1001", keep("too big"));
  client.getPicture(base_ + "/big?n=1000", keep("at cap"));
  client.getPicture(base_ + "/to-file", keep("redirect to file"));
  client.getPicture(base_ + "/to-pic", keep("redirect to http"));
  // A port nobody listens on: bind one without listening, then close it.
  int deadPort = 0;
  {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves the port at 0, which asks the system for any free one; getsockname then reads
    // back which it chose, in network byte order.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    deadPort = ntohs(a.sin_port);
    ::close(fd);
  }
  client.postForm("http://127.0.0.1:" + std::to_string(deadPort) + "/x", {}, keep("refused"));
  drain(client);
  drain(impatient);
  // One entry for each distinct name, so a request that never called back would show up here.
  ASSERT_EQ(got.size(), 7u);

  EXPECT_FALSE(got["500"].ok);
  EXPECT_EQ(got["500"].status, 500);
  EXPECT_EQ(got["500"].body, "boom");
  EXPECT_FALSE(got["500"].error.empty());
  // Unlike the 500 reply, which keeps its status and body, these failures carry only a reason. The
  // cap is inclusive: 1000 bytes pass and 1001 fail.
  for (const char* name : {"timeout", "too big", "redirect to file", "refused"}) {
    EXPECT_FALSE(got[name].ok) << name;
    EXPECT_FALSE(got[name].error.empty()) << name;
    EXPECT_TRUE(got[name].body.empty()) << name;
  }
  EXPECT_EQ(got["too big"].error, "reply larger than 1000 bytes");
  EXPECT_TRUE(got["at cap"].ok) << got["at cap"].error;
  EXPECT_EQ(got["at cap"].body.size(), 1000u);
  EXPECT_TRUE(got["redirect to http"].ok);
  EXPECT_EQ(got["redirect to http"].body, "PICTURE");
}

TEST_F(CurlHttpClientTest, PicturesAreFetchedOnlyFromHttpAndHttpsAddresses) {
  TestClient client;
  std::vector<HttpResponse> got;
  // Seven addresses are refused, including one with no scheme, an empty one and httpx, which a
  // bare prefix check for http would let through. Refusals reach the callback like other failures,
  // so with the valid address there are eight results.
  for (const char* url :
       {"file:///etc/hostname", "ftp://127.0.0.1/a.png", "data:image/png;base64,AA",
        "gopher://127.0.0.1/", "//127.0.0.1/pic", "", "httpx://127.0.0.1/"})
    client.getPicture(url, [&](const HttpResponse& r) { got.push_back(r); });
  client.getPicture(base_ + "/pic", [&](const HttpResponse& r) { got.push_back(r); });
  drain(client);
  ASSERT_EQ(got.size(), 8u);
  int okCount = 0;
  for (const auto& r : got) {
    if (r.ok) {
      ++okCount;
      EXPECT_EQ(r.body, "PICTURE");
    } else {
      EXPECT_EQ(r.error, "only http and https addresses are fetched");
    }
  }
  EXPECT_EQ(okCount, 1);
}

TEST_F(CurlHttpClientTest, DestroyingTheClientDropsRequestsInFlight) {
  bool called = false;
  // Declared outside the block so that it outlives the client and can still be drained afterwards.
  MainLoopQueue queue;
  {
    CurlHttpClient client(queue);
    AsyncHandle h = client.getPicture(base_ + "/pic", [&](const HttpResponse&) { called = true; });
    std::this_thread::sleep_for(100ms);  // the reply is queued by now
  }
  queue.drain(nullptr);
  EXPECT_FALSE(called);
}

TEST_F(CurlHttpClientTest, AReleasedRequestNeverCallsBackEvenWhenItsReplyArrives) {
  MainLoopQueue queue;
  CurlHttpClient client(queue);
  int released = 0, kept = 0;
  AsyncHandle a = client.getPicture(base_ + "/pic", [&](const HttpResponse&) { ++released; });
  AsyncHandle b = client.getPicture(base_ + "/pic", [&](const HttpResponse&) { ++kept; });
  // Released before and after its reply reached the queue.
  a.release();
  std::this_thread::sleep_for(100ms);
  AsyncHandle c = client.getPicture(base_ + "/slow", [&](const HttpResponse&) { ++released; });
  EXPECT_TRUE(c.pending());
  c = AsyncHandle();
  // Only b still counts: a and c were given up, and b's reply has not been delivered because
  // nothing has drained the queue yet.
  EXPECT_EQ(client.pending(), 1u);
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (kept == 0 && std::chrono::steady_clock::now() < deadline) {
    queue.drain(nullptr);
    std::this_thread::sleep_for(1ms);
  }
  // Gives a stray reply time to arrive, so the second drain would expose a late or repeated
  // callback.
  std::this_thread::sleep_for(50ms);
  queue.drain(nullptr);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(released, 0);
  EXPECT_FALSE(b.pending()) << "a finished request's handle is inert";
  EXPECT_EQ(client.pending(), 0u);
}

// --- TLS -------------------------------------------------------------------

using zv::test::TestCert;

// The HTTPS counterpart of LoopbackServer. It owns its server, and svr is declared before thread
// because the thread runs on it.
struct TlsServer {
  explicit TlsServer(const TestCert& c) : svr(c.cert.c_str(), c.key.c_str()) {
    svr.Get("/pic", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("SECURE", "image/png");
    });
    port = svr.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { svr.listen_after_bind(); });
    while (!svr.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~TlsServer() {
    svr.stop();
    thread.join();
  }
  httplib::SSLServer svr;
  int port = 0;
  std::thread thread;
};

// Uses a new client for each call, so every fetch runs with exactly the options passed in. If
// nothing arrives before drain gives up, the result is a default HttpResponse.
HttpResponse fetch(CurlHttpOptions o, const std::string& url) {
  TestClient client(o);
  HttpResponse got;
  client.getPicture(url, [&](const HttpResponse& r) { got = r; });
  drain(client);
  return got;
}

TEST(CurlHttpClientTls, CertificatesAreVerifiedForTrustAndHostName) {
  TestCert forIp("IP:127.0.0.1");
  TestCert forOtherHost("DNS:example.invalid");
  TlsServer ipServer(forIp), otherServer(forOtherHost);
  std::string ipUrl = "https://127.0.0.1:" + std::to_string(ipServer.port) + "/pic";
  std::string otherUrl = "https://127.0.0.1:" + std::to_string(otherServer.port) + "/pic";

  CurlHttpOptions o;
  // No caFile is set, so nothing vouches for the test certificate.
  auto untrusted = fetch(o, ipUrl);
  EXPECT_FALSE(untrusted.ok);
  EXPECT_FALSE(untrusted.error.empty());

  o.caFile = forIp.cert.string();
  auto trusted = fetch(o, ipUrl);
  EXPECT_TRUE(trusted.ok) << trusted.error;
  EXPECT_EQ(trusted.body, "SECURE");

  o.caFile = forOtherHost.cert.string();
  auto wrongHost = fetch(o, otherUrl);
  EXPECT_FALSE(wrongHost.ok);
}

}  // namespace
}  // namespace zv::net
