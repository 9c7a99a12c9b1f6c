// /metrics of real servers on loopback: the account backend's HTTP port
// scraped while a room server relays chat and deals a Ludo match over the
// wallet, and who may read the figures.
#include <gtest/gtest.h>

#include "exposition_reader.h"
#include "http_get.h"
#include "server/accounts/http_server.h"
#include "server/games/ludo/ludo_fixture.h"

namespace zv::server::metrics::testing {
namespace {

using ludo::testing::LudoClient;
using room::testing::byId;
using room::testing::Json;
using namespace std::chrono_literals;

// Adds an account backend to the inherited room server and reads the figures through its /metrics.
// The figures belong to the process, not to one server object: activity of the room server, or of
// a wallet node a test creates, shows up in this backend's text. They therefore carry over between
// tests, which is why the tests compare a scrape before with one after.
class MetricsServerTest : public ludo::testing::LudoServerTest {
 protected:
  void SetUp() override {
    LudoServerTest::SetUp();
    http_ = backend({});
  }
  // The backend was built over the base fixture's store, so it goes before the base tears down.
  void TearDown() override {
    http_.reset();
    LudoServerTest::TearDown();
  }

  // An empty Access sets no token, which leaves /metrics open to loopback clients. Port 0 lets the
  // system pick a free port, read back through port().
  std::unique_ptr<HttpBackendServer> backend(Access access) {
    HttpServerOptions o;
    o.backend.hashCost = {1, 8};
    o.hashThreads = 1;
    o.http.ioThreads = 2;
    o.metrics = std::move(access);
    auto s = std::make_unique<HttpBackendServer>(*store_, o);
    s->start("127.0.0.1", 0);
    return s;
  }

  // Its checks do not stop the test: after a failed request the result holds no series, and at()
  // then reads 0 for whatever is asked. A scrape is itself an HTTP request and moves the HTTP
  // figures.
  Exposition scrape() {
    auto r = httpRequest(http_->port(), "GET", "/metrics");
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.contentType, "text/plain; version=0.0.4; charset=utf-8");
    auto e = readExposition(r.body);
    EXPECT_TRUE(e.ok()) << e.error << "\n" << r.body;
    return e;
  }
  // Scrapes until done(e) holds, for up to 5 s; the last scrape.
  template <class Done>
  Exposition scrapeUntil(Done done) {
    // At most 101 scrapes, with 100 pauses of 50 ms between them; the scrapes' own time comes on
    // top. The last one is returned even if done() never held, so callers check the figures again
    // afterwards.
    Exposition e = scrape();
    for (int i = 0; i < 100 && !done(e); ++i) {
      std::this_thread::sleep_for(50ms);
      e = scrape();
    }
    return e;
  }

  // Both clients in a new relay room, subscribed.
  std::string relayRoom(room::testing::WsClient& a, room::testing::WsClient& b) {
    // Five messages in all: one create, then a join and a subscribe from each client. Each reply
    // is awaited before the next message goes out, so the server has received the five by the time
    // this returns; the chat test counts on that number.
    a.op({{"op", "createRoom"},
          {"name", "Talk"},
          {"owner", "talk"},
          {"maxUsers", 2},
          {"properties", Json::object()}});
    auto made = a.readOp("createRoom");
    EXPECT_TRUE(made && (*made)["result"] == 0);
    // This function returns a value, so it cannot use ASSERT macros. After a failed create it
    // carries on with an empty id and lets the checks below fail too.
    const std::string id = made ? (*made)["roomId"].get<std::string>() : "";
    for (auto* c : {&a, &b})
      for (const char* op : {"joinRoom", "subscribeRoom"}) {
        c->op(byId(op, id));
        auto r = c->readOp(op);
        EXPECT_TRUE(r && (*r)["result"] == 0) << op;
      }
    return id;
  }

