// The local servers' table bots: a person alone at a public Ludo table of two
// or four gets a whole match against them on the real server logic, one at a
// public Teen Patti table rounds, and the coins of everyone, bots included,
// add up.
#include <gtest/gtest.h>

#include <thread>

#include "server/accounts/store.h"
#include "support/temp_dir.h"
#include "tools/bots/bot_fleet.h"
#include "tools/local_servers.h"

namespace zv::bots::test {
namespace {

using zv::test::TempDir;

std::int64_t allBalances(server::Store& store) {
  std::int64_t sum = 0;
  for (std::int64_t id = 1; id <= store.accountCount(); ++id)
    if (auto a = store.accountById(id)) sum += a->balance;
  return sum;
}

TEST(TableBots, APersonAloneAtAPublicTableGetsAWholeMatchAgainstThem) {
  for (int seats : {2, 4}) {
    SCOPED_TRACE(::testing::Message() << seats << " seats");
    TempDir data;
    server::LocalServers::Options o;
    o.hashCost = server::kTestHashCost;
    o.tableBots = 3;
    o.tableBotsAfterSeconds = 0.3;
    o.tableBotsThinkSeconds = 0.01;
    server::LocalServers servers(data.path(), o);
    servers.store().setSetting(server::kLudoTurnSeconds, "3");

    // The person: one player of the bots' kind, who makes the table and waits.
    FleetOptions person;
    person.backend = servers.baseUrl();
    person.roomPort = servers.ludoRoomPort();
    person.bots = 1;
    person.seats = {seats};
    person.fee = 100;
    person.tokens = 1;
    person.matches = 1;
    person.pace = 0.01;
    person.drainSeconds = 60;
    const FleetReport r = BotFleet(person).run();
    for (const auto& s : r.stats.samples) ADD_FAILURE() << s;
    EXPECT_EQ(r.stats.matchesStarted, 1);
    EXPECT_EQ(r.stats.matchesFinished, 1);
    EXPECT_EQ(r.stats.tablesAbandoned, 0);
    EXPECT_EQ(r.stats.protocolErrors(), 0);
    // Every account began with 5000, the Teen Patti bots' with their 12800,
    // and those never played.
    EXPECT_EQ(servers.store().accountCount(), 3 + 3 + 1);
    EXPECT_EQ(allBalances(servers.store()) + servers.store().ludoFeesHeld(),
              5000 * (3 + 1) + 12800 * 3);
    std::int32_t mine = -1;
    for (std::int64_t id = 1; id <= servers.store().accountCount(); ++id)
      if (auto a = servers.store().accountById(id);
          a && a->mobile.rfind("bot-", 0) != 0 && a->mobile.rfind("tpbot-", 0) != 0)
        mine = a->balance;
    EXPECT_TRUE(mine == 5000 - 100 || mine == 5000 + 100 * (seats - 1)) << mine;
  }
}

TEST(TableBots, APersonAloneAtAPublicTeenPattiTablePlaysRoundsAgainstThem) {
  TempDir data;
  server::LocalServers::Options o;
  o.hashCost = server::kTestHashCost;
  o.tableBots = 2;
  o.tableBotsAfterSeconds = 0.3;
  o.tableBotsThinkSeconds = 0.01;
  server::LocalServers servers(data.path(), o);
  servers.store().setSetting(server::kStartingBalance, "5000");
  servers.store().setSetting(server::kTeenPattiPauseSeconds, "0.1");

  // The person makes the table and waits; the bots come and play with them.
  FleetOptions person;
  person.game = "teenpatti";
  person.backend = servers.baseUrl();
  person.roomPort = servers.teenPattiRoomPort();
  person.bots = 1;
  person.matches = 3;
  person.pace = 0.01;
  person.drainSeconds = 60;
  const FleetReport r = BotFleet(person).run();
  for (const auto& s : r.stats.samples) ADD_FAILURE() << s;
  EXPECT_GE(r.stats.matchesFinished, 3);
  EXPECT_EQ(r.stats.tablesAbandoned, 0);
  // The table bots left it once the person had gone; nothing stays held.
  for (int i = 0; i < 50 && servers.store().ludoFeesHeld() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(servers.store().ludoFeesHeld(), 0);
  // The person's and the Teen Patti bots' coins together (the Ludo bots' do
  // not take part).
  std::int64_t players = 0;
  for (std::int64_t id = 1; id <= servers.store().accountCount(); ++id)
    if (auto a = servers.store().accountById(id); a && a->mobile.rfind("bot-", 0) != 0)
      players += a->balance;
  EXPECT_EQ(players, 5000 + 2 * 12800) << "a chip made or lost between the person and the bots";
}

TEST(TableBots, AreOffUnlessAskedFor) {
  TempDir data;
  server::LocalServers::Options o;
  o.hashCost = server::kTestHashCost;
  o.tableBotsAfterSeconds = 0.05;
  server::LocalServers servers(data.path(), o);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(servers.store().accountCount(), 0);
}

}  // namespace
}  // namespace zv::bots::test
