// The room client against the real room server on loopback: two players
// meeting in one room, a cut connection and its recovery, recovery too late
// (each over plain WebSocket and over TLS), TLS peers that must not be
// trusted, a restarted server, and a client destroyed with work in flight.
#include "platform/net/room_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cutting_proxy.h"
#include "server/accounts/credentials.h"
#include "server/accounts/store.h"
#include "server/room/relay_logic.h"
#include "server/room/room_server.h"
#include "support/temp_dir.h"
#include "support/test_cert.h"

namespace zv::net {
namespace {

using namespace std::chrono_literals;

// Writes down every callback as one line of text, in arrival order.
struct Recorder : RoomListener {
  std::vector<std::string> seen;
  std::string lastRoom;
  LiveRoomInfo info;
  void onConnectDone(int r) override { seen.push_back("connect " + std::to_string(r)); }
  void onDisconnectDone(int r) override { seen.push_back("disconnect " + std::to_string(r)); }
  void onCreateRoomDone(int r, const std::string& id) override {
    seen.push_back("create " + std::to_string(r));
    lastRoom = id;
  }
  void onJoinRoomDone(int r, const std::string& id) override {
    seen.push_back("join " + std::to_string(r));
    if (r == 0) lastRoom = id;
  }
  void onJoinOrCreateDone(int r, const std::string& id, bool created) override {
    seen.push_back("joinorcreate " + std::to_string(r) + (created ? " made" : " joined"));
    if (r == 0) lastRoom = id;
  }
  void onSubscribeRoomDone(int r, const std::string&) override {
    seen.push_back("subscribe " + std::to_string(r));
  }
  void onLiveRoomInfo(int r, const LiveRoomInfo& i) override {
    seen.push_back("liveinfo " + std::to_string(r));
    info = i;
  }
  void onChatReceived(const std::string& s, const std::string& m) override {
    seen.push_back("chat " + s + " " + m);
  }
  void onUserPaused(const std::string& u) override { seen.push_back("paused " + u); }
  void onUserResumed(const std::string& u) override { seen.push_back("resumed " + u); }
  void onUserJoinedRoom(const std::string&, const std::string& u) override {
    seen.push_back("joined " + u);
  }
  void onUserLeftRoom(const std::string&, const std::string& u) override {
    seen.push_back("left " + u);
  }
  bool has(const std::string& line) const {
    return std::find(seen.begin(), seen.end(), line) != seen.end();
  }
};

// One player's client with its own main loop, as a screen would hold it.
struct Player {
  Player(int port, std::string user, std::string token, RoomClientOptions o = fast(),
         const std::string& host = "127.0.0.1")
      : client(queue, o), user(std::move(user)), token(std::move(token)) {
    held = client.listen(rec);
    client.initialize("00000000000000000000", host, port);
  }
  static RoomClientOptions fast() {
    RoomClientOptions o;
    o.connectTimeout = 2000ms;
    o.idleTimeout = 5000ms;
    o.retryInterval = 100ms;
    o.ackDelay = 50ms;
    return o;
  }
  // Runs the main loop until `line` was seen (false after 10 s).
  bool await(const std::string& line) {
    auto until = std::chrono::steady_clock::now() + 10s;
    while (!rec.has(line) && std::chrono::steady_clock::now() < until) {
      queue.drain(nullptr);
      std::this_thread::sleep_for(1ms);
    }
    return rec.has(line);
  }
  bool connect(int recovery = 0) {
    client.setRecoveryAllowance(recovery);
    client.connect(user, token);
    return await("connect 0");
  }

  // Members are destroyed in reverse: the subscription ends before the recorder it points to is
  // gone, then the client goes, and the queue goes last.
  MainLoopQueue queue;
  RoomClient client;
  Recorder rec;
  AsyncHandle held;
  std::string user, token;
};

class RoomClientTest : public ::testing::Test {
 protected:
  // Port 0 lets the system choose a free port. dir_ is declared before store_, so the folder
  // exists before the store opens and is removed only after it has closed.
  RoomClientTest() : store_(server::Store::fileIn(dir_.path())) { start(0); }

  void start(int port, std::chrono::milliseconds ackDelay = 50ms) {
    server_.reset();
    server::room::RoomServerOptions o;
    o.limits.ioThreads = 2;
    o.limits.headerTimeout = 2000ms;
    o.limits.stopGrace = 300ms;
    o.ackDelay = ackDelay;
    o.log = [this](const std::string& line) {
      std::lock_guard lock(logMu_);
      log_ += line + "\n";
    };
    if (cert_) o.tls = server::HttpTls{cert_->cert.string(), cert_->key.string()};
    if (bigChats_) {
      o.chat.burst = o.chat.perSecond = 1000;
      o.chat.bytesBurst = o.chat.bytesPerSecond = 1 << 20;
    }
    server_ =
        std::make_unique<server::room::RoomServer>(&store_, server::room::relayEverywhere(), o);
    port_ = server_->start("127.0.0.1", port);
  }
  // From here on the server speaks WSS with a certificate for 127.0.0.1,
  // and new players trust it.
  void useTls() {
    cert_.emplace("IP:127.0.0.1");
    start(0);
  }
  RoomClientOptions options() const {
    RoomClientOptions o = Player::fast();
    o.tls = cert_.has_value();
    if (cert_) o.caFile = cert_->cert.string();
    return o;
  }
  std::string serverLog() {
    std::lock_guard lock(logMu_);
    return log_;
  }

