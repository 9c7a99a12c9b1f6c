// Teen Patti bots on the reference servers with the Teen Patti logic: six
// of them finish twenty rounds with the wallet's audit passing and no coin
// made or lost, every round in the history; and a server killed mid-round
// gives every seat's chips back once it is started again.
#include <signal.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <thread>

#include "child_process.h"
#include "server/accounts/store.h"
#include "server/wallet/audit.h"
#include "support/temp_dir.h"
#include "tools/bots/bot_fleet.h"
#include "tools/local_servers.h"

namespace zv::bots::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using zv::test::ChildProcess;
using zv::test::slurp;
using zv::test::TempDir;

// One integer from the store, read with a connection of its own.
std::int64_t storeInt(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::int64_t v = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return v;
}

TEST(TeenPattiTables, SixBotsFinishTwentyRoundsWithTheAuditPassingAndEveryCoinAccountedFor) {
  TempDir data;
  server::LocalServers::Options o;
  o.hashCost = server::kTestHashCost;
  o.limits.signupsPerAddress = 0;
  server::LocalServers servers(data.path(), o);
  servers.store().setSetting(server::kStartingBalance, "10000");
  servers.store().setSetting(server::kTeenPattiPauseSeconds, "0.1");

  FleetOptions f;
  f.game = "teenpatti";
  f.backend = servers.baseUrl();
  f.roomPort = servers.teenPattiRoomPort();
  f.bots = 6;
  f.matches = 20;
  f.pace = 0.01;
  f.startSpread = 0.2;
  f.drainSeconds = 60;  // the round under way at the twentieth
  server::Store* store = &servers.store();
  f.serverCoins = [store] {
    return std::optional<FleetOptions::ServerCoins>(
        FleetOptions::ServerCoins{store->ludoFeesHeld(), store->ludoCommissions()});
  };
  // While the bots sit at the table, their chips held: the audit passes too.
  const auto file = server::Store::fileIn(data.path());
  std::optional<server::wallet::AuditReport> playing;
  // A round's end settles each seat's holds and holds what it kept anew, so
  // for a moment nothing may be held: the audit is read until chips are.
  f.onPhase = [&](const std::string& phase) {
    if (phase != "draining") return;
    for (int i = 0; i < 40; ++i) {
      playing = server::wallet::audit(file);
      if (!playing->ok() || playing->held > 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  };
  const FleetReport r = BotFleet(f).run();
  ASSERT_TRUE(playing);
  EXPECT_TRUE(playing->ok()) << (playing->problems.empty() ? "" : playing->problems.front());
  EXPECT_GT(playing->held, 0);
  EXPECT_EQ(playing->players + playing->held + playing->house, playing->issued);
  for (const auto& s : r.stats.samples) ADD_FAILURE() << s;
  EXPECT_EQ(r.stats.bots, 6);
  EXPECT_GE(r.stats.matchesFinished, 20);
  EXPECT_EQ(r.stats.protocolErrors(), 0);
  EXPECT_GT(r.stats.bets, 0);
  EXPECT_GT(r.stats.sees, 0);
  EXPECT_GT(r.stats.packs, 0);
  EXPECT_GT(r.stats.shows, 0);
  // The bots' balances, every chip back from the table: what they began with.
  EXPECT_EQ(r.balancesRead, 6);
  EXPECT_EQ(r.coinsStart, 6 * 10000);
  EXPECT_EQ(r.coinsEnd + *r.feesHeld + *r.commissions, r.coinsStart) << r.json().dump();
  EXPECT_EQ(*r.feesHeld, 0) << "a hold still open after every bot left";

  const auto a = server::wallet::audit(file);
  EXPECT_TRUE(a.ok()) << (a.problems.empty() ? "total " + std::to_string(a.total)
                                             : a.problems.front());
  EXPECT_EQ(a.players + a.held + a.house, a.issued);
  // Every round is in the history, with a line for each of its players.
  EXPECT_EQ(storeInt(file, "SELECT COUNT(*) FROM game_rounds WHERE game = 'teenpatti'"),
            r.stats.matchesFinished);
  EXPECT_EQ(storeInt(file,
                     "SELECT COUNT(*) FROM game_rounds r WHERE (SELECT COUNT(*) FROM "
                     "game_round_seats p WHERE p.round_id = r.id) < 2"),
            0);
}

class TeenPattiRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = tmp_.path() / "data";
    std::filesystem::create_directories(data_);
    for (auto [key, value] :
         {std::pair{"starting_balance", "10000"}, std::pair{"teenpatti_pause_seconds", "0.2"}}) {
      ChildProcess set({ZENVORA_SERVER, "admin", "--data", data_.string(), "set", key, value},
                       tmp_.path() / "set.out", tmp_.path() / "set.err");
      ASSERT_EQ(set.wait(30s), 0) << slurp(tmp_.path() / "set.err");
    }
  }
  std::filesystem::path file() const { return server::Store::fileIn(data_); }
  // zenvora-server on the data folder, with a lease of 2 s; its ports.
  std::unique_ptr<ChildProcess> server(const std::string& name, Json& ports) {
    log_ = tmp_.path() / (name + ".log");
    auto p = std::make_unique<ChildProcess>(
        std::vector<std::string>{ZENVORA_SERVER, "--data", data_.string(), "--http-port", "0",
                                 "--ludo-port", "0", "--teenpatti-port", "0", "--argon2-ops", "1",
                                 "--argon2-memory-kib", "8", "--signups-per-hour", "0",
                                 "--lease-seconds", "2"},
        tmp_.path() / (name + ".ports"), log_);
    for (int i = 0; i < 200 && !ports.is_object(); ++i) {
      std::this_thread::sleep_for(50ms);
      ports = Json::parse(slurp(tmp_.path() / (name + ".ports")), nullptr, false);
    }
    return p;
  }

  TempDir tmp_;
  std::filesystem::path data_, log_;
};

