// Ludo match costs: a whole practice match played by autoplay in virtual
// time, and one stack layout pass over sixteen tokens.
#include <benchmark/benchmark.h>

#include "app/app_registry.h"
#include "ludo/lobby/ludo_room_registry.h"
#include "ludo/match/autoplay.h"
#include "ludo/match/board.h"
#include "ludo/match/ludo_manager.h"
#include "ludo/match/ludo_registry.h"
#include "platform/headless/headless_host.h"

namespace {

struct Match {
  zv::Registry registry;
  std::unique_ptr<zv::HeadlessHost> host;
  explicit Match(std::uint64_t seed) {
    zv::app::registerApp(registry);
    zv::ludo::registerLudoMatch(registry);
    zv::ludo::registerLudoRoom(registry);
    zv::HostOptions o;
    o.assetsDir = ZENVORA_ASSETS_DIR;
    o.seed = seed;
    host = std::make_unique<zv::HeadlessHost>(o, registry);
    host->prefs().setInt("GAME_TYPE", 3);
    host->prefs().setString("DISPLAY_NAME", "Asha");
    if (host->engine().openScene("GameScene")) throw std::runtime_error("no GameScene");
    host->frames(1);
  }
  zv::Scene& scene() { return *host->engine().scene(); }
  zv::ludo::LudoManager& manager() {
    return *scene().find("@LudoManager")->getComponent<zv::ludo::LudoManager>();
  }
};

// Wall time of one practice match from the colour click to the winner panel;
// x_realtime is virtual seconds played per wall second.
void BM_PracticeMatch(benchmark::State& state) {
  std::uint64_t seed = 1;
  double virtualSeconds = 0;
  zv::ludo::LudoAutoplay::on = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<Match>(seed++);
    state.ResumeTiming();
    if (m->host->engine().click(*m->scene().find("RED"))) throw std::runtime_error("RED");
    const double t0 = m->host->now();
    zv::Node* winner = m->manager().winnerPanel;
    while (!winner->activeInHierarchy() && m->host->now() - t0 < 7200) m->host->frames(60);
    virtualSeconds += m->host->now() - t0;
    // Tearing the match down is not part of playing it.
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  zv::ludo::LudoAutoplay::on = false;
  state.counters["virtual_s_per_match"] =
      benchmark::Counter(virtualSeconds / double(state.iterations()));
  state.counters["x_realtime"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PracticeMatch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One RefreshCell stack layout with all sixteen tokens on the board, some sharing cells.
void BM_RefreshCell16(benchmark::State& state) {
  Match m(1);
  auto& mgr = m.manager();
  for (int s = 0; s < 4; ++s) {
    auto& seat = *mgr.playerList[s];
    seat.setPlayer("P" + std::to_string(s), std::to_string(s + 1), s > 0, "");
    for (auto* g : seat.goti) {
      zv::ludo::SeatPath p;
      zv::ludo::seatPath(seat.playerTag, p);
      g->setPlayer(g->playerID, seat.playerTag, seat.currentColor);
      g->isLock = false;
      g->currentPosition = (g->index % 2) * 7 + s;  // pairs share cells
      g->CellNumber = zv::ludo::cellForPosition(p, g->currentPosition);
    }
  }
  for (auto _ : state) mgr.onRefreshCell();
}
BENCHMARK(BM_RefreshCell16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