  std::unique_ptr<Player> player(int port = 0, std::optional<RoomClientOptions> o = std::nullopt,
                                 const std::string& host = "127.0.0.1") {
    static int n = 0;
    server::Account a;
    server::NewAccount in{"P", "80000" + std::to_string(10000 + n++), "x", "", ""};
    EXPECT_EQ(store_.createAccount(in, a), server::Store::CreateResult::Created);
    std::string token = server::newSessionToken();
    store_.setTokenHash(a.id, server::sha256Hex(token));
    return std::make_unique<Player>(port ? port : port_, std::to_string(a.id), token,
                                    o.value_or(options()), host);
  }

  // a asks for a room of two with props and the server makes it; b asks
  // the same and is seated there; both subscribe.
  void meet(Player& a, Player& b) {
    RoomProperties props{{"GAME_TYPE", "1"}, {"ENTRY_FEE", "100"}};
    a.client.joinOrCreateRoom("New Room", "ludo", 2, props);
    ASSERT_TRUE(a.await("joinorcreate 0 made")) << "no room yet";
    a.client.subscribeRoom(a.rec.lastRoom);
    ASSERT_TRUE(a.await("subscribe 0"));
    b.client.joinOrCreateRoom("New Room", "ludo", 2, props);
    ASSERT_TRUE(b.await("joinorcreate 0 joined"));
    EXPECT_EQ(b.rec.lastRoom, a.rec.lastRoom);
    b.client.subscribeRoom(b.rec.lastRoom);
    ASSERT_TRUE(b.await("subscribe 0"));
    ASSERT_TRUE(a.await("joined " + b.user));
  }

  std::optional<zv::test::TestCert> cert_;  // the server's, with TLS
  bool bigChats_ = false;                   // chat limits a burst stays within
  zv::test::TempDir dir_;
  server::Store store_;
  std::mutex logMu_;
  std::string log_;
  std::unique_ptr<server::room::RoomServer> server_;
  int port_ = 0;
};

// The main paths, over plain WebSocket and over TLS alike.
class RoomClientOverEither : public RoomClientTest, public ::testing::WithParamInterface<bool> {
 protected:
  RoomClientOverEither() {
    if (GetParam()) useTls();
  }
};

TEST_P(RoomClientOverEither, TwoPlayersMeetInOneRoomByItsPropertiesAndChat) {
  auto a = player(), b = player();
  ASSERT_TRUE(a->connect());
  ASSERT_TRUE(b->connect());
  EXPECT_NE(a->client.sessionId(), 0);
  EXPECT_EQ(a->client.failure(), "");
  meet(*a, *b);
  // Accepted on two threads, the two are in one room now: one of them
  // moved to the room's thread (its socket swapped under TLS too) and
  // goes on hearing and being heard.
  EXPECT_GE(server_->stats().movedToRoom, 1u);
  a->client.sendChat("after the move");
  EXPECT_TRUE(b->await("chat " + a->user + " after the move"));
  b->client.sendChat(R"({"TAG":"GAME_REQUEST"})");
  EXPECT_TRUE(a->await("chat " + b->user + R"( {"TAG":"GAME_REQUEST"})"));
  EXPECT_TRUE(b->await("chat " + b->user + R"( {"TAG":"GAME_REQUEST"})"));
  std::string id = a->rec.lastRoom;
  EXPECT_GE(std::stoll(id), 100000) << "room ids are decimal, of six digits or more";
  EXPECT_LE(std::stoll(id), 2147483647);
  a->client.getLiveRoomInfo(id);
  ASSERT_TRUE(a->await("liveinfo 0"));
  EXPECT_EQ(a->rec.info.properties.at("ENTRY_FEE"), "100");
  EXPECT_EQ(a->rec.info.joinedUsers, (std::vector<std::string>{a->user, b->user}));
  b->client.disconnect();
  EXPECT_TRUE(b->await("disconnect 0"));
  EXPECT_TRUE(a->await("left " + b->user));
}

// The server's frames acknowledge the client's: with the server's own acks
// a minute away, a client that may keep only four frames unacknowledged
// still sends twenty chats, each relayed back to it.
TEST_F(RoomClientTest, TheServersFramesAcknowledgeTheClients) {
  // Replaces the server that the fixture started, and must come before player(), which reads the
  // new port. The 60 s delay is far beyond the 10 s that await allows, so a separate
  // acknowledgement cannot rescue the test.
  start(0, 60s);
  RoomClientOptions o = Player::fast();
  o.maxUnacknowledged = 4;
  auto a = player(0, o);
  ASSERT_TRUE(a->connect());
  a->client.createRoom("New Room", "ludo", 2, {});
  ASSERT_TRUE(a->await("create 0"));
  a->client.joinRoom(a->rec.lastRoom);
  ASSERT_TRUE(a->await("join 0"));
  a->client.subscribeRoom(a->rec.lastRoom);
  ASSERT_TRUE(a->await("subscribe 0"));
  // Waiting for each echo before the next chat gives the server a frame to acknowledge with.
  // Without that, the client would stop at four open frames and await would time out.
  for (int i = 0; i < 20; ++i) {
    a->client.sendChat("m" + std::to_string(i));
    ASSERT_TRUE(a->await("chat " + a->user + " m" + std::to_string(i))) << i;
  }
}

// A burst larger than one write of the server's takes (frames and bytes),
// queued while earlier writes are under way: every chat reaches the other
// member whole and in order.
TEST_P(RoomClientOverEither, ABurstPastOneWriteArrivesWholeAndInOrder) {
  bigChats_ = true;
  start(0);
  auto a = player(), b = player();
  ASSERT_TRUE(a->connect());
  ASSERT_TRUE(b->connect());
  meet(*a, *b);
  constexpr int kChats = 90;
  const std::string filler(3000, 'x');
  for (int i = 0; i < kChats; ++i) a->client.sendChat(std::to_string(i) + filler);
  ASSERT_TRUE(b->await("chat " + a->user + " " + std::to_string(kChats - 1) + filler));
  std::vector<std::string> got;
  for (const auto& line : b->rec.seen)
    if (line.rfind("chat " + a->user, 0) == 0) got.push_back(line);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kChats));
  for (int i = 0; i < kChats; ++i)
    EXPECT_EQ(got[i], "chat " + a->user + " " + std::to_string(i) + filler) << i;
}

