// Bot fleets on the reference servers in this process, with the Ludo logic:
// whole matches on tables of two and four, every coin accounted for; what
// the server log scan counts as trouble; the bots' command line.
#include "tools/bots/bot_fleet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "server/accounts/store.h"
#include "server/room/logic_choice.h"
#include "server/room/room_server.h"
#include "support/temp_dir.h"
#include "tools/bots/bots_options.h"
#include "tools/bots/server_log_scan.h"
#include "tools/local_servers.h"

namespace zv::bots::test {
namespace {

using zv::test::TempDir;

struct Servers {
  Servers() {
    server::LocalServers::Options o;
    o.hashCost = server::kTestHashCost;
    // The bots sign up from one address, so the limit per address is lifted; here 0 means no
    // limit.
    o.limits.signupsPerAddress = 0;
    local = std::make_unique<server::LocalServers>(data.path(), o);
    local->store().setSetting(server::kLudoTurnSeconds, "3");
  }
  // Options for a fast fleet against these servers. They hold a raw pointer to the store, so the
  // Servers object has to outlive a fleet that still calls serverCoins.
  FleetOptions fleet() {
    FleetOptions f;
    f.backend = local->baseUrl();
    f.roomPort = local->ludoRoomPort();
    f.pace = 0.01;
    f.startSpread = 0.2;
    f.tokens = 1;
    f.drainSeconds = 60;
    server::Store* store = &local->store();
    // Reads held fees and commissions straight from the store. The report needs both, because
    // coins that left the bots' balances may be in either place.
    f.serverCoins = [store] {
      return std::optional<FleetOptions::ServerCoins>(
          FleetOptions::ServerCoins{store->ludoFeesHeld(), store->ludoCommissions()});
    };
    return f;
  }
  // Declared before the servers so that it is destroyed after them: their data directory must
  // exist until they have shut down.
  TempDir data;
  std::unique_ptr<server::LocalServers> local;
};

TEST(BotFleet, PlaysWholeMatchesOnTablesOfTwoAndFourWithEveryCoinAccountedFor) {
  struct Case {
    std::vector<int> seats;
    int bots, matches;
  };
  // The bots fill exactly one table of each size: 2, then 4, then 2 + 4 = 6.
  for (const Case& c : {Case{{2}, 2, 2}, Case{{4}, 4, 1}, Case{{2, 4}, 6, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.bots << " bots");
    // New servers for each case, so coins and commissions of one case cannot reach the totals of
    // the next.
    Servers servers;
    FleetOptions o = servers.fleet();
    o.seats = c.seats;
    o.bots = c.bots;
    o.matches = c.matches;
    o.fee = 50;
    BotFleet fleet(o);
    const FleetReport r = fleet.run();
    // Samples are texts of what went wrong; each becomes a failure of its own, so the cause is
    // shown beside the counts.
    for (const auto& s : r.stats.samples) ADD_FAILURE() << s;
    EXPECT_EQ(r.stats.bots, c.bots);
    EXPECT_EQ(r.stats.connected, c.bots);
    // The match count is a lower bound, since tables may finish more before the fleet stops.
    EXPECT_GE(r.stats.matchesFinished, c.matches);
    EXPECT_EQ(r.stats.matchesStarted, r.stats.matchesFinished) << "every match played out";
    EXPECT_EQ(r.stats.wins, r.stats.matchesFinished) << "each match has one winner, a bot";
    EXPECT_GT(r.stats.moves, 0);
    EXPECT_EQ(r.stats.protocolErrors(), 0);
    EXPECT_EQ(r.coinsStart, 5000 * c.bots) << "the starting balance";
    // Without a commission, coins only move between bots: two fees of 50 make a pot of 100, and
    // the winner gets all of it.
    EXPECT_EQ(r.coinsEnd, r.coinsStart);
    EXPECT_EQ(r.coinsInPlay, 0);
    // Both are optional and are dereferenced next, so the test stops here if the store was not
    // read.
    ASSERT_TRUE(r.feesHeld && r.commissions);
    EXPECT_EQ(*r.feesHeld, 0);
    EXPECT_EQ(*r.commissions, 0);
    EXPECT_TRUE(r.coinsAccounted());
    EXPECT_EQ(r.json()["coins"]["accounted"], true);
  }
}

TEST(BotFleet, ACommissionIsAccountedForFromTheServersStore) {
  Servers servers;
  servers.local->store().setSetting(server::kLudoCommission, "10");
  FleetOptions o = servers.fleet();
  o.bots = 2;
  o.matches = 1;
  o.fee = 100;
  const FleetReport r = BotFleet(o).run();
  ASSERT_GE(r.stats.matchesFinished, 1);
  ASSERT_TRUE(r.commissions);
  EXPECT_EQ(*r.commissions, 20 * r.stats.matchesFinished) << "10% of each pot of 200";
  // The commission is the only loss: after one match, two bots with 10000 between them hold 9980.
  EXPECT_EQ(r.coinsEnd, r.coinsStart - *r.commissions);
  EXPECT_TRUE(r.coinsAccounted());
}

// The servers die under a fleet at play (the room server, then the account
// backend too); told to stop, the fleet does not wait out its drain (two
// minutes) for bots that cannot reach them, nor try every balance.
TEST(BotFleet, StoppedAfterItsServersDiedItEndsAtOnce) {
  for (bool backendToo : {false, true}) {
    SCOPED_TRACE(backendToo ? "both died" : "the room server died");
    Servers servers;
    // A second room server on the same store, so that it can be stopped by itself while the
    // account backend keeps running.
    server::room::RoomServerOptions ro;
    ro.limits.ioThreads = 1;
    ro.limits.stopGrace = std::chrono::milliseconds(200);
    ro.log = [](const std::string&) {};
    auto rooms = std::make_unique<server::room::RoomServer>(&servers.local->store(),
                                                            server::room::chooseLogic("auto"), ro);
    FleetOptions o = servers.fleet();
    // Port 0 lets the system choose a free port, and start returns the one it got.
    o.roomPort = rooms->start("127.0.0.1", 0);
    // The usual callback points into the store, which is destroyed during one of the two runs.
    o.serverCoins = nullptr;
    o.bots = 4;
    o.pace = 0.2;
    // Far above the 30 seconds allowed below, so a fleet that waits out its drain fails the test.
    o.drainSeconds = 120;
    std::promise<void> playing;
    // A promise can be set only once and a second set_value throws, so this relies on the phase
    // "playing" being reported a single time.
    o.onPhase = [&playing](const std::string& phase) {
      if (phase == "playing") playing.set_value();
    };
    BotFleet fleet(o);
    // Written by the killer thread and read here only after join, so it needs no lock.
    std::chrono::steady_clock::time_point told;
    std::thread killer([&] {
      playing.get_future().wait();
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // at the table by now
      // The room server works on the store that belongs to the local servers, so it stops before
      // they are destroyed.
      rooms->stop();
      if (backendToo) servers.local.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      told = std::chrono::steady_clock::now();
      // run() blocks the test's thread, so the stop has to come from this one.
      fleet.interrupt();
    });
    const FleetReport r = fleet.run();
    killer.join();
    const double after =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - told).count();
    EXPECT_LT(after, 30) << "the drain ended without waiting for a server that is gone";
    EXPECT_EQ(r.stats.connected, 4);
    // With the backend alive the four balances are still read at the end; with it gone none can
    // be.
    EXPECT_EQ(r.balancesRead, backendToo ? 0 : 4);
  }
}

TEST(ServerLogScan, CountsOnlyTroubleThatNamesABot) {
  // These ids are chosen to collide with other numbers in the lines below, such as session 2, room
  // 17, a fee of 17 and match 17.
  const std::set<std::string> bots = {"2", "17"};
  ServerLogScan scan(bots);
  struct Case {
    const char* line;
    const char* trouble;
  };
  // An empty trouble means the line is not counted. The wording decides as well as the id: a
  // refused chat counts, a join that found no matching room does not. The refusal from 23 is
  // dropped because 23 is not one of the bots, and the 2 in its brackets is no player.
  const Case cases[] = {
      {"zenvora-server: ludo room 4: refused from 17: SELECT_GOTI of a token or value not offered "
       "(1 refused)",
       "17"},
      {"zenvora-server: ludo room 4: 17 missed 3 turns in a row and is removed", "17"},
      {"zenvora-server: ludo rooms: session 9 of 17 paused: connection lost", "17"},
      {"zenvora-server: ludo rooms: refused chat of 2: no room", "2"},
      {"zenvora-server: ludo room 4: 2 left the match", "2"},
      // Routine lines, and numbers that are no player.
      {"zenvora-server: ludo rooms: refused joinRoomWithProperties of 17: no room matches these "
       "properties",
       ""},
      {"zenvora-server: ludo rooms: session 2 of 17 opened from 127.0.0.1:40017", ""},
      {"zenvora-server: ludo rooms: session 2 of 17 ended: disconnected by the client", ""},
      {"zenvora-server: ludo rooms: room 17: 2 joined", ""},
      {"zenvora-server: ludo rooms: room 2 created: \"New Room\" by ludo, 2 seats", ""},
      {"zenvora-server: ludo room 2: match 17 started: 2 players, fee 17", ""},
      {"zenvora-server: ludo room 2: match 3 won by 17, prize 20", ""},
      {"zenvora-server: ludo room 2: 17 rolled three sixes: the turn is lost", ""},
      {"zenvora-server: ludo room 3: refused from 23: a colour taken (2)", ""},
      {"zenvora-server: ludo rooms: closed 127.0.0.1:4017 (17): frames out of order", "17"},
      {"zenvora-server: ludo rooms: refused connect of \"2\" from 127.0.0.1:5: wrong key", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(scan.trouble(c.line), c.trouble) << c.line;
}

TEST(BotsCommand, ReadsTheOptionsAndRefusesWhatIsNotACommand) {
  // The slash at the end of the backend address is dropped, and the list of seats repeats until
  // three tables are filled.
  auto ok = parseBotsCommand({"--backend", "http://127.0.0.1:8080/", "--room", "127.0.0.1:12349",
                              "--tables", "3", "--seats", "2,4", "--fee", "100", "--pace", "0"});
  ASSERT_TRUE(ok.command) << ok.error;
  EXPECT_EQ(ok.command->fleet.backend, "http://127.0.0.1:8080");
  EXPECT_EQ(ok.command->fleet.roomPort, 12349);
  EXPECT_EQ(ok.command->fleet.bots, 2 + 4 + 2) << "tables of 2, 4 and 2 seats";
  EXPECT_EQ(ok.command->fleet.seconds, 60) << "a minute unless told";
  // The second argument is a bot's index from 0: bots 0 and 1 fill the table of two, 2 to 5 the
  // table of four, and bot 6 opens the next table of two.
  EXPECT_EQ(BotFleet::seatsOf(ok.command->fleet.seats, 1), 2);
  EXPECT_EQ(BotFleet::seatsOf(ok.command->fleet.seats, 2), 4);
  EXPECT_EQ(BotFleet::seatsOf(ok.command->fleet.seats, 6), 2);
  // With --local neither a backend nor a room has to be given.
  EXPECT_TRUE(parseBotsCommand({"--local", "--matches", "5"}).command);
  auto pg = parseBotsCommand({"--backend", "http://h:1", "--room", "h:2", "--store",
                              "postgres://zenvora@127.0.0.1:5432/zenvora"});
  ASSERT_TRUE(pg.command) << pg.error;
  EXPECT_EQ(pg.command->store, "postgres://zenvora@127.0.0.1:5432/zenvora");
  EXPECT_FALSE(pg.command->fleet.roomTls);
  zv::test::TempDir dir;
  // One line is enough here, as the parser accepts the path of this file, while a path that does
  // not exist is refused below.
  const auto ca = dir.write("ca.pem", "-----BEGIN CERTIFICATE-----\n");
  auto wss = parseBotsCommand({"--backend", "https://h:1", "--room", "wss://rooms.example:2",
                               "--ca-file", ca.string()});
  ASSERT_TRUE(wss.command) << wss.error;
  // The wss prefix turns TLS on and is cut from the host; a plain host:port leaves TLS off, as
  // checked above.
  EXPECT_TRUE(wss.command->fleet.roomTls);
  EXPECT_EQ(wss.command->fleet.roomHost, "rooms.example");
  EXPECT_EQ(wss.command->fleet.roomPort, 2);
  EXPECT_EQ(wss.command->fleet.caFile, ca.string());
  auto tp = parseBotsCommand(
      {"--local", "--game", "teenpatti", "--tables", "3", "--boot", "20", "--buy-in", "3000"});
  ASSERT_TRUE(tp.command) << tp.error;
  EXPECT_EQ(tp.command->fleet.bots, 18) << "Teen Patti tables of six";
  EXPECT_EQ(tp.command->fleet.boot, 20);
  EXPECT_EQ(tp.command->fleet.buyIn, 3000);

  // Mostly one fault per entry: a missing partner option, a missing value, a value outside its
  // range, or two options that exclude each other, such as --bots with --tables.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--backend", "http://x"},
      {"--backend", "ftp://x", "--room", "h:1"},
      {"--local", "--room"},
      {"--local", "--seats", "3"},
      {"--local", "--seats", "2,"},
      {"--local", "--tokens", "5"},
      {"--local", "--bots", "0"},
      {"--local", "--bots", "2", "--tables", "1"},
      {"--local", "--room", "host:0"},
      {"--local", "--room", "wss://host"},
      {"--local", "--ca-file", "/no/such/ca.pem"},
      {"--local", "--backend", "http://x"},
      {"--backend", "http://x", "--room", "h:1", "--turn-seconds", "1"},
      {"--local", "--frobnicate", "1"},
      {"--backend", "http://x", "--room", "h:1", "--store", "/var/lib/zenvora"},
      {"--local", "--store", "postgres://h/db"},  // the local servers' store is their own
      {"--local", "--game", "chess"},
      {"--local", "--game", "teenpatti", "--buy-in", "1279"},   // below the chaal limit
      {"--local", "--game", "teenpatti", "--boot", "2000001"},  // a pot limit past 32 bits
  };
  for (const auto& args : bad) {
    // Joins the arguments only to name the entry in a failure message; the parser gets them as a
    // list.
    std::string line;
    for (auto& a : args) line += a + " ";
    auto p = parseBotsCommand(args);
    EXPECT_FALSE(p.command) << line;
    // A refusal must also say why: no command and an empty error would leave the user without a
    // reason.
    EXPECT_FALSE(p.error.empty()) << line;
  }
}

}  // namespace
}  // namespace zv::bots::test
