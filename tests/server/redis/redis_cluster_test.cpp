// Two room servers in one process sharing one real redis-server, reached by
// real WebSocket clients: a joinOrCreate race from both makes one table,
// room codes are unique across them, a user's second session on the other
// node ends the first, and a restart of Redis mid-run duplicates no table
// and seats no player twice.
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "local_redis.h"
#include "server/redis/redis_rooms.h"
#include "server/room/relay_logic.h"
#include "server/room/room_fixture.h"

namespace zv::server::redis {
namespace {

using namespace std::chrono_literals;
using room::testing::Json;
using room::testing::WsClient;
using testing::LocalRedis;

class RedisClusterTest : public ::testing::Test {
 protected:
  struct Node {
    std::shared_ptr<RedisRooms> rooms;
    std::unique_ptr<room::RoomServer> server;
    int port = 0;
  };

  void SetUp() override {
    if (LocalRedis::program().empty())
      GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(redis_.start()) << "redis-server did not start";
    for (auto* n : {&a_, &b_}) start(*n);
  }
  void TearDown() override {
    for (auto* n : {&a_, &b_}) {
      if (n->server) n->server->stop();
      if (n->rooms) n->rooms->stop();
    }
  }

  void start(Node& n) {
    RedisRoomsOptions o;
    o.address = redis_.address();
    o.cluster = "cluster-test";
    o.timeout = 300ms;
    o.heartbeat = 50ms;
    o.lease = 600ms;
    o.settle = settle;
    o.answerWithin = 4000ms;
    o.log = [this](const std::string& l) { keep(l); };
    n.rooms = std::make_shared<RedisRooms>(o);
    room::RoomServerOptions s;
    s.limits.ioThreads = 2;
    s.limits.headerTimeout = 2000ms;
    s.limits.idleTimeout = 10000ms;
    s.limits.stopGrace = 300ms;
    s.ackDelay = 50ms;
    s.unjoinedRoomsPerUser = 100;  // each player makes a dozen private tables nobody joins
    s.log = [this](const std::string& l) { keep(l); };
    // Players prove who they are with "t-" and their name.
    auto auth = [](const std::string& user, const std::string& token) {
      return token == "t-" + user ? room::Result::Success : room::Result::AuthError;
    };
    n.server = std::make_unique<room::RoomServer>(nullptr, room::relayEverywhere(), s, auth,
                                                  redisServices(n.rooms));
    n.port = n.server->start("127.0.0.1", 0);
    n.rooms->setAddress("127.0.0.1:" + std::to_string(n.port));
  }
  void keep(const std::string& line) {
    std::lock_guard lock(logMu_);
    log_.push_back(line);
  }
  std::string dumpLog() {
    std::lock_guard lock(logMu_);
    std::string all;
    for (const auto& l : log_) all += l + "\n";
    return all;
  }

  std::unique_ptr<WsClient> player(const Node& n, const std::string& user) {
    auto c = std::make_unique<WsClient>(n.port);
    auto r = c->connect(user, "t-" + user);
    EXPECT_TRUE(r && (*r)["result"] == 0) << (r ? r->dump() : "no reply");
    return c;
  }
  static Json wish(int seats = 6) {
    return {{"op", "joinOrCreate"},
            {"owner", "ludo"},
            {"maxUsers", seats},
            {"properties", {{"fee", "100"}}}};
  }