TEST_P(RoomClientOverEither, ACutConnectionGivesNineThenEightAndNothingIsLost) {
  testing::CuttingProxy proxy(port_);
  auto a = player(proxy.port()), b = player();
  ASSERT_TRUE(a->connect(30));
  ASSERT_TRUE(b->connect(30));
  meet(*a, *b);
  proxy.cut();
  ASSERT_TRUE(a->await("connect 9"));
  EXPECT_NE(a->client.failure().find("was lost"), std::string::npos) << a->client.failure();
  ASSERT_TRUE(b->await("paused " + a->user));
  for (int i = 0; i < 5; ++i) b->client.sendChat("to a " + std::to_string(i));
  a->client.sendChat("while away");  // goes out after the recovery
  ASSERT_TRUE(b->await("chat " + b->user + " to a 4"));
  a->client.recoverConnection();
  ASSERT_TRUE(a->await("connect 8"));
  EXPECT_EQ(a->client.failure(), "");
  ASSERT_TRUE(a->await("chat " + b->user + " to a 4"));
  std::vector<std::string> got;
  for (const auto& line : a->rec.seen)
    if (line.rfind("chat " + b->user, 0) == 0) got.push_back(line);
  ASSERT_EQ(got.size(), 5u) << "every message, once";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], "chat " + b->user + " to a " + std::to_string(i));
  EXPECT_TRUE(b->await("resumed " + a->user));
  EXPECT_TRUE(b->await("chat " + a->user + " while away"));
  // Still in the room: chat flows both ways.
  a->client.sendChat("back");
  EXPECT_TRUE(b->await("chat " + a->user + " back"));
}

TEST_P(RoomClientOverEither, RecoveryAfterTheAllowanceFailsCleanly) {
  testing::CuttingProxy proxy(port_);
  auto a = player(proxy.port()), b = player();
  ASSERT_TRUE(a->connect(1));
  ASSERT_TRUE(b->connect());
  meet(*a, *b);
  proxy.cut();
  ASSERT_TRUE(a->await("connect 9"));
  ASSERT_TRUE(b->await("left " + a->user)) << "the server gave up after one second";
  a->client.recoverConnection();
  ASSERT_TRUE(a->await("connect 5"));
  EXPECT_FALSE(a->rec.has("connect 8"));
  // A fresh connect works again.
  a->rec.seen.clear();
  EXPECT_TRUE(a->connect(1));
}

