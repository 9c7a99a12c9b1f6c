// The client's room link on the real room client against two room servers
// on one Redis: a join asked of the node that does not hold the room ends
// seated on the node that does, and the screen hears one successful join;
// over TLS too, where the redirect keeps it.
#include <thread>

#include "platform/headless/headless_host.h"
#include "platform/net/cutting_proxy.h"
#include "platform/net/room_client.h"
#include "platform/room_link.h"
#include "support/temp_dir.h"
#include "support/test_cert.h"
#include "two_nodes.h"

namespace zv::server::redis {
namespace {

using namespace std::chrono_literals;
using room::testing::Json;
using room::testing::WsClient;

// A scene component that holds the room link and writes each answer it gets as one line of text,
// result code first, then the room id. A test compares whole lines, so an unexpected, repeated or
// reordered answer shows up as a mismatch. A join of table 123456 that made it reads "joinOrCreate
// 0 123456 created"; one that found it there lacks the last word.
class Seeker : public Component, public RoomLinkListener {
  ZV_COMPONENT(Seeker)
 public:
  RoomLink link{*this, *this};
  std::vector<std::string> heard;
  void onConnectDone(int result) override { heard.push_back("connect " + std::to_string(result)); }
  void onJoinOrCreateDone(int result, const std::string& roomId, bool created) override {
    heard.push_back("joinOrCreate " + std::to_string(result) + " " + roomId +
                    (created ? " created" : ""));
  }
  void onJoinRoomDone(int result, const std::string& roomId) override {
    heard.push_back("joinRoom " + std::to_string(result) + " " + roomId);
  }
  void onSubscribeRoomDone(int result, const std::string& roomId) override {
    heard.push_back("subscribe " + std::to_string(result) + " " + roomId);
  }
};

// Runs the seeker in a headless host on top of the two nodes. The test thread drives the frames
// itself through hear(), so answers are collected there and heard needs no lock.
class RedirectLinkTest : public testing::TwoNodes {
 protected:
  void SetUp() override {
    TwoNodes::SetUp();
    // A skip or fatal failure in the base only returns from the base's SetUp; without this check
    // the rest would run with no nodes.
    if (IsSkipped() || HasFatalFailure()) return;
    // Registered before the scene is opened, since the scene file names the component by its type.
    registry_.component<Seeker>();
    assets_.write("scenes/W.json", R"({"nodes":[{"name":"A","components":[{"type":"Seeker"}]}]})");
    client_ = std::make_unique<net::RoomClient>(queue_, clientOptions_);
    HostOptions o;
    o.assetsDir = assets_.path();
    // The host gets plain pointers to the client and the queue; both stay owned by the fixture and
    // must outlive it.
    o.room = client_.get();
    o.mainQueue = &queue_;
    host_ = std::make_unique<HeadlessHost>(o, registry_);
    ASSERT_FALSE(host_->engine().openScene("W"));
    // Tables are made once the cluster has settled.
    std::this_thread::sleep_for(400ms);
  }
  void TearDown() override {
    // Reverse order of SetUp: the host points at the client, so it goes first, and the nodes go
    // last. After a skipped SetUp both pointers are null and the resets do nothing.
    host_.reset();
    client_.reset();
    TwoNodes::TearDown();
  }
  // Valid once SetUp has opened scene W; neither the node nor the component is checked for null.
  Seeker& seeker() { return *host_->engine().scene()->find("A")->getComponent<Seeker>(); }
  // Runs frames until the seeker has heard n answers (5 s at most); what it heard.
  std::vector<std::string> hear(std::size_t n) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (seeker().heard.size() < n && std::chrono::steady_clock::now() < until) {
      host_->frames(1);
      std::this_thread::sleep_for(2ms);
    }
    // Takes the lines out, so the next call counts from zero. On a timeout the list is shorter
    // than n, and it can be longer when one frame brings several answers.
    return std::exchange(seeker().heard, {});
  }
  void openOn(const Node& n, const std::string& user) {
    seeker().link.open({wire::room::kDefaultAppKey, "127.0.0.1", n.port}, user, "t-" + user);
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_EQ(hear(1), std::vector<std::string>{"connect 0"}) << dumpLog();
  }
  std::unique_ptr<WsClient> player(const Node& n, const std::string& user) {
    auto c = std::make_unique<WsClient>(n.port);
    auto r = c->connect(user, "t-" + user, 0, wire::room::kDefaultAppKey, 3);
    EXPECT_TRUE(r && (*r)["result"] == 0) << (r ? r->dump() : "no reply");
    return c;
  }
  Json ask(WsClient& p, const Json& j) {
    EXPECT_TRUE(p.op(j));
    auto r = p.readOp(j["op"]);
    // No reply gives a null Json, whose "result" equals no number, so the caller's check on it
    // fails.
    return r ? *r : Json();
  }

