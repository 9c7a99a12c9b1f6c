// One game's stake and payout (a hold of two players, then its settle) on
// the SQLite file and, when ZENVORA_BENCH_POSTGRES names a server
// (postgres://...; the bench makes and uses a schema of its own there), on
// PostgreSQL; with 1 and 4 threads on disjoint players.
//
//   wallet_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "server/accounts/store.h"
#include "server/wallet/wallet.h"

namespace {

using namespace zv::server;

// Everything one backend's runs need: an account store and a wallet opened on the same database,
// and the ids of the funded players. `dir` is set only for SQLite, and stays empty on PostgreSQL.
struct Setup {
  std::unique_ptr<Store> store;
  std::unique_ptr<wallet::Wallet> wallet;
  std::vector<std::int64_t> players;
  std::filesystem::path dir;
  ~Setup() {
    // Both database users are closed before the folder holding their file is deleted.
    wallet.reset();
    store.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

std::unique_ptr<Setup> makeSetup(bool postgres) {
  auto s = std::make_unique<Setup>();
  sql::Location where{std::filesystem::path()};
  if (postgres) {
    const char* uri = std::getenv("ZENVORA_BENCH_POSTGRES");
    if (!uri) return nullptr;
    const std::string schema = "bench_" + std::to_string(::getpid());
    PGconn* c = PQconnectdb(uri);
    PQclear(PQexec(c, ("DROP SCHEMA IF EXISTS " + schema + " CASCADE").c_str()));
    PQclear(PQexec(c, ("CREATE SCHEMA " + schema).c_str()));
    PQfinish(c);
    // The schema travels in the URI as a connection option, so store and wallet both work inside
    // it; %3D is an encoded "=". A URI that already has a query gets "&" instead of "?".
    std::string u = uri;
    where = sql::Location::postgres(u + (u.find('?') == std::string::npos ? "?" : "&") +
                                    "options=-csearch_path%3D" + schema);
  } else {
    s->dir =
        std::filesystem::temp_directory_path() / ("zv-wallet-bench-" + std::to_string(::getpid()));
    where = sql::Location(Store::fileIn(s->dir));
  }
  s->store = std::make_unique<Store>(where);
  s->wallet = std::make_unique<wallet::Wallet>(where);
  s->wallet->registerNode("bench", 3'600'000);
  for (int i = 0; i < 8; ++i) {
    Account a;
    s->store->createAccount({"B", "700000" + std::to_string(1000 + i), "x", "", ""}, a);
    std::int32_t now = 0;
    // The second player of a pair loses 10 coins per iteration, so this balance lasts 100 million
    // of them.
    s->store->addCoins(a.id, 1'000'000'000, now);
    s->players.push_back(a.id);
  }
  return s;
}

std::mutex setupMu;
// Indexed by `postgres`: 0 is SQLite, 1 PostgreSQL. A setup outlives its run, so the four-thread
// run reuses the one-thread run's database.
std::unique_ptr<Setup> shared[2];
// Shared by all threads and runs, so no hold key repeats in a reused database.
std::atomic<long> keys{0};

void holdAndSettle(benchmark::State& state, bool postgres) {
  if (state.thread_index() == 0) {
    std::lock_guard lock(setupMu);
    if (!shared[postgres]) shared[postgres] = makeSetup(postgres);
  }
  // Every thread waits on the first one's setup (the benchmark's barrier).
  for (;;) {
    std::lock_guard lock(setupMu);
    // Without the variable the pointer stays null, so that case must also end the wait.
    if (shared[postgres] || (postgres && !std::getenv("ZENVORA_BENCH_POSTGRES"))) break;
  }
  Setup* s = shared[postgres].get();
  if (!s) {
    state.SkipWithError("set ZENVORA_BENCH_POSTGRES=postgres://... for PostgreSQL");
    for (auto _ : state) {
    }
    return;
  }
  // Thread 3 gets players 6 and 7; a fifth thread would wrap round to 0 and 1.
  const auto a = s->players[2 * static_cast<std::size_t>(state.thread_index()) % 8];
  const auto b = s->players[(2 * static_cast<std::size_t>(state.thread_index()) + 1) % 8];
  for (auto _ : state) {
    const std::string key = "b" + std::to_string(keys++);
    s->wallet->hold(key, "bench", "bench", {{a, 10}, {b, 10}});
    // The 18 paid out and the final 2 add up to the 20 held.
    s->wallet->settle("s:" + key, key, {{a, 18}}, 2);
  }
}

void BM_HoldSettleSqlite(benchmark::State& state) {
  holdAndSettle(state, false);
}
void BM_HoldSettlePostgres(benchmark::State& state) {
  holdAndSettle(state, true);
}

// Wall time counts the waits on the database, which CPU time would miss.
BENCHMARK(BM_HoldSettleSqlite)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_HoldSettlePostgres)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