TEST_P(RoomClientOverEither, AServerRestartedUnderAConnectedClientGivesACleanError) {
  auto a = player();
  ASSERT_TRUE(a->connect(30));
  int port = port_;
  start(port);  // the old server stops (closing its connections), a new one listens
  ASSERT_TRUE(a->await("connect 9"));
  a->client.recoverConnection();
  ASSERT_TRUE(a->await("connect 5")) << "the new server has no such session";
  a->rec.seen.clear();
  EXPECT_TRUE(a->connect(30));
}

TEST_F(RoomClientTest, RefusalsComeAsResultCodes) {
  auto a = player();
  a->client.joinRoom("1");  // no session yet
  EXPECT_TRUE(a->await("join 5"));
  a->token = "not-a-token";
  a->client.connect(a->user, a->token);
  EXPECT_TRUE(a->await("connect 1"));
  EXPECT_NE(a->client.failure().find("answered result 1"), std::string::npos)
      << a->client.failure();
  auto b = player();
  b->client.initialize("00000000000000000000", "127.0.0.1", 1);  // nothing listens there
  b->client.connect(b->user, b->token);
  EXPECT_TRUE(b->await("connect 5"));
  EXPECT_NE(b->client.failure().find("cannot connect to 127.0.0.1:1"), std::string::npos)
      << b->client.failure();
}

INSTANTIATE_TEST_SUITE_P(Transports, RoomClientOverEither, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

// A TLS server the client must not trust, or one that speaks the other
// transport: the connect fails (5) with the reason, never in the clear, and
// the server goes on serving trusted clients.
TEST_F(RoomClientTest, AnUntrustedOrMismatchedPeerIsRefusedWithTheReason) {
  useTls();
  zv::test::TestCert stranger("IP:127.0.0.1");
  struct Case {
    const char* what;
    std::string caFile, host;
    bool tls;
    const char* says;
  } cases[] = {
      {"the system's authorities only", "", "127.0.0.1", true, "the certificate is refused"},
      {"another authority", stranger.cert.string(), "127.0.0.1", true,
       "the certificate is refused"},
      {"a certificate for another name", cert_->cert.string(), "localhost", true,
       "the certificate is refused: hostname mismatch"},
      {"a plain client on the TLS port", "", "127.0.0.1", false, "WebSocket handshake with"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RoomClientOptions o = Player::fast();
    o.tls = c.tls;
    o.caFile = c.caFile;
    auto p = player(0, o, c.host);
    p->client.setRecoveryAllowance(0);
    p->client.connect(p->user, p->token);
    ASSERT_TRUE(p->await("connect 5"));
    EXPECT_NE(p->client.failure().find(c.says), std::string::npos) << p->client.failure();
  }
  EXPECT_NE(serverLog().find("TLS handshake failed"), std::string::npos) << serverLog();
  EXPECT_EQ(server_->sessions(), 0u);
  auto trusted = player();
  EXPECT_TRUE(trusted->connect()) << trusted->client.failure();

  // A certificate that names an address the client did not ask for.
  cert_.emplace("DNS:rooms.example");
  start(0);
  auto wrongAddress = player();
  wrongAddress->client.connect(wrongAddress->user, wrongAddress->token);
  ASSERT_TRUE(wrongAddress->await("connect 5"));
  EXPECT_NE(wrongAddress->client.failure().find("IP address mismatch"), std::string::npos)
      << wrongAddress->client.failure();
}

TEST_F(RoomClientTest, ATlsClientOnAPlainPortOrWithAnUnreadableCaFileFailsCleanly) {
  RoomClientOptions o = Player::fast();
  o.tls = true;
  auto p = player(0, o);
  p->client.connect(p->user, p->token);
  ASSERT_TRUE(p->await("connect 5"));
  EXPECT_NE(p->client.failure().find("TLS with 127.0.0.1:"), std::string::npos)
      << p->client.failure();
  o.caFile = (dir_.path() / "no-such-ca.pem").string();
  auto q = player(0, o);
  q->client.connect(q->user, q->token);
  ASSERT_TRUE(q->await("connect 5"));
  EXPECT_NE(q->client.failure().find("cannot use the CA file"), std::string::npos)
      << q->client.failure();
  auto plain = player();
  EXPECT_TRUE(plain->connect()) << "the server serves plain clients on";
}

TEST_F(RoomClientTest, ADestroyedClientCallsNoListener) {
  MainLoopQueue queue;
  Recorder rec;
  // Supplies only a valid account and token; its own client never connects.
  auto pending = player();
  {
    // The queue and the recorder are declared outside this block, so both outlive the client and a
    // late callback would show up in seen.
    RoomClient client(queue, Player::fast());
    auto held = client.listen(rec);
    client.initialize("00000000000000000000", "127.0.0.1", port_);
    client.connect(pending->user, pending->token);
    std::this_thread::sleep_for(200ms);  // the answer is queued, not yet delivered
  }
  queue.drain(nullptr);
  EXPECT_TRUE(rec.seen.empty());
}

}  // namespace
}  // namespace zv::net
