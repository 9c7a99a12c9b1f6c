// zenvora: the game in a window, on the embedded local servers unless told
// otherwise. With --script it runs driver commands in the window in real time.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/settings_file.h"
#include "cli/options.h"
#include "platform/headless/command_runner.h"
#include "platform/net/curl_http_client.h"
#include "platform/net/room_client.h"
#include "platform/sdl/window_commands.h"
#include "platform/sdl/window_host.h"
#include "tools/local_servers.h"
#include "tools/registration.h"
#include "wire/ludo/ludo_tags.h"
#include "wire/teenpatti/teenpatti_tags.h"

static_assert(zv::app::kMaxTableBots == zv::server::LocalServers::kMaxTableBots,
              "the settings file and the local servers must agree on the most table bots");

namespace {

// The text repeats values that live in code, such as the exit statuses of main(), the renderer
// names and the default of 3 table bots, so a change to one of those needs the same change here.
const char* kUsage =
    "usage: zenvora [--data DIR] [--backend URL] [--script FILE [--keep-open]] [--size WxH]\n"
    "               [--renderer auto|gpu|software] [--software] [--seed N] [--strict]\n"
    "               [--assets DIR] [--log]"
    "               [--scripted-room]\n"
    "\n"
    "Opens Zenvora in a portrait window. The addresses, ports and keys come from\n"
    "settings.toml in the data folder (written with every default when missing);\n"
    "when it names no backend and --backend is not given, the reference servers\n"
    "start inside the program on free loopback ports, so a new player can sign up\n"
    "and play at once; their bots (table_bots in settings.toml, 3 unless told;\n"
    "ZENVORA_TABLE_BOTS=N overrides it) take the free seats of a public Ludo table\n"
    "where you have waited a few seconds. Their log is server.log in the data\n"
    "folder; the terminal shows only their warnings and errors.\n"
    "\n"
    "  --data DIR     folder of the preferences store, settings.toml and the local\n"
    "                 servers' database (default: $XDG_DATA_HOME/zenvora or\n"
    "                 ~/.local/share/zenvora)\n"
    "  --backend URL  use running account and Ludo backends at URL (http://host:port)\n"
    "  --script FILE  run driver commands from FILE in the window, in real time: advance\n"
    "                 runs the window for that long; screenshot FILE writes a PNG of the\n"
    "                 screen. Prints one JSON line a command; exits at the end with\n"
    "                 status 1 if any command failed. The commands are the driver's\n"
    "                 (zenvora-driver --help) and the window's own: screenshot FILE,\n"
    "                 fast SECONDS (game time as fast as frames draw), window,\n"
    "                 resize W H, overlay [copy|close]\n"
    "  --keep-open    after the script, keep playing in the window\n"
    "  --scripted-room  no room servers: the script's room commands answer the\n"
    "                 tables' room calls and deliver their messages (for showing a\n"
    "                 table in a chosen state)\n"
    "  --size WxH     window size in screen points (default: fits the display)\n"
    "  --renderer R   how to draw: auto (the GPU renderer when a GPU is behind it, else\n"
    "                 SDL's software renderer), gpu or software; overrides the\n"
    "                 settings file's renderer (default: auto)\n"
    "  --software     the same as --renderer software\n"
    "  --seed N       seed of the random generator (default: from the clock)\n"
    "  --strict       stop the script at the first failed command\n"
    "  --assets DIR   layout folder (default: the source tree's assets)\n"
    "  --log          echo the diagnostic log (info and above) to standard error\n"
    "  --help         this text\n"
    "\n"
    "In the window: click or touch to play, Escape is the back key, type into a text\n"
    "field after clicking it. Tab and Shift-Tab move between the fields of a panel;\n"
    "Enter moves to the next field, and in the last one presses the panel's button.\n"
    "\n"
    "Exit status: 0 when the window was closed (or the script succeeded), 1 when no\n"
    "window could be opened, the display went away or a script command failed,\n"
    "2 for bad options, an unreadable script or settings file, or local servers\n"
    "that would not start.\n";

// ZENVORA_ASSETS comes before the folder compiled in as ZENVORA_ASSETS_DIR. parse() stores the
// result before it reads the flags, so --assets replaces either.
std::string defaultAssets() {
  if (const char* env = std::getenv("ZENVORA_ASSETS")) return env;
  return ZENVORA_ASSETS_DIR;
}

// An empty variable counts as unset, otherwise XDG_DATA_HOME="" would give the relative path
// "zenvora". With XDG_DATA_HOME=/srv/d the result is /srv/d/zenvora; with only HOME=/home/u it is
// /home/u/.local/share/zenvora; with neither it is a folder under the current directory.
std::filesystem::path defaultData() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::filesystem::path(x) / "zenvora";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".local" / "share" / "zenvora";
  return "zenvora-data";
}

