#pragma once
// Room server tests: a server on a free loopback port over a fresh account
// store with signed-in players, its log lines captured, and a raw WebSocket
// client for sending exactly the frames a test needs. Every wait is bounded.
#include <gtest/gtest.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/accounts/credentials.h"
#include "server/accounts/store.h"
#include "server/room/relay_logic.h"
#include "server/room/room_server.h"
#include "support/temp_dir.h"

namespace zv::server::room::testing {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// A room operation that names a room by id ("joinRoom", "subscribeRoom", ...).
inline Json byId(const char* op, const std::string& id) {
  return {{"op", op}, {"roomId", id}};
}

// A blocking WebSocket client; each read waits at most `limit`. With
// receiveBuffer, its socket takes that few bytes before the server's writes
// wait (a slow reader).
class WsClient {
 public:
  explicit WsClient(int port, std::chrono::milliseconds limit = 5000ms, int receiveBuffer = 0)
      : ws_(io_), limit_(limit) {
    boost::asio::ip::tcp::endpoint at(boost::asio::ip::make_address("127.0.0.1"),
                                      static_cast<unsigned short>(port));
    boost::system::error_code ec;
    ws_.next_layer().open(at.protocol(), ec);
    if (!ec && receiveBuffer > 0)
      ws_.next_layer().set_option(boost::asio::socket_base::receive_buffer_size(receiveBuffer), ec);
    if (!ec) ws_.next_layer().connect(at, ec);
    // Small frames go out at once, as the real client sends them.
    if (!ec) ws_.next_layer().set_option(boost::asio::ip::tcp::no_delay(true), ec);
    if (!ec) ws_.handshake("127.0.0.1", "/", ec);
    ok_ = !ec;
    ws_.read_message_max(1 << 20);
    ws_.control_callback([this](boost::beast::websocket::frame_type kind, auto) {
      if (kind == boost::beast::websocket::frame_type::pong) ++pongs_;
    });
  }
  bool ok() const { return ok_; }
  // A ping; its pong is counted as reads come across it.
  bool ping() {
    boost::system::error_code ec;
    bounded(
        [&](auto done) { ws_.async_ping({}, [done](boost::system::error_code e) { done(e); }); },
        ec);
    return !ec;
  }
  int pongs() const { return pongs_; }

  bool sendText(const std::string& s) { return write(s, true); }
  bool sendBinary(const std::string& s) { return write(s, false); }
  bool send(const Json& j) { return sendText(j.dump()); }
  // A numbered operation of the open session.
  bool op(Json j) {
    Json framed;
    framed["seq"] = ++seq_;
    for (auto& [k, v] : j.items()) framed[k] = v;
    return send(framed);
  }

  // The next frame that is not an acknowledgement; nullopt once the server
  // closed the connection or nothing came in time.
  std::optional<Json> read() {
    for (;;) {
      auto f = readRaw();
      if (!f) return std::nullopt;
      if ((*f)["op"] != "ack") return f;
    }
  }
  // The next frame, an acknowledgement too.
  std::optional<Json> readAny() { return readRaw(); }
  // The next frame with this op (others are skipped).
  std::optional<Json> readOp(const std::string& op) {
    for (;;) {
      auto f = read();
      if (!f || (*f)["op"] == op) return f;
    }
  }
  // True when the server ends the connection before the time limit; the
  // close reason it gave is kept.
  bool closedByServer() {
    for (;;) {
      boost::system::error_code ec;
      bounded(
          [&](auto done) {
            ws_.async_read(buffer_, [done](boost::system::error_code e, std::size_t) { done(e); });
          },
          ec);
      buffer_.consume(buffer_.size());
      if (ec == boost::asio::error::timed_out) return false;
      if (ec) return true;  // closed, reset or at its end: the server let go
    }
  }
  std::string closeReason() const { return std::string(ws_.reason().reason.c_str()); }
  // Opens a session; the server's reply.
  std::optional<Json> connect(const std::string& user, const std::string& token, int recovery = 0,
                              const std::string& appKey = "00000000000000000000", int version = 2) {
    Json j;
    j["op"] = "connect";
    j["version"] = version;
    j["appKey"] = appKey;
    j["user"] = user;
    j["auth"] = token;
    j["recovery"] = recovery;
    if (!send(j)) return std::nullopt;
    return read();
  }
  // Bytes straight onto the socket, past the WebSocket framing.
  bool sendRaw(const std::string& bytes) {
    boost::system::error_code ec;
    boost::asio::write(ws_.next_layer(), boost::asio::buffer(bytes), ec);
    return !ec;
  }
  // Ends the TCP connection at once, without a closing handshake.
  void cut() {
    boost::system::error_code ignored;
    ws_.next_layer().close(ignored);
  }