TEST_F(TeenPattiRestart, AServerKilledMidRoundGivesEveryHoldBackOnceStartedAgain) {
  Json ports;
  auto first = server("first", ports);
  ASSERT_TRUE(ports.is_object()) << slurp(log_);
  ChildProcess bots({ZENVORA_BOTS, "--game", "teenpatti", "--backend",
                     "http://127.0.0.1:" + std::to_string(ports["http"].get<int>()), "--room",
                     "127.0.0.1:" + std::to_string(ports["teenpatti"].get<int>()), "--bots", "6",
                     "--pace", "0.1", "--seconds", "120"},
                    tmp_.path() / "bots.json", tmp_.path() / "bots.err");
  // Killed while the second round is being played.
  const std::regex dealt("round 2 dealt");
  bool midRound = false;
  for (int i = 0; i < 600 && !midRound; ++i) {
    std::this_thread::sleep_for(50ms);
    midRound = std::regex_search(slurp(log_), dealt);
  }
  ASSERT_TRUE(midRound) << slurp(log_) << slurp(tmp_.path() / "bots.err");
  ::kill(first->pid(), SIGKILL);
  first->wait(10s);
  const std::string firstLog = slurp(log_);
  EXPECT_EQ(firstLog.find("round 2 won"), std::string::npos) << "killed after the round ended";
  const auto killed = server::wallet::audit(file());
  EXPECT_GT(killed.held, 0) << "no seat's chips were held when the server died";
  EXPECT_EQ(killed.players + killed.held + killed.house, killed.issued);

  // Started again: the dead node's lease runs out and its holds go back.
  Json again;
  auto second = server("second", again);
  ASSERT_TRUE(again.is_object()) << slurp(log_);
  server::wallet::AuditReport after;
  for (int i = 0; i < 200; ++i) {
    after = server::wallet::audit(file());
    if (after.held == 0 && after.openHolds == 0) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(after.held, 0);
  EXPECT_EQ(after.openHolds, 0);
  EXPECT_TRUE(after.ok()) << (after.problems.empty() ? "" : after.problems.front());
  EXPECT_EQ(after.players + after.house, after.issued) << "a chip lost with the server";
  EXPECT_EQ(storeInt(file(), "SELECT COUNT(*) FROM game_rounds WHERE game_number = 2"), 0)
      << "the round cut short is in the history";
}

}  // namespace
}  // namespace zv::bots::test
