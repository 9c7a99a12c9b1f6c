// Two room servers in one process sharing one real redis-server, reached by
// real WebSocket clients: a joinOrCreate race from both makes one table,
// room codes are unique across them, a user's second session on the other
// node ends the first, and a restart of Redis mid-run duplicates no table
// and seats no player twice.
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "server/redis/redis_link.h"
#include "two_nodes.h"

namespace zv::server::redis {
namespace {

using namespace std::chrono_literals;
using room::testing::Json;
using room::testing::WsClient;

class RedisClusterTest : public testing::TwoNodes {
 protected:
  void adjust(RedisRoomsOptions& o) override {
    o.cluster = "cluster-test";
    o.settle = settle;
  }
  void adjustServer(room::RoomServerOptions& s, const RedisRooms&) override {
    s.unjoinedRoomsPerUser = 100;  // each player makes a dozen private tables nobody joins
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