 private:
  template <class Start>
  void bounded(Start start, boost::system::error_code& result) {
    bool finished = false;
    result = boost::asio::error::operation_aborted;
    io_.restart();
    start([&](boost::system::error_code ec) {
      result = ec;
      finished = true;
    });
    io_.run_for(limit_);
    if (!finished) {
      // Closing (not just cancelling) also ends a WebSocket closing handshake.
      boost::system::error_code ignored;
      ws_.next_layer().close(ignored);
      io_.restart();
      io_.run();
      result = boost::asio::error::timed_out;
    }
  }
  bool write(const std::string& s, bool text) {
    ws_.text(text);
    boost::system::error_code ec;
    bounded(
        [&](auto done) {
          ws_.async_write(boost::asio::buffer(s),
                          [done](boost::system::error_code e, std::size_t) { done(e); });
        },
        ec);
    return !ec;
  }
  std::optional<Json> readRaw() {
    boost::system::error_code ec;
    bounded(
        [&](auto done) {
          ws_.async_read(buffer_, [done](boost::system::error_code e, std::size_t) { done(e); });
        },
        ec);
    if (ec) return std::nullopt;
    auto j = Json::parse(boost::beast::buffers_to_string(buffer_.data()), nullptr, false);
    buffer_.consume(buffer_.size());
    if (!j.is_object()) return std::nullopt;
    return j;
  }

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer buffer_;
  std::chrono::milliseconds limit_;
  std::int64_t seq_ = 0;
  int pongs_ = 0;
  bool ok_ = false;
};

// A room server with the relay logic over a fresh store, small limits so
// each case stays quick, and its log lines kept.
class RoomServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start(small()); }
  void TearDown() override { server_.reset(); }  // before the log it writes to

  RoomServerOptions small() {
    RoomServerOptions o;
    o.limits.ioThreads = 2;
    o.limits.headerTimeout = 2000ms;
    o.keepAlive = 5000ms;
    o.limits.stopGrace = 500ms;
    o.maxFrameBytes = 4096;
    o.ackDelay = 50ms;
    o.log = [this](const std::string& line) {
      std::lock_guard lock(logMu_);
      log_.push_back(line);
    };
    return o;
  }

  void start(RoomServerOptions o, LogicChooser chooser = relayEverywhere()) {
    server_.reset();
    if (!store_) store_ = std::make_unique<Store>(Store::fileIn(dir_.path() / "db"));
    server_ = std::make_unique<RoomServer>(store_.get(), std::move(chooser), std::move(o));
    port_ = server_->start("127.0.0.1", 0);
  }

  // A signed-in player: the account's id (its user name here) and token.
  struct Player {
    std::string user, token;
  };
  Player player() {
    static int n = 0;
    Account a;
    NewAccount in{"P", "90000" + std::to_string(10000 + n++), "x", "", ""};
    EXPECT_EQ(store_->createAccount(in, a), Store::CreateResult::Created);
    std::string token = newSessionToken();
    store_->setTokenHash(a.id, sha256Hex(token));
    return {std::to_string(a.id), token};
  }

  // A client of a fresh player with an open session.
  std::unique_ptr<WsClient> open(int recovery = 0, Player* who = nullptr, int version = 2) {
    Player p = player();
    if (who) *who = p;
    auto c = std::make_unique<WsClient>(port_);
    auto r = c->connect(p.user, p.token, recovery, "00000000000000000000", version);
    EXPECT_TRUE(r && (*r)["result"] == 0) << (r ? r->dump() : "no reply");
    if (r && r->contains("session")) sessions_[p.user] = (*r)["session"];
    return c;
  }

  // The session id the server gave the player's last open().
  std::string sessionOf(const std::string& user) { return sessions_[user]; }

  // How many log lines hold part.
  std::size_t linesWith(const std::string& part) {
    std::lock_guard lock(logMu_);
    return static_cast<std::size_t>(std::count_if(
        log_.begin(), log_.end(), [&](auto& l) { return l.find(part) != std::string::npos; }));
  }

  std::string dumpLog() {
    std::lock_guard lock(logMu_);
    std::string all;
    for (const auto& l : log_) all += l + "\n";
    return all;
  }
  // Whether some log line holds every one of the parts.
  // The server may log just after the client saw the close: wait up to 2 s.
  bool logged(std::initializer_list<std::string> parts) {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard lock(logMu_);
        for (const auto& l : log_) {
          bool all = true;
          for (const auto& p : parts) all = all && l.find(p) != std::string::npos;
          if (all) return true;
        }
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  zv::test::TempDir dir_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<RoomServer> server_;
  int port_ = 0;
  std::map<std::string, std::string> sessions_;
  std::mutex logMu_;
  std::vector<std::string> log_;
};

}  // namespace zv::server::room::testing
