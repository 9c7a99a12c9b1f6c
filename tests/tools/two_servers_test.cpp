// Two zenvora-server processes on one data folder, bots playing public Ludo
// tables on both: no match of a live node is refunded, every winner is paid
// the pot less the commission, and the audit passes while they play. Then
// one is killed mid-match: once its lease expires the other gives its
// stakes back, once.
#include <signal.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "child_process.h"
#include "server/accounts/store.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The play window and tables per server: short in CI; a person runs the
// minute with ZENVORA_TWO_SERVERS_SECONDS=60 (and _TABLES=N).
int knob(const char* name, int fallback) {
  // An unset or empty variable gives the fallback. Other text goes through atoi, so text that
  // doesn't start with a number gives 0.
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// One integer from the store, read with its own connection.
std::int64_t queryInt(const std::filesystem::path& file, const std::string& sql) {
  // The result starts at -1, which no COUNT can return. If the open, the prepare or the step
  // fails, a check for exactly 0 or for more than 0 fails too instead of passing by accident.
  sqlite3* db = nullptr;
  std::int64_t v = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // The servers write to this database while it is read, so a lock is waited out for up to 5
    // seconds before the query counts as failed.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    // The statement must go before the connection: sqlite3_close refuses to close while a
    // statement is still open. Finalizing a null statement after a failed prepare does nothing.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return v;
}

class TwoServers : public ::testing::Test {
 protected:
  // start() fills process and log; backend, room and node stay empty until ready() has run.
  struct Server {
    std::unique_ptr<ChildProcess> process;
    std::filesystem::path log;
    std::string backend, room, node;
  };

  void SetUp() override {
    data = tmp.path() / "data";
    std::filesystem::create_directories(data);
  }

  std::filesystem::path file() const { return server::Store::fileIn(data); }

  // Returns without waiting for the server to listen, so two calls in a row make the processes
  // race through startup. Port 0 leaves the choice of ports to the run, and ready() reads the real
  // ones from the .ports file.
  void start(Server& s, const std::string& name) {
    s.log = tmp.path() / (name + ".log");
    s.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{ZENVORA_SERVER, "--data", data.string(), "--http-port", "0",
                                 "--ludo-port", "0", "--teenpatti-port", "0", "--argon2-ops", "1",
                                 "--argon2-memory-kib", "8", "--signups-per-hour", "0",
                                 "--lease-seconds", "2"},
        tmp.path() / (name + ".ports"), s.log);
    ASSERT_TRUE(s.process->started());
  }

  void ready(Server& s, const std::string& name) {
    Json ports;
    // Polls for up to 10 seconds (200 times 50 ms). With exceptions off, an empty or half-written
    // file parses to a discarded value, which is not an object, so the loop tries again.
    for (int i = 0; i < 200 && !ports.is_object(); ++i) {
      std::this_thread::sleep_for(50ms);
      ports = Json::parse(slurp(tmp.path() / (name + ".ports")), nullptr, false);
    }
    ASSERT_TRUE(ports.is_object()) << slurp(s.log);
    s.backend = "http://127.0.0.1:" + std::to_string(ports["http"].get<int>());
    s.room = "127.0.0.1:" + std::to_string(ports["ludo"].get<int>());
    std::smatch m;
    // The match results point into this string, so it must be a named variable that outlives them.
    // The log is read once, without a retry.
    const std::string log = slurp(s.log);
    ASSERT_TRUE(std::regex_search(log, m, std::regex("wallet node (\\S+): up"))) << log;
    s.node = m[1];
  }

  // The name picks the output files, so each run needs its own: the test later reads the report
  // from name.json and prints name.err if that doesn't parse.
  std::unique_ptr<ChildProcess> bots(const Server& s, const std::string& name, int tables,
                                     int seconds, int seed) {
    return std::make_unique<ChildProcess>(std::vector<std::string>{ZENVORA_BOTS,
                                                                   "--backend",
                                                                   s.backend,
                                                                   "--room",
                                                                   s.room,
                                                                   "--tables",
                                                                   std::to_string(tables),
                                                                   "--seats",
                                                                   "2,4",
                                                                   "--fee",
                                                                   "10",
                                                                   "--tokens",
                                                                   "1",
                                                                   "--pace",
                                                                   "0.02",
                                                                   "--seconds",
                                                                   std::to_string(seconds),
                                                                   "--drain",
                                                                   "60",
                                                                   "--seed",
                                                                   std::to_string(seed),
                                                                   "--no-chat"},
                                          tmp.path() / (name + ".json"),
                                          tmp.path() / (name + ".err"));
  }

  Json audit() {
    const auto out = tmp.path() / "audit.json";
    ChildProcess a({ZENVORA_SERVER, "admin", "--data", data.string(), "audit"}, out,
                   tmp.path() / "audit.err");
    const int status = a.wait(30s);
    Json r = Json::parse(slurp(out), nullptr, false);
    // The exit status is added to the report so callers can check both in one object. Output that
    // doesn't parse is returned as it is, and is_object() is then false.
    if (r.is_object()) r["exit"] = status;
    return r;
  }

  TempDir tmp;
  std::filesystem::path data;
};