  std::unique_ptr<HttpBackendServer> http_;
};

constexpr const char* kLatency = "zenvora_room_delivery_latency_seconds";

TEST_F(MetricsServerTest, ARelayedChatCountsItsDeliveriesAndTheirLatency) {
  const auto before = scrape();
  auto a = open();
  auto b = open();
  relayRoom(*a, *b);
  auto opened = scrape();
  EXPECT_EQ(opened.at("zenvora_connections", {{"kind", "room"}}) -
                before.at("zenvora_connections", {{"kind", "room"}}),
            2);
  EXPECT_EQ(opened.at("zenvora_rooms", {{"game", "relay"}}) -
                before.at("zenvora_rooms", {{"game", "relay"}}),
            1);
  EXPECT_EQ(opened.at("zenvora_room_messages_received_total") -
                before.at("zenvora_room_messages_received_total"),
            5)
      << "create, two joins, two subscribes";

  // a's hello reaches b whether b subscribed before it or after; b hears
  // chat from then on, so b's answer goes straight to both.
  a->op({{"op", "chat"}, {"message", "hello"}});
  // Both copies of the first message are read before the next scrape, so its deliveries are
  // already in that baseline and only the answer's appear in the difference.
  ASSERT_TRUE(a->readOp("chat"));
  ASSERT_TRUE(b->readOp("chat"));
  const auto heard = scrape();
  b->op({{"op", "chat"}, {"message", "hi"}});
  ASSERT_TRUE(a->readOp("chat"));
  ASSERT_TRUE(b->readOp("chat"));
  // Taken once, without polling: the exact checks below need a delivery to be counted by the time
  // its client has read the frame.
  const auto answered = scrape();
  auto moved = [&](const char* name) { return answered.at(name) - heard.at(name); };
  EXPECT_EQ(moved("zenvora_room_messages_received_total"), 1);
  EXPECT_EQ(moved("zenvora_room_deliveries_total"), 2) << "one frame to each member";
  // One chat to two members must show the same 2 in the delivery counter, in the histogram's count
  // and in its +Inf bucket.
  EXPECT_EQ(moved("zenvora_room_delivery_latency_seconds_count"), 2);
  // The sum depends on timing, so it only has to be positive and under 10 s for the two
  // deliveries.
  EXPECT_GT(moved("zenvora_room_delivery_latency_seconds_sum"), 0);
  EXPECT_LT(moved("zenvora_room_delivery_latency_seconds_sum"), 10);
  EXPECT_EQ(answered.at(std::string(kLatency) + "_bucket", {{"le", "+Inf"}}) -
                heard.at(std::string(kLatency) + "_bucket", {{"le", "+Inf"}}),
            2);

  // Gone, the connections and the emptied room count no more.
  a.reset();
  b.reset();
  // Polled, since the server may notice the closed connections only after the clients are gone.
  // The wait is for a return to the first scrape's levels, not to zero.
  auto left = scrapeUntil([&](const Exposition& e) {
    return e.at("zenvora_connections", {{"kind", "room"}}) ==
               before.at("zenvora_connections", {{"kind", "room"}}) &&
           e.at("zenvora_rooms", {{"game", "relay"}}) ==
               before.at("zenvora_rooms", {{"game", "relay"}});
  });
  // Repeated after the wait because scrapeUntil also returns when time runs out; separate checks
  // show which gauge stayed up.
  EXPECT_EQ(left.at("zenvora_connections", {{"kind", "room"}}),
            before.at("zenvora_connections", {{"kind", "room"}}));
  EXPECT_EQ(left.at("zenvora_rooms", {{"game", "relay"}}),
            before.at("zenvora_rooms", {{"game", "relay"}}));
}

TEST_F(MetricsServerTest, ALudoDealCountsOneWalletHoldAndALudoRoom) {
  const auto before = scrape();
  auto a = client();
  auto b = client();
  ASSERT_TRUE(startMatch({a.get(), b.get()}, ludo::testing::tableProps(100, 2)));
  // The growth of one kind of wallet operation since the first scrape.
  auto held = [&](const Exposition& e, const char* kind) {
    return e.at("zenvora_wallet_operations_total", {{"kind", kind}}) -
           before.at("zenvora_wallet_operations_total", {{"kind", kind}});
  };
  // Waits for at least 1 but then requires exactly 1: a surplus hold ends the wait at once and
  // fails on its number. Two clients in one match must produce one hold, not one each.
  auto e = scrapeUntil([&](const Exposition& x) { return held(x, "hold") >= 1; });
  EXPECT_EQ(held(e, "hold"), 1);
  EXPECT_EQ(
      e.at("zenvora_rooms", {{"game", "ludo"}}) - before.at("zenvora_rooms", {{"game", "ludo"}}),
      1);
  // An absent series reads as 0, so a reason that was never counted compares 0 with 0 and passes.
  for (const char* reason : {"unable", "not_open", "mismatch", "lease_lost", "key_reused", "error"})
    EXPECT_EQ(e.at("zenvora_wallet_failures_total", {{"kind", "hold"}, {"reason", reason}}),
              before.at("zenvora_wallet_failures_total", {{"kind", "hold"}, {"reason", reason}}))
        << reason;
  EXPECT_GT(e.at("zenvora_room_delivery_latency_seconds_count"),
            before.at("zenvora_room_delivery_latency_seconds_count"))
      << "the logic answers chat";
}

TEST_F(MetricsServerTest, AWalletOperationThatMovesNothingCountsAsAFailureByItsReason) {
  const auto before = scrape();
  // The wallet is called directly in this process, so each call has finished before the scrape
  // that follows and no polling is needed.
  auto& w = wallet_->wallet();
  EXPECT_EQ(w.release("k1", "no such hold").outcome, wallet::Outcome::NotOpen);
  EXPECT_EQ(w.hold("k2", "t", "a node that never was", {}).outcome, wallet::Outcome::LeaseLost);
  // A negative amount makes settle throw instead of returning an outcome. The exception must still
  // be counted, under the reason "error".
  EXPECT_THROW(w.settle("k3", "h", {{1, -5}}, 0), std::invalid_argument);
  const auto after = scrape();
  auto moved = [&](const char* kind, const char* reason) {
    return after.at("zenvora_wallet_failures_total", {{"kind", kind}, {"reason", reason}}) -
           before.at("zenvora_wallet_failures_total", {{"kind", kind}, {"reason", reason}});
  };
  EXPECT_EQ(moved("release", "not_open"), 1);
  EXPECT_EQ(moved("hold", "lease_lost"), 1);
  EXPECT_EQ(moved("settle", "error"), 1);
  // Operations count attempts, not successes: each refused call moves this counter by 1 as well as
  // its failure counter.
  for (const char* kind : {"release", "hold", "settle"})
    EXPECT_EQ(after.at("zenvora_wallet_operations_total", {{"kind", kind}}) -
                  before.at("zenvora_wallet_operations_total", {{"kind", kind}}),
              1)
        << kind;
}

TEST_F(MetricsServerTest, LeaseRenewalsALossAndTheReleaseOfAnExpiredNodesHoldAreCounted) {
  // The fixture's node stops: only the two below count.
  server_.reset();
  wallet_.reset();
  const auto before = scrape();
  auto moved = [&](const Exposition& e, const char* name) { return e.at(name) - before.at(name); };
  wallet::ServiceOptions a;
  a.node = "node-a";
  // With a renewal each 40 ms, 15 intervals fit into the 600 ms lease, so one late renewal does
  // not lose it, and the two awaited here come quickly.
  a.lease = 600ms;
  a.renewEvery = 40ms;
  a.log = [](const std::string&) {};
  // Opens the fixture's database through a store of its own, so coins credited through store_
  // below are there for this node to hold.
  wallet::WalletService nodeA(Store::fileIn(dir_.path() / "db"), a);
  auto e = scrapeUntil(
      [&](const Exposition& x) { return moved(x, "zenvora_wallet_lease_renewals_total") >= 2; });
  EXPECT_GE(moved(e, "zenvora_wallet_lease_renewals_total"), 2);
  EXPECT_EQ(moved(e, "zenvora_wallet_lease_losses_total"), 0);

  // A node whose clock is an hour ahead finds a's lease expired: it gives
  // a's stake back, and a loses its lease at its next renewal.
  Player p = player();
  std::int32_t now = 0;
  // Credited first so that the hold of 100 is covered.
  ASSERT_TRUE(store_->addCoins(std::stoll(p.user), 100, now));
  // The hold names node-a, which ties the stake to the lease that the second node will find
  // expired.
  ASSERT_TRUE(nodeA.wallet().hold("a-hold", "m", "node-a", {{std::stoll(p.user), 100}}).ok());
  wallet::ServiceOptions b;
  b.node = "node-b";
  b.log = a.log;
  // Milliseconds since the epoch, shifted by 3,600,000. A lease that runs 600 ms from its renewal
  // lies far in the past by this clock, however recently node-a renewed it.
  b.wallet.now = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               (std::chrono::system_clock::now() + 1h).time_since_epoch())
        .count();
  };
  wallet::WalletService nodeB(Store::fileIn(dir_.path() / "db"), b);
  // Waits for the loss, the last event of the chain. The released hold is read from this same
  // scrape, so it must have been counted before node-a noticed.
  e = scrapeUntil(
      [&](const Exposition& x) { return moved(x, "zenvora_wallet_lease_losses_total") >= 1; });
  EXPECT_EQ(moved(e, "zenvora_wallet_lease_losses_total"), 1);
  EXPECT_TRUE(nodeA.leaseLost());
  EXPECT_EQ(moved(e, "zenvora_wallet_expired_holds_released_total"), 1);
  // Losing the lease is an outcome of a renewal, not an error in it, and must not be counted as
  // both.
  EXPECT_EQ(moved(e, "zenvora_wallet_lease_renewal_errors_total"), 0);
}