// What the command line asked for. parse() fills it, and main() then completes it: host also
// receives the pointers to the network clients and the main queue before the window is made from
// it.
struct Args {
  zv::sdl::WindowHostOptions host;
  std::string script;
  // Empty means --backend was not given. main() also stores the embedded servers' address here, so
  // that one piece of code sets the URLs in both cases.
  std::string backend;
  bool keepOpen = false;
  bool strict = false;
  bool log = false;
  // Kept apart from the seed's value, so that --seed 0 is a real choice and is not replaced by the
  // clock.
  bool seeded = false;
  bool scriptedRoom = false;
  std::string renderer;  // from the command line; empty keeps the settings file's
};

// Exits with status 2 and a message on a bad option.
Args parse(int argc, char** argv) {
  Args a;
  // The defaults go in before the flags are read, so a flag simply overwrites them.
  a.host.assetsDir = defaultAssets();
  a.host.dataDir = defaultData();
  // Does not return: std::exit ends the program, so the code after a call to it may rely on the
  // check having passed.
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "zenvora: %s (try --help)\n", why.c_str());
    std::exit(2);
  };
  // Makes a handler that stores an option's value in out and accepts any text. The handler keeps a
  // reference to a field of a, so it may run only while a is alive, as it is during flags.parse()
  // below.
  auto text = [](auto& out) {
    return [&out](const std::string& v) {
      out = v;
      return true;
    };
  };
  zv::cli::Options flags;
  flags.option({"--data"}, text(a.host.dataDir))
      .option(
          {"--backend"},
          [&](const std::string& v) {
            a.backend = v;
            if (a.backend.rfind("http://", 0) != 0 && a.backend.rfind("https://", 0) != 0)
              return false;
            while (!a.backend.empty() && a.backend.back() == '/') a.backend.pop_back();
            return true;
          },
          "--backend takes an http:// or https:// address")
      .option({"--script"}, text(a.script))
      .flag({"--keep-open"}, [&] { a.keepOpen = true; })
      .option(
          {"--size"},
          [&](const std::string& v) {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            // Exactly three conversions must succeed. "360x640" gives 3; "360x" gives 2 and is
            // refused; "360x640p" fills rest as well, gives 4 and is refused too.
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 ||
                (x != 'x' && x != 'X') || w < 180 || h < 320 || w > 8192 || h > 8192)
              return false;
            a.host.window.width = w;
            a.host.window.height = h;
            return true;
          },
          "--size takes WxH, from 180x320 to 8192x8192")
      .flag({"--software"}, [&] { a.renderer = "software"; })
      .option(
          {"--renderer"},
          [&](const std::string& v) {
            // Only the spelling is checked here, and the parsed choice is thrown away. The text is
            // kept because main() must first read the settings file to know what an empty value
            // falls back to.
            a.renderer = v;
            zv::sdl::RendererChoice unused;
            return zv::sdl::parseRendererChoice(a.renderer, unused);
          },
          "--renderer takes auto, gpu or software")
      .option(
          {"--seed"},
          [&](const std::string& v) {
            // strtoull stops at the first character it cannot use, so "12a" leaves end at the "a"
            // and is refused. Empty text needs its own test, because end then points at the
            // terminator and looks like a full read.
            char* end = nullptr;
            a.host.seed = std::strtoull(v.c_str(), &end, 10);
            a.seeded = true;
            return !v.empty() && !*end;
          },
          "--seed needs a whole number")
      .flag({"--strict"}, [&] { a.strict = true; })
      .option({"--assets"}, text(a.host.assetsDir))
      .flag({"--scripted-room"}, [&] { a.scriptedRoom = true; })
      .flag({"--log"}, [&] { a.log = true; })
      .stop({"--help", "-h"});
  using Kind = zv::cli::Options::Outcome::Kind;
  // The outcome covers the whole command line: anything but Done ends the program here, either
  // with the help text and status 0 or through fail() with status 2.
  switch (auto read = flags.parse(zv::cli::Options::words(argc, argv)); read.kind) {
    case Kind::Done:
      break;
    case Kind::Stopped:
      std::cout << kUsage;
      std::exit(0);
    case Kind::NoValue:
      fail(read.flag + " needs a value");
      break;
    case Kind::Unknown:
      fail("unknown option " + read.flag);
      break;
    case Kind::BadValue:
      fail(read.message);
      break;
  }
  // These pairs are checked after all flags are read, so --keep-open may stand before or after
  // --script.
  if (a.keepOpen && a.script.empty()) fail("--keep-open goes with --script");
  if (a.scriptedRoom && a.script.empty()) fail("--scripted-room goes with --script");
  // The clock counts whole seconds, so two starts within the same second get the same seed.
  if (!a.seeded) a.host.seed = std::uint64_t(std::time(nullptr));
  return a;
}

}  // namespace