// Started at the same instant on a fresh folder, both come up: the schema and
// its migration wait for each other.
TEST_F(TwoServers, StartedAtOnceOnAFreshFolderBothComeUp) {
  for (int round = 0; round < 4; ++round) {
    // Replaces the folder from SetUp, so every round meets a path that no earlier round has used.
    data = tmp.path() / ("fresh" + std::to_string(round));
    // Declared inside the loop, so both process handles are destroyed before the next round
    // starts.
    Server a, b;
    start(a, "a");
    start(b, "b");
    ready(a, "a");
    ready(b, "b");
    // Checked only after both are ready, to catch a server that came up and then exited while the
    // other was starting.
    EXPECT_TRUE(a.process->running()) << slurp(a.log);
    EXPECT_TRUE(b.process->running()) << slurp(b.log);
  }
}

TEST_F(TwoServers, ShareOneDataFolderAndAKilledOnesStakesGoBackOnceItsLeaseExpires) {
  {
    // The house keeps 10 percent; set before either server starts.
    server::Store store(file());
    // The payout query further down has this rate written in as 9 / 10, so the two must change
    // together.
    store.setSetting(server::kLudoCommission, "10");
    store.setSetting(server::kLudoTurnSeconds, "5");
  }
  Server a, b;
  start(a, "a");
  start(b, "b");  // at the same instant: both come up
  ready(a, "a");
  ready(b, "b");
  // Later queries tell the servers' holds apart by node alone, so equal names would make them
  // meaningless.
  ASSERT_NE(a.node, b.node);
  EXPECT_NE((slurp(a.log) + slurp(b.log)).find("another node is live"), std::string::npos)
      << "the later one's log names the other";

  const int seconds = knob("ZENVORA_TWO_SERVERS_SECONDS", 8);
  const int tables = knob("ZENVORA_TWO_SERVERS_TABLES", 4);
  auto botsA = bots(a, "bots-a", tables, seconds, 1);
  auto botsB = bots(b, "bots-b", tables, seconds, 2);
  // The audit passes while both play.
  for (int i = 0; i < seconds / 2; ++i) {
    // One audit every 2 seconds, seconds / 2 times: the default of 8 gives 4 audits across the
    // play window.
    std::this_thread::sleep_for(2s);
    Json r = audit();
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["exit"], 0) << r.dump();
    EXPECT_EQ(r["total"], 0);
  }
  for (const auto& [p, name] :
       {std::pair{botsA.get(), "bots-a"}, std::pair{botsB.get(), "bots-b"}}) {
    p->wait(120s);
    Json report = Json::parse(slurp(tmp.path() / (std::string(name) + ".json")), nullptr, false);
    ASSERT_TRUE(report.is_object()) << slurp(tmp.path() / (std::string(name) + ".err"));
    EXPECT_GT(report["matches_finished"].get<int>(), 0) << name;
    EXPECT_EQ(report["protocol_errors"], 0) << report.dump();
    std::cout << name << ": " << report["matches_finished"] << " matches\n";
  }
  EXPECT_EQ(queryInt(file(),
                     "SELECT COUNT(*) FROM wallet_ledger WHERE reason IN "
                     "('expired', 'stopped')"),
            0)
      << "no stake of a live node went back";
  // Both nodes must have settled holds; otherwise one idle server could leave the other checks
  // passing.
  EXPECT_GT(queryInt(file(),
                     "SELECT COUNT(*) FROM wallet_holds WHERE state = 'settled' AND "
                     "node = '" +
                         a.node + "'"),
            0);
  EXPECT_GT(queryInt(file(),
                     "SELECT COUNT(*) FROM wallet_holds WHERE state = 'settled' AND "
                     "node = '" +
                         b.node + "'"),
            0);
  // Every settled hold paid its winner the pot less 10 percent, the house the rest.
  EXPECT_EQ(queryInt(file(),
                     "SELECT COUNT(*) FROM wallet_holds h WHERE h.state = 'settled' AND "
                     "(SELECT SUM(amount) FROM wallet_hold_parts p WHERE p.hold_id = h.id) * 9 / "
                     "10 IS NOT (SELECT SUM(amount) FROM wallet_ledger l WHERE l.from_account = "
                     "'hold:' || h.id AND l.reason = 'payout')"),
            0);
  // With nothing left open here, the open holds counted for B below can only come from the next
  // bots.
  EXPECT_EQ(queryInt(file(), "SELECT COUNT(*) FROM wallet_holds WHERE state = 'open'"), 0);
  Json r = audit();
  EXPECT_EQ(r["exit"], 0) << r.dump();
  EXPECT_GT(r["house"].get<int>(), 0);
  std::cout << "audit after play: " << r.dump() << "\n";

  // B is killed mid-match.
  auto more = bots(b, "bots-b2", 4, 30, 3);
  const std::string bOpen =
      "SELECT COUNT(*) FROM wallet_holds WHERE state = 'open' AND node = '" + b.node + "'";
  // Waits up to 10 seconds for B to hold at least one stake, so the kill lands during play.
  for (int i = 0; i < 200 && queryInt(file(), bOpen) < 1; ++i) std::this_thread::sleep_for(50ms);
  ::kill(b.process->pid(), SIGKILL);
  b.process->wait(5s);
  // Counted once B is dead and can't open or settle anything more. This is the number of refunds
  // expected below.
  const std::int64_t open = queryInt(file(), bOpen);
  // With no open hold, the refund checks below would compare 0 with 0 and prove nothing.
  ASSERT_GT(open, 0);
  more.reset();
  // A renews every 2/3 s; B's lease runs out 2 s after its last renewal.
  for (int i = 0; i < 100 && queryInt(file(), bOpen) > 0; ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(queryInt(file(), bOpen), 0) << slurp(a.log);
  // The refunds of a hold must add up to its parts: for a hold of 20, a second refund would make
  // 40 and a partial one less than 20. Either way the hold isn't counted and the total falls short
  // of open.
  EXPECT_EQ(queryInt(file(), "SELECT COUNT(*) FROM wallet_holds h WHERE h.node = '" + b.node +
                                 "' AND h.state = 'released' AND (SELECT SUM(amount) FROM "
                                 "wallet_ledger l WHERE l.from_account = 'hold:' || h.id AND "
                                 "l.reason = 'expired') = (SELECT SUM(amount) FROM "
                                 "wallet_hold_parts p WHERE p.hold_id = h.id)"),
            open)
      << "each stake given back whole, once";
  // Ties the refund to A, the only server still running.
  EXPECT_NE(slurp(a.log).find("holds of nodes whose lease expired"), std::string::npos);
  r = audit();
  EXPECT_EQ(r["exit"], 0) << r.dump();
  EXPECT_EQ(r["held"], 0);
  std::cout << "B killed with " << open << " open holds; audit after: " << r.dump() << "\n";
}

}  // namespace
}  // namespace zv::test
