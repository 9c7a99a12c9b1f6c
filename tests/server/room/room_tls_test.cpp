// The room server with a certificate (WSS): the TLS handshake is part of the
// opening, held to its deadline and its budget, and a failed one closes
// quietly, counted in the log rather than a line each. (The room client's
// tests play whole sessions over TLS.)
#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "room_fixture.h"
#include "server/metrics/server_metrics.h"
#include "support/test_cert.h"

namespace zv::server::room::testing {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A TCP connection to port that sends nothing.
struct SilentSocket {
  explicit SilentSocket(int port) : socket(io) {
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  }
  // Whether the server closes it within limit.
  bool closedWithin(std::chrono::milliseconds limit) {
    timeval tv{static_cast<time_t>(limit.count() / 1000),
               static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::array<char, 64> b{};
    boost::system::error_code ec;
    socket.read_some(asio::buffer(b), ec);
    return ec == asio::error::eof || ec == asio::error::connection_reset;
  }
  asio::io_context io;
  tcp::socket socket;
};

class RoomTlsTest : public RoomServerTest {
 protected:
  void SetUp() override {}  // each case starts its own server
  RoomServerOptions withTls() {
    RoomServerOptions o = small();
    o.tls = HttpTls{cert_.cert.string(), cert_.key.string()};
    return o;
  }
  zv::test::TestCert cert_{"IP:127.0.0.1"};
};

TEST_F(RoomTlsTest, ASilentSocketHoldsItsOpeningPlaceUntilTheDeadlineThenCloses) {
  RoomServerOptions o = withTls();
  o.openingsPerAddress = 1;
  o.openingTimeout = 300ms;
  start(o);
  SilentSocket first(port_);
  // The first is being served (its handshake waits) once a second is refused.
  for (int i = 0; i < 100 && server_->openConnections() == 0; ++i)
    std::this_thread::sleep_for(10ms);
  SilentSocket second(port_);
  EXPECT_TRUE(second.closedWithin(2000ms)) << "over the address's share of the budget";
  EXPECT_EQ(server_->stats().openingRefusals, 1u);
  EXPECT_TRUE(first.closedWithin(3000ms)) << "the handshake has the opening time, no more";
  EXPECT_TRUE(logged({"TLS handshake failed", "timeout"})) << dumpLog();
}

TEST_F(RoomTlsTest, PlainClientsAreClosedQuietlyInOneLogLineAndNothingOpens) {
  start(withTls());
  auto& failedTls = metrics::server().roomRefusals(metrics::RoomRefusal::Tls);
  const auto failedBefore = failedTls.value();
  for (int i = 0; i < 4; ++i) {
    WsClient plain(port_, 2000ms);
    EXPECT_FALSE(plain.ok()) << "no WebSocket without TLS";
  }
  ASSERT_TRUE(logged({"1 TLS handshake failed", "127.0.0.1"})) << dumpLog();
  for (int i = 0; i < 200 && server_->openConnections() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server_->openConnections(), 0u);
  EXPECT_EQ(server_->sessions(), 0u);
  EXPECT_EQ(linesWith("TLS handshake"), 1u) << "the others wait for the next line\n" << dumpLog();
  EXPECT_EQ(failedTls.value() - failedBefore, 4u) << "every one is in the operators' figures";
}

TEST_F(RoomTlsTest, FilesThatCannotBeUsedStopTheServerFromStarting) {
  RoomServerOptions o = withTls();
  o.tls->privateKeyFile = (dir_.path() / "missing.pem").string();
  EXPECT_THROW(start(o), std::runtime_error);
}

}  // namespace
}  // namespace zv::server::room::testing