// Leak checking (sanitizer builds): SDL opens D-Bus for the screen saver and
// input methods and, in this SDL version, never closes it.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer looks this function up by its C name, so it must stay outside the unnamed
  // namespace and keep its linkage. Each line of the returned text is one suppression, matched
  // against the module and function names in a leak's stack.
  return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  Args args = parse(argc, argv);

  // The script is opened before anything else happens, so a wrong file name ends with status 2
  // before a folder is made or a server started.
  std::ifstream script;
  if (!args.script.empty()) {
    script.open(args.script);
    if (!script) {
      std::fprintf(stderr, "zenvora: cannot read %s\n", args.script.c_str());
      return 2;
    }
  }
  // The error_code overload reports a failure in ec instead of throwing. Missing parent folders
  // are made too, and a folder that is already there is no error.
  std::error_code ec;
  std::filesystem::create_directories(args.host.dataDir, ec);

  // The settings file: every address, port and key, over the defaults.
  zv::app::ClientSettings settings;
  const auto settingsFile = args.host.dataDir / zv::app::kSettingsFileName;
  // A template that cannot be written is only reported, and the start goes on; a settings file
  // that cannot be read ends the program, since the addresses come from it.
  if (auto err = zv::app::writeSettingsTemplate(settingsFile))
    std::fprintf(stderr, "zenvora: %s\n", err.message().c_str());
  if (auto err = zv::app::readSettingsFile(settingsFile, settings)) {
    std::fprintf(stderr, "zenvora: %s\n", err.message().c_str());
    return 2;
  }
  // Applied after the file is read, so that the variable wins over the table_bots value in
  // settings.toml.
  if (auto err =
          zv::app::applyTableBotsVariable(std::getenv(zv::app::kTableBotsVariable), settings)) {
    std::fprintf(stderr, "zenvora: %s\n", err.message().c_str());
    return 2;
  }

  // The command line wins over the file. Its text has already passed this same parser in parse().
  zv::sdl::parseRendererChoice(args.renderer.empty() ? settings.renderer : args.renderer,
                               args.host.window.renderer);

  // The window's libraries start before any thread of the program's (the
  // servers', the network clients'): their start may fork (window.h).
  auto noDisplay = [](const zv::sdl::WindowError& e) {
    std::fprintf(stderr,
                 "zenvora: %s\n"
                 "zenvora: a display is needed; without one, run it under Xvfb:\n"
                 "  xvfb-run -a zenvora ...   or try the headless driver: zenvora-driver --local\n",
                 e.what());
    return 1;
  };
  // Declared before the servers, the clients and the window host, so this reference to the
  // libraries is released only after all of them are destroyed.
  std::shared_ptr<zv::sdl::SdlLibraries> sdl;
  try {
    sdl = zv::sdl::SdlLibraries::share();
  } catch (const zv::sdl::WindowError& e) {
    return noDisplay(e);
  }

  // The backends: --backend, else the ones the settings name, else the
  // reference servers (backends and room servers) in this process.
  std::unique_ptr<zv::server::LocalServers> servers;
  const auto serverLog = args.host.dataDir / zv::server::LocalServers::kLogFileName;
  // Embedded servers start only when neither the command line nor the settings file names a
  // backend. With --backend given, the settings' own backends are passed over as well.
  if (args.backend.empty() && !settings.backendsConfigured) {
    std::fprintf(stderr, "zenvora: starting on its own servers (%d table bots)\n",
                 settings.tableBots);
    try {
      servers = std::make_unique<zv::server::LocalServers>(
          args.host.dataDir / "server",
          zv::server::LocalServers::embedded(settings.tableBots, serverLog));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zenvora: cannot start the local servers: %s\n", e.what());
      return 2;
    }
    // From here on the embedded servers look like a --backend address, and the URLs below are
    // built the same way for both.
    args.backend = servers->baseUrl();
  } else {
    std::fprintf(stderr, "zenvora: starting on the backends at %s\n",
                 (args.backend.empty() ? settings.settings.accountUrl : args.backend).c_str());
  }
  std::fprintf(stderr, "zenvora: data folder %s\n",
               std::filesystem::absolute(args.host.dataDir, ec).string().c_str());
  if (servers)
    std::fprintf(stderr, "zenvora: server log %s\n",
                 std::filesystem::absolute(serverLog, ec).string().c_str());
  // Skipped when the backends come from the settings file, whose full URLs then stay as they were
  // read.
  if (!args.backend.empty()) {
    settings.settings.accountUrl = args.backend + "/app/index.php";
    settings.settings.ludoUrl = args.backend + "/app/ludo/index.php";
  }
  // The embedded servers choose their ports at the start, so the room addresses from the settings
  // are replaced on each run. With --backend only the two HTTP URLs change, and the room hosts and
  // ports stay those of the settings.
  if (servers) {
    auto& games = settings.settings.games;
    games[zv::wire::ludo::kGame].roomHost = games[zv::wire::teenpatti::kGame].roomHost =
        "127.0.0.1";
    games[zv::wire::ludo::kGame].roomPort = servers->ludoRoomPort();
    games[zv::wire::teenpatti::kGame].roomPort = servers->teenPattiRoomPort();
  }
  zv::MainLoopQueue mainQueue;  // outlives the clients that post to it
  zv::net::CurlHttpOptions httpOptions;
  httpOptions.caFile = settings.caFile;
  zv::net::CurlHttpClient http(mainQueue, httpOptions);
  // TLS rooms when the settings ask for them; the client's own servers are plain.
  zv::net::RoomClientOptions roomOptions;
  roomOptions.tls = settings.roomTls && !servers;
  roomOptions.caFile = settings.caFile;
  zv::net::RoomClient room(mainQueue, roomOptions);
  // The host receives plain pointers and owns none of these. The queue and both clients are
  // declared before the host, so they are destroyed after it.
  args.host.http = &http;
  // With --scripted-room the client object still exists but is not handed to the host, which
  // leaves room calls to the script's commands.
  if (!args.scriptedRoom) args.host.room = &room;
  args.host.mainQueue = &mainQueue;

  // Echoing is on in every run; --log only lowers the level from Warn to Info. ZENVORA_LOG does
  // the same when it is set at all, whatever its value.
  args.host.echoLog = true;
  args.host.echoLevel =
      args.log || std::getenv("ZENVORA_LOG") ? zv::LogLevel::Info : zv::LogLevel::Warn;

  // Filled before the window host is built from it, and declared first so that it also outlives
  // the host.
  zv::Registry registry;
  zv::registerAll(registry);
  std::unique_ptr<zv::sdl::WindowHost> host;
  try {
    host = std::make_unique<zv::sdl::WindowHost>(args.host, registry);
  } catch (const zv::sdl::WindowError& e) {
    return noDisplay(e);
  }
  zv::Engine& engine = host->engine();
  // The final addresses must be in the engine before a scene opens or a script command runs,
  // because either may start using the network.
  engine.settings() = settings.settings;
  room.setFailureLog([&log = host->log()](const std::string& why) { log.warn("RoomClient", why); });

  // Without a script the Splash scene is opened here. With one, no scene is opened by main(), and
  // the commands decide what happens.
  if (args.script.empty()) {
    (void)engine.openScene("Splash");
    host->run();
    return host->displayLost() ? 1 : 0;
  }

  zv::CommandRunner runner(*host);
  // Both sets of commands must be added before the first line runs, or a script line that names
  // one of them would not find it.
  zv::addSubsystemCommands(runner, *host);
  zv::sdl::addWindowCommands(runner, *host);
  std::string line;
  int number = 0;
  // A closed window ends the script early. The lines left over are not run and do not count as
  // failures.
  while (std::getline(script, line) && !host->quitRequested()) {
    // The number rises for every line read, also for one that prints nothing, so it matches the
    // line's place in the script file.
    const std::string out = runner.run(line, ++number);
    // Flushed after each result, so a program reading through a pipe sees it as soon as the
    // command is done.
    if (!out.empty()) std::cout << out << "\n" << std::flush;
    if (args.strict && runner.failed()) break;
  }
  // This is reached after a --strict stop too, so the window stays open for a look at the failed
  // state. The exit status below still reports the failure.
  if (args.keepOpen && !host->quitRequested()) host->run();
  return runner.failed() || host->displayLost() ? 1 : 0;
}
