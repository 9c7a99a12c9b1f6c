// The HTTP core over TLS: the backends answer HTTPS to a client that trusts
// the server's certificate (the client's CA setting) and to no other, plain
// HTTP on that port gets nothing, a silent client is closed at the
// handshake deadline, and files that cannot serve stop the start.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/net/curl_http_client.h"
#include "raw_client.h"
#include "server/accounts/http_server.h"
#include "server/accounts/store.h"
#include "support/temp_dir.h"
#include "support/test_cert.h"

namespace zv::server::testing {
namespace {

using namespace std::chrono_literals;

// Runs the backend over HTTPS on a loopback port and meets it with two kinds of client: post()
// goes through the libcurl client with a chosen CA file, while RawClient talks to the socket with
// no TLS at all. SetUp() starts the server with the fixture's own certificate and derives url_
// from the port it was given. Tests that send the server a misbehaving connection end with a
// trusted post(), to show that it still serves others. The last test builds further servers on the
// same store and expects their constructor to throw.
class HttpTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<Store>(Store::fileIn(dir_.path() / "db"));
    HttpServerOptions o;
    o.backend.hashCost = {1, 8};
    o.hashThreads = 1;
    o.http.ioThreads = 2;
    // The silent-client test waits this deadline out, so it is kept short.
    o.http.headerTimeout = 500ms;
    o.tls = HttpTls{cert_.cert.string(), cert_.key.string()};
    server_ = std::make_unique<HttpBackendServer>(*store_, o);
    // Port 0 lets the system pick a free port, so url_ can only be built after start() returns.
    port_ = server_->start("127.0.0.1", 0);
    url_ = "https://127.0.0.1:" + std::to_string(port_) + kAccountPath;
  }

  // One form post through the client's libcurl HTTP, trusting caFile.
  zv::HttpResponse post(const std::string& caFile, const std::string& url) {
    // Declared before the client that is given it, so it is destroyed after that client.
    MainLoopQueue queue;
    zv::net::CurlHttpOptions o;
    o.caFile = caFile;
    zv::net::CurlHttpClient http(queue, o);
    std::optional<zv::HttpResponse> got;
    auto handle =
        http.postForm(url, {{"TAG", "NOTHING"}}, [&](const zv::HttpResponse& r) { got = r; });
    // Drains the queue between 1 ms sleeps until the callback fills got; 20000 rounds make the
    // limit at least 20 seconds.
    for (int i = 0; i < 20000 && !got; ++i) {
      queue.drain(nullptr);
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(got) << "no reply in time";
    return got.value_or(zv::HttpResponse{});
  }

  // Members are destroyed in reverse order: the server goes before the store it was given, and the
  // store before the directory holding its file.
  zv::test::TestCert cert_{"IP:127.0.0.1"};
  zv::test::TempDir dir_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<HttpBackendServer> server_;
  int port_ = 0;
  std::string url_;
};

TEST_F(HttpTlsTest, AClientThatTrustsTheCertificateIsAnsweredAndNoOtherIs) {
  auto trusted = post(cert_.cert.string(), url_);
  ASSERT_TRUE(trusted.ok) << trusted.error;
  EXPECT_NE(trusted.body.find("\"status\""), std::string::npos) << trusted.body;
  auto untrusted = post("", url_);
  EXPECT_FALSE(untrusted.ok) << "the system store does not know a test certificate";
  // Made for the same address as the server's certificate, so a refusal here comes from the trust
  // check and not from a name mismatch.
  zv::test::TestCert other("IP:127.0.0.1");
  EXPECT_FALSE(post(other.cert.string(), url_).ok) << "another certificate of the same name";
}

TEST_F(HttpTlsTest, PlainHttpOnTheTlsPortGetsNoReplyAndHttpsGoesOn) {
  RawClient plain(port_, 5);
  ASSERT_TRUE(plain.connected());
  EXPECT_EQ(plain.post(kAccountPath, "TAG=NOTHING").status, 0);
  EXPECT_TRUE(post(cert_.cert.string(), url_).ok);
}

TEST_F(HttpTlsTest, AClientThatNeverShakesHandsIsClosedAtTheHeaderDeadline) {
  RawClient silent(port_, 5);
  ASSERT_TRUE(silent.connected());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(silent.closedByServer());
  // Eight times the 500 ms deadline, which leaves room for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_TRUE(post(cert_.cert.string(), url_).ok);
}

TEST_F(HttpTlsTest, FilesThatCannotServeStopTheStartAndNameTheFile) {
  zv::test::TestCert other("IP:127.0.0.1");
  const std::string missing = (dir_.path() / "missing.pem").string();
  // Each case pairs the files with the path the error must contain. In the third, both files are
  // sound but do not belong together, and the key file is the one named.
  const std::pair<HttpTls, std::string> cases[] = {
      {{missing, cert_.key.string()}, missing},
      {{cert_.cert.string(), missing}, missing},
      {{cert_.cert.string(), other.key.string()}, other.key.string()},
      {{cert_.key.string(), cert_.key.string()}, cert_.key.string()},  // a key is no certificate
  };
  for (const auto& [files, named] : cases) {
    HttpServerOptions o;
    o.tls = files;
    try {
      // start() is not called: the constructor itself must reject the files.
      HttpBackendServer s(*store_, o);
      ADD_FAILURE() << "started with " << files.certificateFile << " and " << files.privateKeyFile;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zv::server::testing
