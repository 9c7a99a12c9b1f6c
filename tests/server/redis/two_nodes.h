/*
 * SetUp brings up redis and then both nodes, each a RedisRooms with a RoomServer built on it;
 * TearDown stops them again. A test changes the options through the two virtual hooks, which run
 * inside start() and so take effect for both nodes. Log lines of both nodes land in one list under
 * one mutex, which dumpLog() joins into a single text.
 */
#pragma once
// Two room servers in one process on one real redis-server, the relay logic
// in every room; players prove who they are with "t-" and their name.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "local_redis.h"
#include "server/redis/redis_rooms.h"
#include "server/room/relay_logic.h"
#include "server/room/room_fixture.h"

namespace zv::server::redis::testing {

class TwoNodes : public ::testing::Test {
 protected:
  struct Node {
    std::shared_ptr<RedisRooms> rooms;
    std::unique_ptr<room::RoomServer> server;
    int port = 0;
    // Meaningful only once start() has set the port; until then it ends in ":0".
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
  };

  void SetUp() override {
    // The skip returns from SetUp with no node built, yet gtest still calls TearDown, hence its
    // null checks.
    if (LocalRedis::program().empty())
      GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(redis_.start()) << "redis-server did not start";
    for (auto* n : {&a_, &b_}) start(*n);
  }
  void TearDown() override {
    for (auto* n : {&a_, &b_}) {
      // The server goes first, as it still works through rooms.
      if (n->server) n->server->stop();
      if (n->rooms) n->rooms->stop();
    }
  }
  // Before SetUp starts the nodes.
  virtual void adjust(RedisRoomsOptions& o) { (void)o; }
  // The room server of the node on rooms, before it starts.
  virtual void adjustServer(room::RoomServerOptions& s, const RedisRooms& rooms) {
    (void)s;
    (void)rooms;
  }

  void start(Node& n) {
    using namespace std::chrono_literals;
    RedisRoomsOptions o;
    o.address = redis_.address();
    o.cluster = "two-nodes";
    o.timeout = 300ms;
    o.heartbeat = 50ms;
    o.lease = 600ms;
    o.settle = 300ms;
    o.answerWithin = 4000ms;
    o.log = [this](const std::string& l) { keep(l); };
    adjust(o);
    n.rooms = std::make_shared<RedisRooms>(o);
    room::RoomServerOptions s;
    s.limits.ioThreads = 2;
    s.limits.headerTimeout = 2000ms;
    s.limits.idleTimeout = 10000ms;
    s.limits.stopGrace = 300ms;
    s.ackDelay = 50ms;
    s.log = [this](const std::string& l) { keep(l); };
    adjustServer(s, *n.rooms);
    // Set after adjustServer, so serverTls_ replaces any tls the hook put there.
    s.tls = serverTls_;
    auto auth = [](const std::string& user, const std::string& token) {
      return token == "t-" + user ? room::Result::Success : room::Result::AuthError;
    };
    n.server = std::make_unique<room::RoomServer>(nullptr, room::relayEverywhere(), s, auth,
                                                  redisServices(n.rooms));
    // Port 0 lets the system pick a free one, so the address can be given to rooms only after this
    // call.
    n.port = n.server->start("127.0.0.1", 0);
    n.rooms->setAddress(n.address());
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

  // Declared before the nodes, so it is destroyed after them.
  LocalRedis redis_;
  std::optional<HttpTls> serverTls_;  // WSS on both nodes when set before SetUp
  Node a_, b_;
  std::mutex logMu_;
  std::vector<std::string> log_;
};

}  // namespace zv::server::redis::testing
