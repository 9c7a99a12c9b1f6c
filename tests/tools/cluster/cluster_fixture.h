#pragma once
// A cluster of real zenvora-server processes on loopback: nodes on one shared
// store (a parameter: cluster_store.h) and one redis-server for matchmaking
// and presence, started once per test program and emptied before each test;
// zenvora-bots processes playing Ludo and Teen Patti on chosen nodes; the
// wallet's audit. Skips when redis-server is not installed.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include "cluster_store.h"
#include "server/redis/local_redis.h"
#include "support/temp_dir.h"
#include "tools/child_process.h"

namespace zv::test::cluster {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using server::redis::RedisLink;
using server::redis::testing::LocalRedis;

// The short lease of a node (unless a test sets leaseSeconds): a killed
// node's stakes go back this long after its last renewal.
inline constexpr int kLeaseSeconds = 2;

class ClusterFixture : public ::testing::TestWithParam<StoreKind> {
 protected:
  struct Node {
    std::string name;
    std::unique_ptr<ChildProcess> process;
    std::filesystem::path log;
    std::string backend;
    int ludo = 0, teenPatti = 0;
    std::string wallet;  // the node's wallet id in the store
  };

  static void SetUpTestSuite() {
    if (LocalRedis::program().empty()) return;
    redis_ = new LocalRedis();
    if (!redis_->start()) {
      delete redis_;
      redis_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete redis_;
    redis_ = nullptr;
  }

  void SetUp() override {
    if (LocalRedis::program().empty())
      GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    ASSERT_NE(redis_, nullptr) << "redis-server did not start";
    // A fresh cluster: nothing of an earlier test's nodes.
    RedisLink link(redis_->address(), 1000ms);
    ASSERT_TRUE(link.command({"FLUSHALL"}).ok());
    store = GetParam().make(tmp.path());
    // Short pauses between Teen Patti rounds: more rounds in the window.
    admin({"set", "teenpatti_pause_seconds", "1"});
  }

  // A node; presence names its Redis (the shared one unless a test puts a
  // proxy between them).
  Node& start(const std::string& name, const std::string& presence = "") {
    auto& n = *nodes.emplace_back(std::make_unique<Node>());
    n.name = name;
    n.log = tmp.path() / (name + ".log");
    std::vector<std::string> args{ZENVORA_SERVER};
    for (const auto& f : store->flags()) args.push_back(f);
    for (const char* f :
         {"--http-port", "0", "--ludo-port", "0", "--teenpatti-port", "0", "--threads", "2",
          "--hash-threads", "1", "--argon2-ops", "1", "--argon2-memory-kib", "8",
          "--signups-per-hour", "0", "--room-openings-per-address", "100000"})
      args.emplace_back(f);
    for (auto f : {std::string("--lease-seconds"), std::to_string(leaseSeconds),
                   std::string("--presence"), presence.empty() ? redis_->url() : presence})
      args.push_back(f);
    n.process = std::make_unique<ChildProcess>(args, tmp.path() / (name + ".ports"), n.log);
    EXPECT_TRUE(n.process->started());
    return n;
  }

  // Waits for the node's ports line and its wallet id.
  void ready(Node& n) {
    Json ports;
    for (int i = 0; i < 400 && !ports.is_object(); ++i) {
      std::this_thread::sleep_for(50ms);
      ports = Json::parse(slurp(tmp.path() / (n.name + ".ports")), nullptr, false);
    }
    ASSERT_TRUE(ports.is_object()) << slurp(n.log);
    n.backend = "http://127.0.0.1:" + std::to_string(ports["http"].get<int>());
    n.ludo = ports["ludo"];
    n.teenPatti = ports["teenpatti"];
    std::smatch m;
    const std::string log = slurp(n.log);
    ASSERT_TRUE(std::regex_search(log, m, std::regex("wallet node (\\S+): up"))) << log;
    n.wallet = m[1];
  }

  // Ludo bots on two-seat tables of one token with the given fee, or Teen
  // Patti bots on tables of six with the given boot: for a play window of
  // seconds, or (matches > 0) until that many matches or rounds finished.
  std::unique_ptr<ChildProcess> bots(const Node& n, const std::string& game, int tables, int stake,
                                     double seconds, const std::string& tag, int matches = 0) {
    const bool ludo = game == "ludo";
    std::vector<std::string> args{ZENVORA_BOTS,
                                  "--game",
                                  game,
                                  "--backend",
                                  n.backend,
                                  "--room",
                                  "127.0.0.1:" + std::to_string(ludo ? n.ludo : n.teenPatti),
                                  "--tables",
                                  std::to_string(tables),
                                  ludo ? "--fee" : "--boot",
                                  std::to_string(stake),
                                  "--pace",
                                  "0.02",
                                  matches > 0 ? "--matches" : "--seconds",
                                  matches > 0 ? std::to_string(matches) : std::to_string(seconds),
                                  "--drain",
                                  "20",
                                  "--table-wait",
                                  "8",
                                  "--seed",
                                  std::to_string(++seed_)};
    if (ludo)
      for (const char* f : {"--seats", "2", "--tokens", "1", "--no-chat"}) args.emplace_back(f);
    return std::make_unique<ChildProcess>(args, tmp.path() / (tag + ".json"),
                                          tmp.path() / (tag + ".err"));
  }
  Json report(const std::string& tag) {
    return Json::parse(slurp(tmp.path() / (tag + ".json")), nullptr, false);
  }
  // Waits until the bots of tag have all signed up and play.
  bool playing(const std::string& tag, std::chrono::seconds limit = 30s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (slurp(tmp.path() / (tag + ".err")).find("zenvora-bots: playing") != std::string::npos)
        return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // The bots' own account of a run: it played, and nothing it saw was
  // unexpected. Refusals are allowed (a table on another node, matchmaking
  // while Redis is away): a refused bot asks again.
  void expectPlayed(const std::string& tag) {
    Json r = report(tag);
    ASSERT_TRUE(r.is_object()) << tag << ": " << slurp(tmp.path() / (tag + ".err"));
    const bool ludo = r.contains("matches_finished");
    EXPECT_GT(r[ludo ? "matches_finished" : "rounds_finished"].get<int>(), 0) << r.dump();
    EXPECT_EQ(r["errors"]["unexpected"], 0) << r.dump();
    std::cout << tag << ": " << r[ludo ? "matches_finished" : "rounds_finished"] << " "
              << (ludo ? "matches" : "rounds") << ", refusals " << r["errors"]["refusals"] << "\n";
  }

  void admin(const std::vector<std::string>& command) {
    std::vector<std::string> args{ZENVORA_SERVER, "admin"};
    for (const auto& f : store->flags()) args.push_back(f);
    args.insert(args.end(), command.begin(), command.end());
    ChildProcess a(args, tmp.path() / "admin.out", tmp.path() / "admin.err");
    ASSERT_EQ(a.wait(30s), 0) << slurp(tmp.path() / "admin.err");
  }
  Json audit() {
    const auto out = tmp.path() / "audit.json";
    std::vector<std::string> args{ZENVORA_SERVER, "admin"};
    for (const auto& f : store->flags()) args.push_back(f);
    args.emplace_back("audit");
    ChildProcess a(args, out, tmp.path() / "audit.err");
    const int status = a.wait(30s);
    Json r = Json::parse(slurp(out), nullptr, false);
    if (r.is_object()) r["exit"] = status;
    return r;
  }
  // The audit passes and the coins are the same coins: none issued since
  // `before`, all of them with the players, in holds or with the house.
  void expectSameCoins(const Json& before) {
    Json r = audit();
    ASSERT_TRUE(r.is_object()) << slurp(tmp.path() / "audit.err");
    EXPECT_EQ(r["exit"], 0) << r.dump();
    EXPECT_EQ(r["total"], 0) << r.dump();
    EXPECT_EQ(r["issued"], before["issued"]) << r.dump() << " after " << before.dump();
    EXPECT_EQ(r["players"].get<std::int64_t>() + r["held"].get<std::int64_t>() +
                  r["house"].get<std::int64_t>(),
              before["issued"].get<std::int64_t>())
        << r.dump();
    std::cout << "audit: " << r.dump() << "\n";
  }

  std::int64_t settledBy(const Node& n) const {
    return store->queryInt(
        "SELECT COUNT(*) FROM wallet_holds WHERE state = 'settled' AND node = '" + n.wallet + "'");
  }
  std::int64_t openOf(const Node& n) const {
    return store->queryInt("SELECT COUNT(*) FROM wallet_holds WHERE state = 'open' AND node = '" +
                           n.wallet + "'");
  }
  // Players with a stake in more than one open hold: sitting at two tables.
  std::int64_t seatedTwice() const {
    return store->queryInt(
        "SELECT COUNT(*) FROM (SELECT p.player FROM wallet_hold_parts p JOIN wallet_holds h ON "
        "h.id = p.hold_id WHERE h.state = 'open' GROUP BY p.player HAVING COUNT(*) > 1) AS twice");
  }
  // Waits until pred holds; false when limit passed first.
  template <typename Pred>
  static bool within(std::chrono::milliseconds limit, Pred pred) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(100ms);
    }
    return true;
  }
  std::string logs() const {
    std::string all;
    for (const auto& n : nodes) all += "--- " + n->name + "\n" + slurp(n->log);
    return all;
  }

  static inline LocalRedis* redis_ = nullptr;
  int leaseSeconds = kLeaseSeconds;  // of the nodes started from here on
  TempDir tmp;
  std::unique_ptr<ClusterStore> store;
  std::vector<std::unique_ptr<Node>> nodes;

 private:
  int seed_ = 0;
};

inline std::string storeName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param.name;
}

}  // namespace zv::test::cluster
