// Faults of a cluster of real processes on loopback, bots playing Ludo and
// Teen Patti on every node: a node killed mid-game, Redis restarted mid-run,
// the link between one node and Redis cut and healed, PostgreSQL restarted
// mid-run. Through each the audit passes with the same coins.
#include <iostream>

#include "cluster_fixture.h"
#include "cut_proxy.h"

namespace zv::test::cluster {
namespace {

class ClusterFaults : public ClusterFixture {
 protected:
  // The nodes, and bots of both games on each; each node's tables have their
  // own stakes, so a bot is matched on its own node.
  void startNodes(int count) {
    for (int i = 0; i < count; ++i) start("node-" + std::string(1, char('a' + i)));
    for (auto& n : nodes) ready(*n);
  }
  std::vector<std::unique_ptr<ChildProcess>> playOn(Node& n, int stake, double seconds) {
    std::vector<std::unique_ptr<ChildProcess>> fleet;
    fleet.push_back(bots(n, "ludo", 3, stake, seconds, n.name + "-ludo"));
    fleet.push_back(bots(n, "teenpatti", 1, stake, seconds, n.name + "-teenpatti"));
    return fleet;
  }
  void waitPlaying(const Node& n) {
    ASSERT_TRUE(playing(n.name + "-ludo")) << slurp(tmp.path() / (n.name + "-ludo.err"));
    ASSERT_TRUE(playing(n.name + "-teenpatti")) << slurp(tmp.path() / (n.name + "-teenpatti.err"));
  }
  static void finish(std::vector<std::unique_ptr<ChildProcess>>& fleet) {
    for (auto& b : fleet) b->wait(60s);
  }
};

// The node kill and the Redis faults on every store; the restart of the
// store itself on PostgreSQL (a SQLite file has no server to restart).
class ClusterNodeKill : public ClusterFaults {};
class ClusterStoreRestart : public ClusterFaults {
 protected:
  // Whether a Teen Patti round is being played on n (dealt, not yet won):
  // its payout is the node's next wallet call.
  static bool roundInPlay(const Node& n) {
    const std::string log = slurp(n.log);
    std::string last;
    static const std::regex round("teenpatti room \\d+: round \\d+ (\\w+)");
    for (std::sregex_iterator it(log.begin(), log.end(), round), end; it != end; ++it)
      last = (*it)[1];
    return last == "dealt" || last == "ends";
  }
};

TEST_P(ClusterNodeKill, AKilledNodesStakesGoBackOnceItsLeaseExpiresAndTheOthersPlayOn) {
  startNodes(3);
  Node &a = *nodes[0], &b = *nodes[1], &c = *nodes[2];
  auto onA = playOn(a, 10, 14), onB = playOn(b, 11, 14), onC = playOn(c, 12, 30);
  for (auto* n : {&a, &b, &c}) waitPlaying(*n);
  const Json before = audit();  // every bot has signed up: no coin is issued from here
  ASSERT_TRUE(before.is_object());

  // C is killed while it holds stakes.
  ASSERT_TRUE(within(20s, [&] { return openOf(c) >= 2; })) << slurp(c.log);
  ::kill(c.process->pid(), SIGKILL);
  c.process->wait(5s);
  const std::int64_t open = openOf(c);
  ASSERT_GT(open, 0);
  onC.clear();  // its bots have nowhere to play
  const std::int64_t settledA = settledBy(a), settledB = settledBy(b);

  // Once its lease runs out a live node gives each stake back whole, once.
  EXPECT_TRUE(within(std::chrono::seconds(4 * kLeaseSeconds + 4), [&] { return openOf(c) == 0; }))
      << logs();
  EXPECT_EQ(store->queryInt("SELECT COUNT(*) FROM wallet_holds h WHERE h.node = '" + c.wallet +
                            "' AND h.state = 'released' AND (SELECT SUM(amount) FROM "
                            "wallet_ledger l WHERE l.from_account = 'hold:' || h.id AND "
                            "l.reason = 'expired') = (SELECT SUM(amount) FROM "
                            "wallet_hold_parts p WHERE p.hold_id = h.id)"),
            open);
  // The others play on: they settle games begun after the kill.
  EXPECT_TRUE(within(20s, [&] { return settledBy(a) > settledA && settledBy(b) > settledB; }))
      << logs();
  finish(onA);
  finish(onB);
  for (auto* n : {&a, &b}) {
    expectPlayed(n->name + "-ludo");
    expectPlayed(n->name + "-teenpatti");
  }
  EXPECT_EQ(store->queryInt("SELECT COUNT(*) FROM wallet_holds WHERE state = 'released' AND "
                            "node <> '" +
                            c.wallet +
                            "' AND 'hold:' || id IN (SELECT from_account FROM "
                            "wallet_ledger WHERE reason = 'expired')"),
            0)
      << "no stake of a live node went back";
  std::cout << "C killed with " << open << " open holds\n";
  expectSameCoins(before);
}

// Users in two of one cluster's rooms in Redis at once.
std::set<std::string> seenTwice(RedisLink& link, const std::string& cluster) {
  std::set<std::string> users, twice;
  const auto rooms = link.command({"ZRANGE", cluster + ":rooms", "0", "-1"});
  for (const auto& id : rooms.items) {
    const auto list = link.command({"HGET", cluster + ":room:" + id.text, "users"});
    Json names = Json::parse(list.text, nullptr, false);
    if (!names.is_array()) continue;
    for (const auto& u : names)
      if (u.is_string() && !users.insert(u.get<std::string>()).second) twice.insert(u);
  }
  return twice;
}

TEST_P(ClusterFaults, ARestartOfRedisMidRunBringsEveryNodeBackWithNoTableOrPlayerTwice) {
  startNodes(3);
  Node &a = *nodes[0], &b = *nodes[1], &c = *nodes[2];
  // A and B offer the same Ludo tables: both match against one table list.
  auto onA = playOn(a, 10, 16), onB = playOn(b, 10, 16), onC = playOn(c, 12, 16);
  for (auto* n : {&a, &b, &c}) waitPlaying(*n);
  const Json before = audit();
  ASSERT_TRUE(before.is_object());
  ASSERT_TRUE(within(20s, [&] { return settledBy(a) > 0 && settledBy(b) > 0 && settledBy(c) > 0; }))
      << logs();

  // No player ever has a stake at two tables, before, through and after.
  std::atomic<bool> sampling{true};
  std::atomic<std::int64_t> worst{0};
  std::thread sampler([&] {
    while (sampling) {
      worst = std::max<std::int64_t>(worst, seatedTwice());
      std::this_thread::sleep_for(150ms);
    }
  });

  ASSERT_TRUE(redis_->restart());
  const std::int64_t settled[] = {settledBy(a), settledBy(b), settledBy(c)};
  // Every node registers again in both games' clusters.
  RedisLink link(redis_->address(), 1000ms);
  EXPECT_TRUE(within(15s, [&] {
    std::size_t live = 0;
    for (const char* game : {"ludo", "teenpatti"})
      live += link.command({"KEYS", std::string("zv:") + game + ":node:*"}).items.size();
    return live == 6;
  })) << logs();
  // Each table is in Redis once, under the node that runs it, and no one sits
  // at two (a user seen twice in two looks half a second apart).
  for (int look = 0; look < 6; ++look) {
    for (const char* game : {"zv:ludo", "zv:teenpatti"}) {
      auto first = seenTwice(link, game);
      if (first.empty()) continue;
      std::this_thread::sleep_for(500ms);
      auto second = seenTwice(link, game);
      for (const auto& u : first) EXPECT_EQ(second.count(u), 0u) << u << " sits twice in " << game;
    }
    std::this_thread::sleep_for(500ms);
  }
  // Play goes on on every node.
  EXPECT_TRUE(within(20s, [&] {
    return settledBy(a) > settled[0] && settledBy(b) > settled[1] && settledBy(c) > settled[2];
  })) << logs();
  for (auto* f : {&onA, &onB, &onC}) finish(*f);
  sampling = false;
  sampler.join();
  EXPECT_EQ(worst.load(), 0) << "a player had stakes at two tables at once";
  for (auto* n : {&a, &b, &c}) {
    expectPlayed(n->name + "-ludo");
    expectPlayed(n->name + "-teenpatti");
  }
  expectSameCoins(before);
}

TEST_P(ClusterFaults, ANodeCutFromRedisOffersNoNewSeatsAndRecoversWhenTheLinkHeals) {
  CutProxy proxy(redis_->address().port);
  ASSERT_GT(proxy.port(), 0);
  Node& a = start("node-a");
  Node& b = start("node-b", "redis://127.0.0.1:" + std::to_string(proxy.port()));
  ready(a);
  ready(b);

  {
    auto ok = bots(b, "teenpatti", 1, 10, 0, "b-before", 2);
    ok->wait(60s);
    expectPlayed("b-before");
  }
  proxy.cut();
  const auto cutAt = std::chrono::steady_clock::now();
  // Its lease in Redis runs out: no node offers it as a table's home.
  RedisLink link(redis_->address(), 1000ms);
  auto registered = [&] { return link.command({"KEYS", "zv:teenpatti:node:*"}).items.size(); };
  EXPECT_TRUE(within(10s, [&] { return registered() == 1; }));
  // A live node's tables go on meanwhile.
  auto onA = bots(a, "teenpatti", 1, 11, 9, "a-during");
  auto cutOff = bots(b, "teenpatti", 1, 10, 9, "b-during");
  cutOff->wait(60s);
  Json r = report("b-during");
  ASSERT_TRUE(r.is_object()) << slurp(tmp.path() / "b-during.err");
  EXPECT_EQ(r["rounds_started"], 0) << r.dump();
  EXPECT_GT(r["errors"]["refusals"].get<int>(), 0) << r.dump();
  EXPECT_EQ(r["errors"]["unexpected"], 0) << r.dump();
  EXPECT_EQ(openOf(b), 0);
  std::cout << "while cut: " << r["error_samples"].dump() << "\n";

  onA->wait(60s);
  expectPlayed("a-during");
  EXPECT_GT(proxy.dropped(), 0u);

  std::cout << "cut for "
            << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                cutAt)
                   .count()
            << " s\n";
  proxy.heal();
  // B registers again.
  EXPECT_TRUE(within(10s, [&] { return registered() == 2; })) << slurp(b.log);
  {
    auto again = bots(b, "teenpatti", 1, 10, 0, "b-after", 2);
    again->wait(60s);
    expectPlayed("b-after");
  }
  Json now = audit();
  EXPECT_EQ(now["exit"], 0) << now.dump();
  EXPECT_EQ(now["total"], 0);
}

// The wallet's clock: milliseconds since the epoch.
std::int64_t epochMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
// Ledger movements that ran twice: the same key moving coins between the same
// two accounts in two rows (every operation moves once per pair), and holds
// emptied under more than one key (a settle and a release, or two settles).
std::int64_t movedTwice(const ClusterStore& store) {
  return store.queryInt(
      "SELECT COUNT(*) FROM (SELECT key FROM wallet_ledger GROUP BY key, from_account, "
      "to_account HAVING COUNT(*) > 1) AS twice");
}
std::int64_t closedTwice(const ClusterStore& store) {
  return store.queryInt(
      "SELECT COUNT(*) FROM (SELECT from_account FROM wallet_ledger WHERE from_account LIKE "
      "'hold:%' GROUP BY from_account HAVING COUNT(DISTINCT key) > 1) AS twice");
}

TEST_P(ClusterStoreRestart, ARestartOfPostgresMidRunRetriesTheWalletCallsAndPaysNothingTwice) {
  // A lease that outlasts the outage: the nodes keep their stakes through it.
  leaseSeconds = 15;
  startNodes(3);
  Node &a = *nodes[0], &b = *nodes[1], &c = *nodes[2];
  auto onA = playOn(a, 10, 18), onB = playOn(b, 11, 18), onC = playOn(c, 12, 18);
  for (auto* n : {&a, &b, &c}) waitPlaying(*n);
  const Json before = audit();
  ASSERT_TRUE(before.is_object());
  ASSERT_TRUE(within(20s, [&] { return settledBy(a) > 0 && settledBy(b) > 0 && settledBy(c) > 0; }))
      << logs();
  // Stopped while a Teen Patti round is played, kept down for seven seconds:
  // the round ends meanwhile, and its payout is asked for while it is away.
  ASSERT_TRUE(within(15s, [&] { return roundInPlay(a) || roundInPlay(b) || roundInPlay(c); }))
      << logs();
  const auto stoppedAt = epochMillis();
  ASSERT_TRUE(server::postgres::testing::PgServer::get()->restart(7s));
  const auto backAt = epochMillis();
  const std::int64_t settled[] = {settledBy(a), settledBy(b), settledBy(c)};

  // Play goes on on every node.
  EXPECT_TRUE(within(25s, [&] {
    return settledBy(a) > settled[0] && settledBy(b) > settled[1] && settledBy(c) > settled[2];
  })) << logs();
  for (auto* f : {&onA, &onB, &onC}) finish(*f);
  for (auto* n : {&a, &b, &c}) {
    expectPlayed(n->name + "-ludo");
    expectPlayed(n->name + "-teenpatti");
  }
  // Stakes held across the outage were paid after it, once: Ludo matches,
  // and the Teen Patti round whose payout waited it out.
  const std::string across = "state = 'settled' AND opened_at < " + std::to_string(stoppedAt) +
                             " AND closed_at > " + std::to_string(backAt);
  const std::int64_t spanned = store->queryInt("SELECT COUNT(*) FROM wallet_holds WHERE " + across);
  EXPECT_GT(
      store->queryInt("SELECT COUNT(*) FROM wallet_holds WHERE owner LIKE '% seat' AND " + across),
      0)
      << "no payout was asked for while the store was away";
  EXPECT_EQ(movedTwice(*store), 0) << "a wallet call moved coins twice";
  EXPECT_EQ(closedTwice(*store), 0) << "a hold was paid out twice";
  // Every call outlasted the outage on its retries; no node gave up its lease.
  const std::string all = logs();
  EXPECT_EQ(all.find("wallet call failed"), std::string::npos) << all;
  EXPECT_EQ(all.find("no new games"), std::string::npos) << all;
  std::cout << "PostgreSQL down for " << backAt - stoppedAt << " ms; " << spanned
            << " stakes held across it\n";
  expectSameCoins(before);
}

INSTANTIATE_TEST_SUITE_P(Stores, ClusterNodeKill, ::testing::ValuesIn(storesUnderTest()),
                         storeName);
INSTANTIATE_TEST_SUITE_P(Stores, ClusterFaults, ::testing::ValuesIn(storesUnderTest()), storeName);
std::vector<StoreKind> restartableStores() {
  auto kinds = storesUnderTest();
  std::erase_if(kinds, [](const StoreKind& k) { return k.name != "postgres"; });
  return kinds;
}
// No tests where PostgreSQL is not installed.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ClusterStoreRestart);
INSTANTIATE_TEST_SUITE_P(Stores, ClusterStoreRestart, ::testing::ValuesIn(restartableStores()),
                         storeName);

}  // namespace
}  // namespace zv::test::cluster
