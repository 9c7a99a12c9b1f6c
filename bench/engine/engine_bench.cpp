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

namespace {

// Does almost nothing in update, so the frame time measured is mainly the engine's own.
struct Ticker : zv::Component {
  ZV_COMPONENT(Ticker)
 public:
  int n = 0;
  void update() override { ++n; }
};

// Empties what an earlier process with the same pid left behind. The caller removes the folder.
std::filesystem::path scratch(const char* name) {
  auto p = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p / "scenes");
  return p;
}

// 1,000 nodes (a 10-wide tree of depth 3) with 200 components updating.
void BM_FrameStep(benchmark::State& state) {
  auto assets = scratch("zv-bench-assets");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // openScene reads it.
  std::ofstream(assets / "scenes" / "Empty.json") << R"({"nodes":[]})";
  zv::Registry reg;
  zv::HostOptions o;
  o.assetsDir = assets;
  zv::HeadlessHost host(o, reg);
  if (host.engine().openScene("Empty")) throw std::runtime_error("no Empty scene");
  zv::Node& root = host.engine().scene()->root();
  // The counter ends at 10 + 100 + 900 = 1010, without the root.
  int nodes = 0, comps = 0;
  for (int a = 0; a < 10; ++a) {
    zv::Node& na = root.addChild("a" + std::to_string(a));
    ++nodes;
    for (int b = 0; b < 10; ++b) {
      zv::Node& nb = na.addChild("b" + std::to_string(b));
      ++nodes;
      for (int c = 0; c < 9; ++c) {
        zv::Node& nc = nb.addChild("c" + std::to_string(c));
        // The comma operator counts the node whatever the test gives. c = 0, 4 and 8 match, three
        // per b node, so the 200 components are used up in the 67th b node.
        if (++nodes, comps < 200 && c % 4 == 0) {
          nc.addComponent<Ticker>();
          ++comps;
        }
      }
    }
  }
  // Runs one frame untimed, so first-frame work stays out of the result.
  host.frames(1);
  for (auto _ : state) host.frames(1);
  state.counters["nodes"] = nodes;
  state.counters["components"] = comps;
  std::filesystem::remove_all(assets);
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
  // One iteration is a raise to all 16 handlers, so divide by 16 for the cost per handler.
  for (auto _ : state) ev.raise(1);
  benchmark::DoNotOptimize(hs[0].n);
}
BENCHMARK(BM_HubRaise16);

void BM_StoreRead(benchmark::State& state) {
  auto dir = scratch("zv-bench-prefs-r");
  zv::Log log;
  zv::Preferences p(dir, log);
  for (int i = 0; i < 50; ++i) p.setString("key" + std::to_string(i), "value");
  // Built outside the loop to keep the string's construction out of the read time.
  const std::string key = "key25";
  for (auto _ : state) benchmark::DoNotOptimize(p.getString(key));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreRead);

void BM_StoreWriteDurable(benchmark::State& state) {
  auto dir = scratch("zv-bench-prefs-w");
  zv::Log log;
  zv::Preferences p(dir, log);
  int i = 0;
  // A new value each pass, so no write repeats the stored one.
  for (auto _ : state) p.setInt("coin", ++i);
  std::filesystem::remove_all(dir);
}
// Waiting for the disk uses little CPU time, so the wall clock is what shows the cost.
BENCHMARK(BM_StoreWriteDurable)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
