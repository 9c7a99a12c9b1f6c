// What counting costs a delivering thread: the sharded counter and
// histogram of the metrics module against one atomic that every thread
// shares, with 1 to 8 threads counting at once. Compare CPU time per
// iteration across the rows of one run:
//   taskset -c 2-9 build/bench/metrics/metrics_bench --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true   (one line)
#include <benchmark/benchmark.h>

#include <atomic>

#include "server/metrics/instruments.h"
#include "server/metrics/server_metrics.h"

namespace {

using zv::server::metrics::Clock;

std::atomic<std::uint64_t> shared{0};

void OneSharedAtomic(benchmark::State& state) {
  for (auto _ : state) shared.fetch_add(1, std::memory_order_relaxed);
}
BENCHMARK(OneSharedAtomic)->ThreadRange(1, 8);

zv::server::metrics::Counter counter;

void ShardedCounter(benchmark::State& state) {
  for (auto _ : state) counter.add();
}
BENCHMARK(ShardedCounter)->ThreadRange(1, 8);

// One delivery as the room directory counts it: the counter, and the
// latency of a chat being answered (a clock read and a bucket).
void DeliveryInAChat(benchmark::State& state) {
  zv::server::metrics::ChatArrival chat(Clock::now());
  for (auto _ : state) zv::server::metrics::delivered();
}
BENCHMARK(DeliveryInAChat)->ThreadRange(1, 8);

// A scrape's text: every figure of the servers, with two games' rooms and
// the three routes' latencies.
void RenderTheServersFigures(benchmark::State& state) {
  auto& m = zv::server::metrics::server();
  m.rooms("ludo");
  m.rooms("relay");
  for (const char* r : {"/app/index.php", "/app/ludo/index.php", "/metrics"}) m.httpLatency(r);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = m.render().size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(RenderTheServersFigures);

}  // namespace

BENCHMARK_MAIN();
