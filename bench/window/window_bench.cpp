// zenvora-window-bench: what the window costs, with the software renderer.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" zenvora-window-bench [--matches N]
//       [--size WxH] [--starts N]
//
// 1. Start: the time from starting a process to its first drawn frame, the way
//    zenvora starts (local servers, HTTP client, window, "Splash"), as the
//    median of --starts runs of this program in a child mode.
//    Also the child's peak resident memory by then.
// 2. Matches: --matches practice matches in a row, played by autoplay from the
//    colour click to the winner panel. Each frame covers 1/60 s of game time
//    and frames run back to back, so a match takes as long as drawing it does.
//    Reports the CPU time of opening the match (its first two frames, which
//    draw its pictures), the main thread's CPU time per frame (median, p99,
//    max) for each match, the resident memory after each, and the peak.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ludo/match/autoplay.h"
#include "platform/net/curl_http_client.h"
#include "platform/sdl/window_host.h"
#include "platform/temp_folder.h"
#include "tools/local_servers.h"
#include "tools/registration.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::stol(line.substr(n + 1));
  return -1;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
  return v[i];
}

// A data folder of the run's own, gone when it ends however it ends.
zv::TempFolder scratch(const char* name) {
  return zv::TempFolder(std::string("zenvora-window-bench-") + name);
}

zv::sdl::WindowHostOptions options(int w, int h, const std::filesystem::path& data) {
  zv::sdl::WindowHostOptions o;
  o.assetsDir = ZENVORA_ASSETS_DIR;
  o.dataDir = data;
  o.window.renderer = zv::sdl::RendererChoice::Software;
  o.window.width = w;
  o.window.height = h;
  return o;
}

// Child mode: start as zenvora does, draw one frame, say so.
int firstFrame(int w, int h) {
  const auto tmp = scratch("start");
  const auto& data = tmp.path();
  {
    const auto sdl = zv::sdl::SdlLibraries::share();  // before the servers' threads, as zenvora
    zv::server::LocalServers servers(data / "server");
    zv::MainLoopQueue queue;
    zv::net::CurlHttpClient http(queue);
    zv::Registry registry;
    zv::registerAll(registry);
    auto o = options(w, h, data);
    o.http = &http;
    o.mainQueue = &queue;
    zv::sdl::WindowHost host(o, registry);
    (void)host.engine().openScene("Splash");
    host.setPaced(false);
    host.frame();
    // The first line says the frame is drawn; the peak memory so far follows.
    std::printf("drawn %ld\n", statusKiB("VmHWM:"));
    std::fflush(stdout);
  }
  return 0;
}

struct Start {
  double seconds = -1;  // from spawning the child to its first drawn frame
  double peakMiB = -1;  // the child's peak resident memory by then
};

Start timeStart(const char* self, int w, int h) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  std::string a0 = self, a1 = "--first-frame", a2 = "--size", a3 = size;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self, &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  Start out;
  if (rc == 0) {
    char buf[64] = {};
    if (read(fds[0], buf, sizeof buf - 1) > 0 && std::strncmp(buf, "drawn", 5) == 0) {
      out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      out.peakMiB = std::atof(buf + 5) / 1024;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  return out;
}

int matches(int count, int w, int h) {
  const auto tmp = scratch("match");
  const auto& data = tmp.path();
  zv::Registry registry;
  zv::registerAll(registry);
  zv::sdl::WindowHost host(options(w, h, data), registry);
  host.setPaced(false);
  host.setFixedStep(1.0 / 60);
  zv::Engine& e = host.engine();
  e.prefs().setInt("GAME_TYPE", 3);
  e.prefs().setString("DISPLAY_NAME", "Asha");
  std::printf("window %dx%d, renderer %s\n", w, h, host.window().rendererName().c_str());
  std::printf(
      "match  frames  open_ms  cpu_median_ms  cpu_p99_ms  cpu_max_ms  wall_median_ms  wall_p99_ms"
      "  rss_after_MiB  pictures_MiB  textures_MiB\n");
  std::vector<double> allCpu;
  for (int m = 1; m <= count; ++m) {
    if (e.openScene("GameScene")) return 1;
    host.clearFrames();
    host.recordFrames(true);
    host.frame();  // the first frame of the scene draws its pictures
    zv::Node* colour = e.scene()->find("GREEN");
    if (!colour || e.click(*colour)) return 1;
    host.frame();  // and the board of the colour picked
    host.recordFrames(false);
    double opening = 0;
    for (const auto& r : host.frames()) opening += r.cpuMs;
    zv::ludo::LudoAutoplay::on = true;
    zv::Node* winner = e.scene()->find("Canvas/GameManager/WinnerPanel");
    zv::Node* loss = e.scene()->find("Canvas/GameManager/LossPanel");
    host.clearFrames();
    host.recordFrames(true);
    for (int f = 0; f < 60 * 3600 && !host.quitRequested(); ++f) {
      host.frame();
      if ((winner && winner->activeInHierarchy()) || (loss && loss->activeInHierarchy())) break;
    }
    host.recordFrames(false);
    zv::ludo::LudoAutoplay::on = false;
    std::vector<double> cpu, wall;
    for (const auto& r : host.frames()) cpu.push_back(r.cpuMs), wall.push_back(r.wallMs);
    allCpu.insert(allCpu.end(), cpu.begin(), cpu.end());
    std::printf(
        "%5d  %6zu  %7.1f  %13.2f  %10.2f  %10.2f  %14.2f  %11.2f  %13.1f  %12.1f  %12.1f\n", m,
        cpu.size(), opening, percentile(cpu, 0.5), percentile(cpu, 0.99), percentile(cpu, 1.0),
        percentile(wall, 0.5), percentile(wall, 0.99), double(statusKiB("VmRSS:")) / 1024,
        double(host.pictureBytes()) / (1 << 20), double(host.textureBytes()) / (1 << 20));
    std::fflush(stdout);
  }
  std::printf("all matches: cpu median %.2f ms, p99 %.2f ms; peak resident %.1f MiB\n",
              percentile(allCpu, 0.5), percentile(allCpu, 0.99),
              double(statusKiB("VmHWM:")) / 1024);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 3, starts = 5, w = 540, h = 960;
  bool child = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--first-frame") {
      child = true;
    } else if (a == "--matches" && i + 1 < argc) {
      count = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--starts" && i + 1 < argc) {
      starts = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2) return 2;
    } else {
      std::fprintf(stderr, "usage: zenvora-window-bench [--matches N] [--starts N] [--size WxH]\n");
      return 2;
    }
  }
  try {
    if (child) return firstFrame(w, h);
    if (starts > 0) {
      std::vector<double> t, mem;
      for (int i = 0; i < starts; ++i) {
        const Start s = timeStart("/proc/self/exe", w, h);
        t.push_back(s.seconds);
        mem.push_back(s.peakMiB);
      }
      std::printf(
          "start to first drawn frame: median %.3f s (of %d, min %.3f, max %.3f); "
          "peak resident by then %.1f MiB\n",
          percentile(t, 0.5), starts, *std::min_element(t.begin(), t.end()),
          *std::max_element(t.begin(), t.end()), percentile(mem, 0.5));
    }
    return matches(count, w, h);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zenvora-window-bench: %s\n", e.what());
    return 1;
  }
}
