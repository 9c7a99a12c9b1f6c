// zenvora-driver: runs the real screens in the headless host from a script.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/headless/command_runner.h"
#include "platform/headless/headless_host.h"
#include "platform/json_wire.h"
#include "tools/registration.h"

namespace {

const char* kUsage =
    "usage: zenvora-driver [--data DIR] [--seed N] [--script FILE] [--realtime] [--strict]\n"
    "\n"
    "Runs Zenvora's screens without a window. Reads one command a line from FILE\n"
    "(else standard input); '#' starts a comment. Every command prints one JSON\n"
    "line: its result, {\"ok\":true}, or {\"error\":\"...\",\"line\":N}. The exit\n"
    "status is 1 if any command failed.\n"
    "\n"
    "  --data DIR     folder of the preferences store (default: in memory only)\n"
    "  --seed N       seed of the random generator (default 1)\n"
    "  --script FILE  read commands from FILE\n"
    "  --realtime     pace virtual time by the wall clock (for real servers)\n"
    "  --strict       stop at the first failed command\n"
    "  --assets DIR   layout folder (default: the source tree's assets)\n"
    "  --help         this text\n"
    "\n"
    "NODE is a name (first match, depth first), a path A/B/C from the scene root,\n"
    "or @Type (the first node carrying that component). TEXT and JSON arguments are\n"
    "the rest of the line.\n"
    "\n"
    "Commands:\n";

std::string defaultAssets() {
  if (const char* env = std::getenv("ZENVORA_ASSETS")) return env;
  return ZENVORA_ASSETS_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  zv::HostOptions opts;
  opts.assetsDir = defaultAssets();
  std::string script;
  bool strict = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* flag) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zenvora-driver: %s needs a value\n", flag);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data") {
      opts.dataDir = value("--data");
    } else if (a == "--seed") {
      const std::string v = value("--seed");
      char* end = nullptr;
      opts.seed = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end) {
        std::fprintf(stderr, "zenvora-driver: --seed needs a whole number\n");
        return 2;
      }
    } else if (a == "--script") {
      script = value("--script");
    } else if (a == "--assets") {
      opts.assetsDir = value("--assets");
    } else if (a == "--realtime") {
      opts.realtime = true;
    } else if (a == "--strict") {
      strict = true;
    } else if (a == "--help" || a == "-h") {
      zv::Registry reg;
      zv::registerAll(reg);
      zv::HeadlessHost host(opts, reg);
      zv::CommandRunner runner(host);
      zv::addSubsystemCommands(runner, host);
      std::cout << kUsage << runner.help();
      return 0;
    } else {
      std::fprintf(stderr, "zenvora-driver: unknown option %s (try --help)\n", a.c_str());
      return 2;
    }
  }

  std::ifstream file;
  if (!script.empty()) {
    file.open(script);
    if (!file) {
      std::fprintf(stderr, "zenvora-driver: cannot read %s\n", script.c_str());
      return 2;
    }
  }
  std::istream& in = script.empty() ? std::cin : file;

  zv::Registry registry;
  zv::registerAll(registry);
  zv::HeadlessHost host(opts, registry);
  zv::CommandRunner runner(host);
  zv::addSubsystemCommands(runner, host);
  if (std::getenv("ZENVORA_LOG")) host.log().setEcho(true, zv::LogLevel::Info);

  const bool prompt = script.empty() && isatty(STDIN_FILENO);
  std::string line;
  int number = 0;
  if (prompt) std::cout << "> " << std::flush;
  while (std::getline(in, line)) {
    ++number;
    const std::string out = runner.run(line, number);
    if (!out.empty()) std::cout << out << "\n" << std::flush;
    if (strict && runner.failed()) break;
    if (host.device().quitRequested()) break;
    if (prompt) std::cout << "> " << std::flush;
  }
  return runner.failed() ? 1 : 0;
}