  Registry registry_;
  zv::test::TempDir assets_;
  net::RoomClientOptions clientOptions_;
  MainLoopQueue queue_;
  std::unique_ptr<net::RoomClient> client_;
  std::unique_ptr<HeadlessHost> host_;
};

TEST_F(RedirectLinkTest,
       AJoinOrCreateOnANodeWhoseTableIsOnTheOtherEndsSeatedThereAndRecoversThere) {
  // b is reached through a proxy that can cut the connection.
  net::testing::CuttingProxy toB(b_.port);
  // Redirects to b now name the proxy's port, while ann dials b's own port. The later cut
  // therefore hits bob's connection and not hers.
  b_.rooms->setAddress("127.0.0.1:" + std::to_string(toB.port()));
  std::this_thread::sleep_for(150ms);  // told to Redis at b's next beat
  auto ann = player(b_, "ann");
  auto made = ask(*ann, {{"op", "joinOrCreate"},
                         {"owner", "ludo"},
                         {"maxUsers", 2},
                         {"properties", {{"fee", "100"}}}});
  ASSERT_EQ(made["result"], 0) << made.dump();
  const std::string table = made["roomId"];

  openOn(a_, "bob");
  // The same owner, seats and fee as ann's wish, so it matches her table, which has one of its two
  // seats left.
  seeker().link.room().joinOrCreateRoom("New Room", "ludo", 2, {{"fee", "100"}});
  // One line and no " created": the redirect itself is not reported to the listener, and the table
  // is ann's.
  EXPECT_EQ(hear(1), std::vector<std::string>{"joinOrCreate 0 " + table}) << dumpLog();
  EXPECT_TRUE(seeker().link.connected());
  seeker().link.subscribe(table);
  EXPECT_EQ(hear(1), std::vector<std::string>{"subscribe 0 " + table})
      << "a member of the table on b";
  EXPECT_EQ(a_.server->sessions(), 0u) << "the session on a ended with the move";
  EXPECT_EQ(b_.server->sessions(), 2u);

  toB.cut();
  // The cut is reported first, as 9, and the recovery after it, as 8.
  EXPECT_EQ(hear(2), (std::vector<std::string>{"connect 9", "connect 8"}))
      << "recovered on b, where the session lives" << dumpLog();
  EXPECT_TRUE(seeker().link.connected());
}

TEST_F(RedirectLinkTest, APrivateCodeOfTheOtherNodeIsJoinedThroughTheLink) {
  auto ann = player(b_, "ann");
  auto made = ask(*ann, {{"op", "createRoom"},
                         {"name", "private"},
                         {"owner", "ludo"},
                         {"maxUsers", 2},
                         {"properties", {{"private", "1"}}}});
  ASSERT_EQ(made["result"], 0) << made.dump();
  const std::string code = made["roomId"];
  std::this_thread::sleep_for(200ms);  // b's listing reaches Redis

  openOn(a_, "bob");
  seeker().link.room().joinRoom(code);
  EXPECT_EQ(hear(1), std::vector<std::string>{"joinRoom 0 " + code}) << dumpLog();
  seeker().link.room().joinRoom("100002");
  // The line ends in a space because a failed join reports an empty room id.
  EXPECT_EQ(hear(1), std::vector<std::string>{"joinRoom 4 "}) << "an unknown code";
}

// Both nodes speak WSS only, with a certificate for 127.0.0.1 that the
// client trusts.
class RedirectLinkTlsTest : public RedirectLinkTest {
 protected:
  void SetUp() override {
    // Both settings come before the base's SetUp, which builds the client from clientOptions_; set
    // later, they would not reach it.
    serverTls_ = HttpTls{cert_.cert.string(), cert_.key.string()};
    clientOptions_.tls = true;
    clientOptions_.caFile = cert_.cert.string();
    RedirectLinkTest::SetUp();
  }
  // The name is an IP entry because the nodes are dialled by address. A certificate names no port,
  // so it holds for the proxy's port too.
  zv::test::TestCert cert_{"IP:127.0.0.1"};
};

TEST_F(RedirectLinkTlsTest, ARedirectedJoinGoesOnOverTlsAndRecoversThereOverTls) {
  net::testing::CuttingProxy toB(b_.port);
  b_.rooms->setAddress("127.0.0.1:" + std::to_string(toB.port()));
  std::this_thread::sleep_for(150ms);  // told to Redis at b's next beat
  // ann makes the table on b with a TLS client of her own.
  MainLoopQueue annQueue;
  net::RoomClient ann(annQueue, clientOptions_);
  // connected starts at -1 to tell "no answer yet" from result 0. A failed join leaves table
  // empty, so it shows as a timeout below.
  struct : RoomListener {
    std::string table;
    int connected = -1;
    void onConnectDone(int r) override { connected = r; }
    void onJoinOrCreateDone(int r, const std::string& id, bool) override {
      if (r == 0) table = id;
    }
  } annHeard;
  // Declared after annHeard, so it is released before the listener is destroyed.
  auto held = ann.listen(annHeard);
  // Drains ann's queue by hand, as no host runs her client: up to 2500 rounds of 2 ms, about 5 s,
  // then one last look at the condition.
  auto until = [&](auto done) {
    for (int i = 0; i < 2500 && !done(); ++i) {
      annQueue.drain(nullptr);
      std::this_thread::sleep_for(2ms);
    }
    return done();
  };
  ann.initialize(wire::room::kDefaultAppKey, "127.0.0.1", b_.port);
  ann.connect("ann", "t-ann");
  ASSERT_TRUE(until([&] { return annHeard.connected == 0; })) << ann.failure();
  ann.joinOrCreateRoom("New Room", "ludo", 2, {{"fee", "100"}});
  ASSERT_TRUE(until([&] { return !annHeard.table.empty(); })) << dumpLog();

  openOn(a_, "bob");
  seeker().link.room().joinOrCreateRoom("New Room", "ludo", 2, {{"fee", "100"}});
  EXPECT_EQ(hear(1), std::vector<std::string>{"joinOrCreate 0 " + annHeard.table}) << dumpLog();
  // ann's session and bob's; his came through the proxy's address.
  EXPECT_EQ(b_.server->sessions(), 2u) << "seated on b, reached over TLS";
  toB.cut();
  EXPECT_EQ(hear(2), (std::vector<std::string>{"connect 9", "connect 8"})) << dumpLog();
  EXPECT_EQ(client_->failure(), "");
}

}  // namespace
}  // namespace zv::server::redis