  static constexpr auto settle = 1000ms;
  LocalRedis redis_;
  Node a_, b_;
  std::mutex logMu_;
  std::vector<std::string> log_;
};

TEST_F(RedisClusterTest, AJoinOrCreateRaceFromBothNodesMakesOneTable) {
  std::vector<std::unique_ptr<WsClient>> players;
  for (int i = 0; i < 6; ++i) players.push_back(player(i % 2 ? b_ : a_, "p" + std::to_string(i)));
  for (auto& p : players) ASSERT_TRUE(p->op(wish()));
  std::vector<Json> replies;
  for (auto& p : players) {
    auto r = p->readOp("joinOrCreate");
    ASSERT_TRUE(r) << dumpLog();
    replies.push_back(*r);
  }

  ASSERT_EQ(a_.server->rooms() + b_.server->rooms(), 1u) << dumpLog();
  const Node& home = a_.server->rooms() == 1 ? a_ : b_;
  const std::string there = "the table is on another node: 127.0.0.1:" + std::to_string(home.port);
  std::set<std::string> tables;
  int created = 0;
  for (int i = 0; i < 6; ++i) {
    const Node& asked = i % 2 ? b_ : a_;
    if (&asked == &home) {
      ASSERT_EQ(replies[i]["result"], 0) << replies[i].dump();
      tables.insert(replies[i]["roomId"].get<std::string>());
      created += replies[i]["created"].get<bool>();
    } else {
      // Reaching the table's node is the client's: it is named.
      EXPECT_EQ(replies[i]["result"], 4) << replies[i].dump();
      EXPECT_EQ(replies[i].value("reason", ""), there);
    }
  }
  EXPECT_EQ(tables.size(), 1u);
  EXPECT_EQ(created, 1);
}

TEST_F(RedisClusterTest, PrivateTableCodesAreUniqueAcrossBothNodes) {
  auto ann = player(a_, "ann"), bob = player(b_, "bob");
  // A Redis that comes up empty lets nobody claim codes until the nodes
  // could bring theirs back; createRoom does not wait for that.
  std::this_thread::sleep_for(settle + 200ms);
  std::set<std::string> codes;
  RedisLink link(redis_.address(), 500ms);
  for (int i = 0; i < 12; ++i) {
    for (auto* p : {ann.get(), bob.get()}) {
      ASSERT_TRUE(p->op({{"op", "createRoom"},
                         {"name", "private"},
                         {"owner", "ludo"},
                         {"maxUsers", 2},
                         {"properties", {{"private", std::to_string(i)}}}}));
      auto r = p->readOp("createRoom");
      ASSERT_TRUE(r && (*r)["result"] == 0) << (r ? r->dump() : dumpLog());
      const std::string code = (*r)["roomId"];
      EXPECT_TRUE(codes.insert(code).second) << code << " made twice";
      const auto& node = p == ann.get() ? a_ : b_;
      EXPECT_EQ(link.command({"GET", "cluster-test:id:" + code}).text, node.rooms->node());
    }
  }
  EXPECT_EQ(a_.server->rooms(), 12u);
  EXPECT_EQ(b_.server->rooms(), 12u);
}

TEST_F(RedisClusterTest, AUsersSecondSessionOnTheOtherNodeEndsTheFirst) {
  auto first = player(a_, "ann");
  auto second = player(b_, "ann");
  EXPECT_TRUE(first->closedByServer());
  EXPECT_EQ(first->closeReason(), "replaced by a new connection of the same user");
  // The newer one lives on.
  ASSERT_TRUE(second->op(wish(2)));
  auto r = second->readOp("joinOrCreate");
  ASSERT_TRUE(r) << dumpLog();
  EXPECT_EQ((*r)["result"], 0);
  EXPECT_EQ(a_.server->sessions(), 0u);
  EXPECT_EQ(b_.server->sessions(), 1u);
}

TEST_F(RedisClusterTest, ARestartOfRedisMidRunDuplicatesNoTableAndSeatsNoPlayerTwice) {
  auto ann = player(a_, "ann"), cat = player(a_, "cat");
  ASSERT_TRUE(ann->op(wish(4)));
  auto first = ann->readOp("joinOrCreate");
  ASSERT_TRUE(first && (*first)["result"] == 0);
  const std::string table = (*first)["roomId"];

  ASSERT_TRUE(redis_.restart());
  // At once, on both nodes, the same wish: a's table, no second one.
  auto bob = player(b_, "bob");
  ASSERT_TRUE(cat->op(wish(4)));
  ASSERT_TRUE(bob->op(wish(4)));
  auto onA = cat->readOp("joinOrCreate");
  auto onB = bob->readOp("joinOrCreate");
  ASSERT_TRUE(onA && onB) << dumpLog();
  EXPECT_EQ((*onA)["result"], 0) << onA->dump();
  EXPECT_EQ((*onA)["roomId"], table);
  EXPECT_EQ((*onB)["result"], 4);
  EXPECT_EQ(onB->value("reason", ""),
            "the table is on another node: 127.0.0.1:" + std::to_string(a_.port));
  EXPECT_EQ(a_.server->rooms() + b_.server->rooms(), 1u);

  // ann signs in on b too: her seat on a goes with her first session.
  auto again = player(b_, "ann");
  EXPECT_TRUE(ann->closedByServer());
  EXPECT_EQ(a_.server->sessions(), 1u);  // cat
  std::promise<std::optional<room::Whereabouts>> where;
  b_.rooms->where("ann", [&](std::optional<room::Whereabouts> w) { where.set_value(w); });
  auto w = where.get_future();
  ASSERT_EQ(w.wait_for(5s), std::future_status::ready);
  auto ws = w.get();
  ASSERT_TRUE(ws.has_value());
  EXPECT_EQ(ws->roomId, 0u);  // sits nowhere now
}

}  // namespace
}  // namespace zv::server::redis