TEST_F(MetricsServerTest, EachBackendRequestIsTimedUnderItsRoute) {
  const auto before = scrape();
  // The backend answers even this TAG with 200, so the request is counted like other requests on
  // the route.
  auto r = httpRequest(http_->port(), "POST", kAccountPath, "", "TAG=NOTHING");
  EXPECT_EQ(r.status, 200);
  const auto after = scrape();
  const std::string count = "zenvora_http_request_duration_seconds_count";
  EXPECT_EQ(
      after.at(count, {{"route", kAccountPath}}) - before.at(count, {{"route", kAccountPath}}), 1);
  // A scrape is counted only after its own text is written. If the first one reads n, it raises
  // the count to n+1, which is what the second reads; the difference is the first scrape alone.
  EXPECT_EQ(after.at(count, {{"route", "/metrics"}}) - before.at(count, {{"route", "/metrics"}}), 1)
      << "the first scrape";
  EXPECT_GE(after.at("zenvora_connections", {{"kind", "http"}}), 1) << "the scrape's own";
}

TEST_F(MetricsServerTest, MetricsAreReadWithGetAndWithTheTokenOnceOneIsSet) {
  // The Allow header names the one method of the route asked for, so it differs between /metrics
  // and the account path.
  auto post = httpRequest(http_->port(), "POST", "/metrics");
  EXPECT_EQ(post.status, 405);
  EXPECT_EQ(post.allow, "GET");
  auto get = httpRequest(http_->port(), "GET", kAccountPath);
  EXPECT_EQ(get.status, 405) << "the backends still answer POST only";
  EXPECT_EQ(get.allow, "POST");

  // A second backend over the same store, this one with a token; the open one keeps running beside
  // it.
  auto guarded = backend({"tok-123"});
  const int port = guarded->port();
  // No header, a token one character short, one character too long, and the right token under the
  // wrong scheme. Prefix matches in either direction must be refused.
  for (const char* auth : {"", "Bearer tok-12", "Bearer tok-1234", "Basic tok-123"}) {
    auto r = httpRequest(port, "GET", "/metrics", auth);
    EXPECT_EQ(r.status, 401) << auth;
    EXPECT_EQ(r.challenge, "Bearer realm=\"metrics\"") << auth;
    EXPECT_EQ(r.body.find("zenvora_"), std::string::npos) << "no figure without the token";
  }
  auto r = httpRequest(port, "GET", "/metrics", "Bearer tok-123");
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(readExposition(r.body).ok());
  EXPECT_TRUE(r.challenge.empty());
}

}  // namespace
}  // namespace zv::server::metrics::testing
