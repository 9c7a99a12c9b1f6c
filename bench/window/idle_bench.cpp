// zenvora-idle-bench: what the window process costs while a person looks at
// a screen, as CPU time per second of wall time (1.0 is one whole core).
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" zenvora-idle-bench [--seconds N]
//       [--renderer auto|gpu|software] [--size WxH] [--zenvora PATH] [--only NAME]
//
// (--renderer "" passes none, for a zenvora older than the choice.)
// Each case starts the real program (zenvora, with its embedded servers and
// a fresh data folder) on a script that brings it to a screen and then lets
// it run; once the screen is there and has settled for two seconds, the
// process's CPU time (every thread: drawing, servers, sound) is read from
// /proc/PID/stat at the start and end of --seconds (default 20) of wall time.
//
//   lobby      a new player signed up and resting in the main lobby
//   match      a practice match of Ludo played by autoplay
//   waiting    a practice match waiting for the player's roll
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Case {
  const char* name;
  const char* script;  // up to the screen; its last command prints `ready`
  const char* ready;   // what that last line holds once the screen is there
};

const Case kCases[] = {
    {"lobby",
     "start\n"
     "advance 2\n"
     "click CreateAccount\n"
     "advance 0.6\n"
     "type playerName Asha\n"
     "type mobileNo 9876543210\n"
     "type playerPassword secret123\n"
     "type playerConfPassword secret123\n"
     "click SignUp\n"
     "advance 4\n"
     "scene\n",
     "\"MainLobby\""},
    {"match",
     "prefs seti GAME_TYPE 3\n"
     "prefs set DISPLAY_NAME Asha\n"
     "open GameScene\n"
     "advance 0.5\n"
     "click GREEN\n"
     "autoplay on\n"
     "advance 1\n"
     "scene\n",
     "\"GameScene\""},
    {"waiting",
     "prefs seti GAME_TYPE 3\n"
     "prefs set DISPLAY_NAME Asha\n"
     "open GameScene\n"
     "advance 0.5\n"
     "click GREEN\n"
     "advance 1\n"
     "scene\n",
     "\"GameScene\""},
};

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name is in parentheses and may hold spaces: count after it.
  const auto close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) {
      stime = std::stod(field);
      break;
    }
  }
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// CPU seconds of each thread name over the window (for seeing who costs).
std::map<std::string, double> threadCpu(pid_t pid) {
  std::map<std::string, double> out;
  std::error_code ec;
  for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream comm(t.path() / "comm");
    std::string name;
    std::getline(comm, name);
    // Numbered workers of one pool count together.
    while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) ||
                             name.back() == '-' || name.back() == ':'))
      name.pop_back();
    std::ifstream stat(t.path() / "stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; rest >> field; ++i) {
      if (i == 14 || i == 15) ticks += std::stod(field);
      if (i == 15) break;
    }
    out[name.empty() ? "?" : name] += ticks / double(sysconf(_SC_CLK_TCK));
  }
  return out;
}

struct Result {
  bool ok = false;
  double cpuPerSecond = 0;
  double residentMiB = 0;
  std::string renderer;
  std::string top;  // the costliest threads
};

Result measure(const Case& c, const std::string& zenvora, const std::string& renderer,
               const std::string& size, double seconds) {
  Result r;
  const fs::path dir =
      fs::temp_directory_path() / ("zenvora-idle-bench-" + std::to_string(getpid()) + "-" + c.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream script(dir / "script.txt");
    script << c.script << "window\nadvance 86400\n";
  }
  int out[2];
  if (pipe(out) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  const std::string errFile = (dir / "err.txt").string();
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> args = {
      zenvora,  "--data", (dir / "data").string(), "--script", (dir / "script.txt").string(),
      "--seed", "7"};
  if (!renderer.empty()) args.insert(args.end(), {"--renderer", renderer});
  if (!size.empty()) args.insert(args.end(), {"--size", size});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, zenvora.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", zenvora.c_str(), std::strerror(rc));
    close(out[0]);
    return r;
  }
  // Lines until the screen is there and the window says which renderer it has.
  FILE* lines = fdopen(out[0], "r");
  char buf[4096];
  bool there = false;
  while (std::fgets(buf, sizeof buf, lines)) {
    const std::string line = buf;
    if (line.find("\"error\"") != std::string::npos)
      std::fprintf(stderr, "%s: %s", c.name, line.c_str());
    if (line.find(c.ready) != std::string::npos) there = true;
    if (auto at = line.find("\"renderer\":\""); at != std::string::npos) {
      r.renderer = line.substr(at + 12, line.find('"', at + 12) - at - 12);
      break;
    }
  }
  if (there) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto threads0 = threadCpu(pid);
    const double cpu0 = cpuSeconds(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = cpuSeconds(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const auto threads1 = threadCpu(pid);
    r.residentMiB = double(residentKiB(pid)) / 1024;
    r.cpuPerSecond = (cpu1 - cpu0) / wall;
    r.ok = cpu0 >= 0 && cpu1 >= 0;
    std::vector<std::pair<double, std::string>> cost;
    for (const auto& [name, s] : threads1) {
      auto before = threads0.find(name);
      cost.push_back({(s - (before == threads0.end() ? 0 : before->second)) / wall, name});
    }
    std::sort(cost.rbegin(), cost.rend());
    for (std::size_t i = 0; i < cost.size() && i < 3 && cost[i].first > 0; ++i) {
      char part[96];
      std::snprintf(part, sizeof part, "%s%s %.3f", r.top.empty() ? "" : ", ",
                    cost[i].second.c_str(), cost[i].first);
      r.top += part;
    }
  } else {
    std::fprintf(stderr, "%s: the screen never came (see %s)\n", c.name, errFile.c_str());
  }
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  fclose(lines);
  if (r.ok) fs::remove_all(dir);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20;
  std::string renderer = "auto", size, only;
  std::string zenvora = ZENVORA_PROGRAM;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--seconds") {
      seconds = std::atof(value().c_str());
    } else if (a == "--renderer") {
      renderer = value();
    } else if (a == "--size") {
      size = value();
    } else if (a == "--zenvora") {
      zenvora = value();
    } else if (a == "--only") {
      only = value();
    } else {
      std::fprintf(stderr,
                   "usage: zenvora-idle-bench [--seconds N] [--renderer auto|gpu|software] "
                   "[--size WxH] [--zenvora PATH] [--only lobby|match|waiting]\n");
      return 2;
    }
  }
  if (!(seconds > 0)) seconds = 20;
  std::printf("case     renderer  cpu_per_second  rss_MiB  costliest threads (cpu per second)\n");
  bool failed = false;
  for (const Case& c : kCases) {
    if (!only.empty() && only != c.name) continue;
    const Result r = measure(c, zenvora, renderer, size, seconds);
    if (!r.ok) {
      failed = true;
      continue;
    }
    std::printf("%-8s %-9s %14.4f  %7.1f  %s\n", c.name, r.renderer.c_str(), r.cpuPerSecond,
                r.residentMiB, r.top.c_str());
    std::fflush(stdout);
  }
  return failed ? 1 : 0;
}
