// Engine costs: a frame over a populated scene, a hub raise, store reads and
// durable store writes.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/event.h"
#include "platform/headless/headless_host.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/temp_folder.h"

namespace {

// Times four separate engine paths, each benchmark building its own fixture ahead of its timed
// loop so that setup stays out of the figures. The component and the handler do no more than an
// addition, which leaves dispatch as the main cost. The store benchmarks each work in their own
// scratch folder, declared first so that it outlives the store using it.
struct Ticker : zv::Component {
  ZV_COMPONENT(Ticker)
 public:
  int n = 0;
  void update() override { ++n; }
};

// A scratch folder with a scenes folder in it, gone when the benchmark ends.
zv::TempFolder scratch(const char* name) {
  zv::TempFolder t(name);
  std::filesystem::create_directories(t.path() / "scenes");
  return t;
}

// 1,000 nodes (a 10-wide tree of depth 3) with 200 components updating.
void BM_FrameStep(benchmark::State& state) {
  const auto tmp = scratch("zv-bench-assets");
  const auto& assets = tmp.path();
  std::ofstream(assets / "scenes" / "Empty.json") << R"({"nodes":[]})";
  zv::Registry reg;
  zv::HostOptions o;
  o.assetsDir = assets;
  zv::HeadlessHost host(o, reg);
  if (host.engine().openScene("Empty")) throw std::runtime_error("no Empty scene");
  zv::Node& root = host.engine().scene()->root();
  int nodes = 0, comps = 0;
  for (int a = 0; a < 10; ++a) {
    zv::Node& na = root.addChild("a" + std::to_string(a));
    ++nodes;
    for (int b = 0; b < 10; ++b) {
      zv::Node& nb = na.addChild("b" + std::to_string(b));
      ++nodes;
      for (int c = 0; c < 9; ++c) {
        zv::Node& nc = nb.addChild("c" + std::to_string(c));
        // The comma counts every node before the test. Children 0, 4 and 8 qualify, three per
        // parent, so the cap of 200 is reached at the 67th parent (66 * 3 = 198, then 2 more).
        if (++nodes, comps < 200 && c % 4 == 0) {
          nc.addComponent<Ticker>();
          ++comps;
        }
      }
    }
  }
  // One untimed frame keeps any first-frame work out of the loop.
  host.frames(1);
  for (auto _ : state) host.frames(1);
  state.counters["nodes"] = nodes;
  state.counters["components"] = comps;
}
BENCHMARK(BM_FrameStep);

struct Handler {
  int n = 0;
  void on(int v) { n += v; }
};

void BM_HubRaise16(benchmark::State& state) {
  zv::Event<int> ev;
  Handler hs[16];
  for (auto& h : hs) ev.add<&Handler::on>(&h);
  for (auto _ : state) ev.raise(1);
  benchmark::DoNotOptimize(hs[0].n);
}
BENCHMARK(BM_HubRaise16);

void BM_StoreRead(benchmark::State& state) {
  const auto dir = scratch("zv-bench-prefs-r");
  zv::Log log;
  zv::Preferences p(dir.path(), log);
  for (int i = 0; i < 50; ++i) p.setString("key" + std::to_string(i), "value");
  // Built once here so that the loop times the lookup, not string building.
  const std::string key = "key25";
  for (auto _ : state) benchmark::DoNotOptimize(p.getString(key));
}
BENCHMARK(BM_StoreRead);

void BM_StoreWriteDurable(benchmark::State& state) {
  const auto dir = scratch("zv-bench-prefs-w");
  zv::Log log;
  zv::Preferences p(dir.path(), log);
  int i = 0;
  for (auto _ : state) p.setInt("coin", ++i);
}
// Wall time counts waits on the disk, which CPU time would leave out.
BENCHMARK(BM_StoreWriteDurable)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
