// zenvora-driver: runs the real screens in the headless host from a script.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "app/settings_file.h"
#include "cli/options.h"
#include "platform/headless/command_runner.h"
#include "platform/headless/headless_host.h"
#include "platform/json_wire.h"
#include "platform/net/curl_http_client.h"
#include "platform/net/room_client.h"
#include "tools/local_servers.h"
#include "tools/registration.h"
#include "wire/ludo/ludo_tags.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace {

// Ends in the heading for the commands because --help prints the runner's own list straight after
// it.
const char* kUsage =
    "usage: zenvora-driver [--data DIR] [--seed N] [--script FILE] [--realtime] [--strict]\n"
    "\n"
    "Runs Zenvora's screens without a window. Reads one command a line from FILE\n"
    "(else standard input); '#' starts a comment. Every command prints one JSON\n"
    "line: its result, {\"ok\":true}, or {\"error\":\"...\",\"line\":N}. The exit\n"
    "status is 1 if any command failed.\n"
    "\n"
    "  --data DIR     folder of the preferences store and of settings.toml, the\n"
    "                 client's addresses, ports and keys (default: in memory only;\n"
    "                 a commented settings.toml is written there when missing)\n"
    "  --seed N       seed of the random generator (default 1)\n"
    "  --script FILE  read commands from FILE\n"
    "  --realtime     pace virtual time by the wall clock (for real servers)\n"
    "  --backend URL  use the real account and Ludo backends at URL (http://host:port)\n"
    "  --local        start the reference backends in this process on free loopback\n"
    "                 ports, with their database in DATA/server, their log in\n"
    "                 DATA/server.log and table_bots of settings.toml (3 unless\n"
    "                 told; ZENVORA_TABLE_BOTS=N overrides it) bots for public tables\n"
    "                 Without either, the backends of settings.toml are used when it\n"
    "                 names any; else replies are scripted with `http`. Time stays\n"
    "                 virtual with real backends too: `await` waits for their replies.\n"
    "  --quick-bots   with --local: the table bots sit after 1 s and think 0.05 s\n"
    "                 before each move (default 5 s and 0.5 s), for quick walks\n"
    "  --ca-file FILE certificates (PEM) trusted for an https:// backend and TLS room\n"
    "                 servers besides the system's (settings.toml: ca_file)\n"
    "  --room [wss://|ws://]HOST:PORT  use the real room server at HOST:PORT for\n"
    "                 both games (implies --realtime): over TLS with wss://, plain\n"
    "                 with ws://, else as settings.toml's room_tls says; --local\n"
    "                 starts plain room servers too\n"
    "  --strict       stop at the first failed command\n"
    "  --assets DIR   layout folder (default: the source tree's assets)\n"
    "  --help         this text\n"
    "\n"
    "NODE is a name (first match, depth first), a path A/B/C from the scene root,\n"
    "or @Type (the first node carrying that component). TEXT and JSON arguments are\n"
    "the rest of the line.\n"
    "\n"
    "Commands:\n";

// `post account|ludo TAG [FIELD=VALUE ...]`: sends one backend request through
// the engine's HTTP client and prints the reply once it arrives, with any
// session token masked. Against a real backend it waits up to 30 seconds of
// wall time, running frames meanwhile; against the scripted one, 30 seconds of
// virtual time. The request belongs to the command: if no reply came, it is
// cancelled when the command returns.
void addPostCommand(zv::CommandRunner& runner, zv::HeadlessHost& host) {
  // The same group name as in addAwaitCommand(), so that both commands are listed under one
  // heading.
  runner.group("real backends");
  runner.add("post", "post account|ludo TAG [FIELD=VALUE ...]  one backend request and its reply",
             [&host](const zv::CommandRunner::Call& c) -> std::optional<nlohmann::ordered_json> {
               // Needs the backend and the tag at least; the first word alone decides which
               // address is used.
               if (c.words.size() < 2 || (c.words[0] != "account" && c.words[0] != "ludo"))
                 throw zv::CommandError("usage: post account|ludo TAG [FIELD=VALUE ...]");
               // The address is looked up when the command runs, not when it is registered, so the
               // settings in force at that moment count.
               zv::Engine& e = host.engine();
               const std::string url =
                   c.words[0] == "account" ? e.settings().accountUrl : e.settings().ludoUrl;
               zv::FormFields f{{"TAG", c.words[1]}};
               for (std::size_t i = 2; i < c.words.size(); ++i) {
                 // Splits at the first equals sign, so NAME=a=b sends NAME with the value a=b, and
                 // NAME= sends an empty value.
                 const auto eq = c.words[i].find('=');
                 if (eq == std::string::npos) throw zv::CommandError("fields are FIELD=VALUE");
                 f.push_back({c.words[i].substr(0, eq), c.words[i].substr(eq + 1)});
               }
               // The callback writes to done and resp by reference. Both are declared before the
               // request handle, so on every way out, exceptions included, the handle goes first
               // and cancels the request while they still exist.
               bool done = false;
               zv::HttpResponse resp;
               zv::AsyncHandle request = e.http().postForm(url, f, [&](const zv::HttpResponse& r) {
                 resp = r;
                 done = true;
               });
               if (host.realServices()) {
                 using Clock = std::chrono::steady_clock;
                 const auto deadline = Clock::now() + std::chrono::seconds(30);
                 // Frames must keep running during the wait, as the reply is handed over on the
                 // main loop and not from the network side.
                 while (!done && Clock::now() < deadline) {
                   host.frames(1);
                   // Yields for a moment so that the wait does not keep a processor core busy.
                   if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                 }
               } else {
                 // 30 * 60 is 1800 frames, which is 30 seconds of virtual time at 60 frames a
                 // second; the loop ends early once the reply is in.
                 for (int i = 0; i < 30 * 60 && !done; ++i) host.frames(1);
               }
               if (!done) throw zv::CommandError("no reply within 30 seconds");
               nlohmann::ordered_json out;
               out["status"] = resp.status;
               // A status of 0 means no HTTP answer came at all, so the error text is printed. An
               // answer such as 404 prints its status and body instead.
               if (!resp.ok && resp.status == 0) out["error"] = resp.error;
               // Parsing without exceptions: a body that is not JSON comes back as discarded and
               // is printed as plain text.
               auto body = nlohmann::ordered_json::parse(resp.body, nullptr, false);
               if (body.is_discarded()) {
                 out["body"] = resp.body;
               } else {
                 // The token is replaced before the body is copied to the output. Rows that are
                 // not objects or carry no token are left as they are.
                 if (body.contains("data") && body["data"].is_array())
                   for (auto& row : body["data"])
                     if (row.is_object() && row.contains("token")) row["token"] = "***";
                 out["body"] = body;
               }
               return out;
             });
}

// `await [SECONDS]`: runs frames until every backend request the screens made
// has been answered, including requests those replies lead to (a sign-up that
// logs in, a lobby that checks the balance). Against a real backend it waits
// by the wall clock; against the scripted one, in virtual time.
void addAwaitCommand(zv::CommandRunner& runner, zv::HeadlessHost& host) {
  runner.group("real backends");
  runner.add("await",
             "await [SECONDS]            run frames until every backend reply is in (30 s)",
             [&host](const zv::CommandRunner::Call& c) -> std::optional<nlohmann::ordered_json> {
               double limit = 30;
               if (!c.words.empty()) {
                 auto v = zv::parseDecimal(c.words[0]);
                 // 0 is allowed: it runs no frame and only reports whether a request is still
                 // pending.
                 if (!v || *v < 0 || *v > 3600)
                   throw zv::CommandError("SECONDS must be a number from 0 to 3600");
                 limit = *v;
               }
               // Done once two frames in a row end with nothing pending: a scene
               // opened by a reply starts, and sends its own requests, on the
               // frame after the one that opened it.
               zv::HttpClient& http = host.engine().http();
               using Clock = std::chrono::steady_clock;
               // Both limits are worked out, but the loop uses one: this deadline with real
               // services, the frame count below with scripted ones.
               const auto deadline =
                   Clock::now() + std::chrono::milliseconds(static_cast<long>(limit * 1000));
               // At 60 frames a second the default of 30 seconds gives 1800 frames and 0.5 gives
               // 30; a fraction of a frame is cut off.
               const int maxFrames = int(limit * 60);
               int quiet = 0;
               // With nothing pending from the start this still runs two frames, provided the
               // limit allows them.
               for (int frame = 0; quiet < 2; ++frame) {
                 if (host.realServices() ? Clock::now() >= deadline : frame >= maxFrames) break;
                 host.frames(1);
                 // One frame with a request pending sets the count back to 0, so two quiet frames
                 // must follow each other directly.
                 quiet = http.pending() > 0 ? 0 : quiet + 1;
                 // Sleeps only while a real backend is being waited for; virtual time runs on
                 // without a pause.
                 if (quiet == 0 && host.realServices())
                   std::this_thread::sleep_for(std::chrono::milliseconds(2));
               }
               // Decided by what is pending and not by how the loop ended: if the time ran out
               // after one quiet frame, the command still succeeds.
               if (http.pending() > 0)
                 throw zv::CommandError(std::to_string(http.pending()) +
                                        " backend request(s) still unanswered");
               return std::nullopt;
             });
}

// With a real room server, what the room client hands the screens is logged
// at debug level (`log debug` lists it): the results of the matchmaking steps
// and every chat with its sender.
class RoomTrace : public zv::RoomListener {
 public:
  // Keeps a reference, so the log has to outlive the listener; main() takes it from the host,
  // which is declared first.
  explicit RoomTrace(zv::Log& log) : log_(log) {}
  void onConnectDone(int result) override { note("connect", result, ""); }
  void onCreateRoomDone(int result, const std::string& roomId) override {
    note("createRoom", result, roomId);
  }
  void onJoinRoomDone(int result, const std::string& roomId) override {
    note("joinRoom", result, roomId);
  }
  void onJoinOrCreateDone(int result, const std::string& roomId, bool created) override {
    // The two labels tell a table made by this call from one that already existed, which the
    // result and room id alone do not show.
    note(created ? "joinOrCreate (made)" : "joinOrCreate", result, roomId);
  }
  void onSubscribeRoomDone(int result, const std::string& roomId) override {
    note("subscribeRoom", result, roomId);
  }
  void onChatReceived(const std::string& sender, const std::string& message) override {
    log_.debug("RoomTrace", "chat from " + sender + ": " + message);
  }

 private:
  // Writes one line for each step, such as "joinRoom 0 room 42"; the room part is left out when
  // there is no id.
  void note(const char* op, int result, const std::string& roomId) {
    log_.debug("RoomTrace", std::string(op) + " " + std::to_string(result) +
                                (roomId.empty() ? "" : " room " + roomId));
  }
  zv::Log& log_;
};

// The environment variable wins over the folder built into the program, and --assets wins over
// both, because main() reads the options after calling this.
std::string defaultAssets() {
  if (const char* env = std::getenv("ZENVORA_ASSETS")) return env;
  return ZENVORA_ASSETS_DIR;
}

}  // namespace

// Runs in a fixed order: options, settings, backends and clients, host, then the command loop. A
// failure before the loop returns 2; after it the status is 1 or 0 by the commands.
int main(int argc, char** argv) {
  zv::HostOptions opts;
  opts.assetsDir = defaultAssets();
  std::string script;
  std::string backend, caFile;
  bool local = false;
  bool quickBots = false;
  bool strict = false;
  std::string roomHost;
  int roomPort = 0;
  // Left empty when --room names no scheme, which is different from false: only then does the
  // setting decide.
  std::optional<bool> roomTls;  // wss:// or ws:// given; else as the settings say
  // Builds a handler that stores an option's value as it stands and accepts anything. It writes
  // through a reference, so the target must live until the options have been parsed.
  auto text = [](auto& out) {
    return [&out](const std::string& v) {
      out = v;
      return true;
    };
  };
  zv::cli::Options flags;
  flags.option({"--data"}, text(opts.dataDir))
      .option(
          {"--seed"},
          [&](const std::string& v) {
            // The end pointer must reach the end of the text: 12 is taken, while 12x and an empty
            // value are refused.
            char* end = nullptr;
            opts.seed = std::strtoull(v.c_str(), &end, 10);
            return !v.empty() && !*end;
          },
          "--seed needs a whole number")
      .option({"--script"}, text(script))
      .option({"--assets"}, text(opts.assetsDir))
      .option(
          {"--backend"},
          [&](const std::string& v) {
            backend = v;
            if (backend.rfind("http://", 0) != 0 && backend.rfind("https://", 0) != 0) return false;
            while (!backend.empty() && backend.back() == '/') backend.pop_back();
            return true;
          },
          "--backend takes an http:// or https:// address")
      .option(
          {"--room"},
          [&](const std::string& given) {
            std::string v = given;
            // Forgets the scheme of an earlier --room, so that the last one given counts as a
            // whole.
            roomTls.reset();
            for (const char* scheme : {"wss://", "ws://"})
              if (v.rfind(scheme, 0) == 0) {
                roomTls = scheme[2] == 's';
                v = v.substr(std::string(scheme).size());
              }
            // The last colon is used, so whatever stands before it belongs to the host.
            const auto colon = v.rfind(':');
            char* end = nullptr;
            const long port =
                colon == std::string::npos ? 0 : std::strtol(v.c_str() + colon + 1, &end, 10);
            // Refuses a missing host, a missing colon, text after the number and ports outside 1
            // to 65535. A bare "host:" fails too, since an empty number reads as 0.
            if (colon == 0 || colon == std::string::npos || !end || *end || port < 1 ||
                port > 65535)
              return false;
            roomHost = v.substr(0, colon);
            roomPort = static_cast<int>(port);
            opts.realtime = true;
            return true;
          },
          "--room takes HOST:PORT or wss://HOST:PORT")
      .option(
          {"--ca-file"},
          [&](const std::string& v) {
            // The form with an error code returns false for a path that cannot be examined, where
            // the other form would throw.
            std::error_code ec;
            caFile = v;
            return std::filesystem::is_regular_file(v, ec);
          },
          "--ca-file takes a PEM file that exists")
      .flag({"--local"}, [&] { local = true; })
      .flag({"--quick-bots"}, [&] { quickBots = true; })
      .flag({"--realtime"}, [&] { opts.realtime = true; })
      .flag({"--strict"}, [&] { strict = true; })
      .stop({"--help", "-h"});
  using Kind = zv::cli::Options::Outcome::Kind;
  switch (auto read = flags.parse(zv::cli::Options::words(argc, argv)); read.kind) {
    case Kind::Done:
      break;
    case Kind::Stopped: {
      // The list of commands comes from the runner, which needs a host, so help builds both. It
      // returns before any settings are read or servers started.
      zv::Registry reg;
      zv::registerAll(reg);
      zv::HeadlessHost host(opts, reg);
      zv::CommandRunner runner(host);
      zv::addSubsystemCommands(runner, host);
      addPostCommand(runner, host);
      addAwaitCommand(runner, host);
      std::cout << kUsage << runner.help();
      return 0;
    }
    case Kind::NoValue:
      std::fprintf(stderr, "zenvora-driver: %s needs a value\n", read.flag.c_str());
      return 2;
    case Kind::Unknown:
      std::fprintf(stderr, "zenvora-driver: unknown option %s (try --help)\n", read.flag.c_str());
      return 2;
    case Kind::BadValue:
      std::fprintf(stderr, "zenvora-driver: %s\n", read.message.c_str());
      return 2;
  }

  // Declared out here because the input stream below refers to it until the command loop ends.
  std::ifstream file;
  if (!script.empty()) {
    file.open(script);
    if (!file) {
      std::fprintf(stderr, "zenvora-driver: cannot read %s\n", script.c_str());
      return 2;
    }
  }
  std::istream& in = script.empty() ? std::cin : file;

  // The settings file: every address, port and key, over the defaults.
  zv::app::ClientSettings settings;
  // Without --data and --local nothing is read from or written to disk here, and the settings keep
  // their defaults. The local servers need a folder for their database, so --local falls back to
  // one in the working directory.
  if (!opts.dataDir.empty() || local) {
    if (opts.dataDir.empty()) opts.dataDir = "zenvora-data";
    const auto file = opts.dataDir / zv::app::kSettingsFileName;
    std::error_code ec;
    std::filesystem::create_directories(opts.dataDir, ec);
    // Failing to write the template is only reported, as the defaults will do. Settings that
    // cannot be read end the run, since going on could mean talking to the wrong addresses.
    if (auto err = zv::app::writeSettingsTemplate(file))
      std::fprintf(stderr, "zenvora-driver: %s\n", err.message().c_str());
    if (auto err = zv::app::readSettingsFile(file, settings)) {
      std::fprintf(stderr, "zenvora-driver: %s\n", err.message().c_str());
      return 2;
    }
  }
  // Applied after the file was read, so that the variable overrides the file's number of table
  // bots.
  if (auto err =
          zv::app::applyTableBotsVariable(std::getenv(zv::app::kTableBotsVariable), settings)) {
    std::fprintf(stderr, "zenvora-driver: %s\n", err.message().c_str());
    return 2;
  }

  // Real backends: started here (--local), reached at an address (--backend),
  // or the ones the settings file names.
  std::unique_ptr<zv::server::LocalServers> servers;
  zv::MainLoopQueue mainQueue;  // outlives the HTTP client that posts to it
  // The host receives the two clients as plain pointers. They are declared before it and so are
  // destroyed after it, and the local servers, declared earlier still, stop last.
  std::unique_ptr<zv::net::CurlHttpClient> curl;
  std::unique_ptr<zv::net::RoomClient> rooms;
  if (local) {
    try {
      auto options = zv::server::LocalServers::embedded(
          settings.tableBots, opts.dataDir / zv::server::LocalServers::kLogFileName);
      // Shortens the wait before bots sit down from 5 seconds to 1 and their thinking from 0.5
      // seconds to 0.05; without --local the flag has no effect.
      if (quickBots) {
        options.tableBotsAfterSeconds = 1;
        options.tableBotsThinkSeconds = 0.05;
      }
      // A constructor that throws ends in the catch below, so past this block servers is set
      // whenever local is.
      servers = std::make_unique<zv::server::LocalServers>(opts.dataDir / "server", options);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zenvora-driver: cannot start the local servers: %s\n", e.what());
      return 2;
    }
    // Replaces an address given with --backend, so with both options the local servers are used.
    backend = servers->baseUrl();
  }
  if (!backend.empty()) {
    // One base address serves both backends, each under its own path. With no base the addresses
    // from the settings stay.
    settings.settings.accountUrl = backend + "/app/index.php";
    settings.settings.ludoUrl = backend + "/app/ludo/index.php";
  }
  auto& games = settings.settings.games;
  if (local) {
    // Indexing adds an entry for a game the settings did not hold, so both games are present after
    // this.
    games[zv::wire::ludo::kGame].roomHost = games[zv::wire::teenpatti::kGame].roomHost =
        "127.0.0.1";
    // The ports are free ones picked when the servers started, so they can only be asked for now.
    games[zv::wire::ludo::kGame].roomPort = servers->ludoRoomPort();
    games[zv::wire::teenpatti::kGame].roomPort = servers->teenPattiRoomPort();
  }
  // Comes after the local addresses, so --room wins over --local for the rooms while the accounts
  // stay local. Every game in the settings gets the same host and port.
  if (!roomHost.empty()) {
    for (auto& [game, service] : games) {
      service.roomHost = roomHost;
      service.roomPort = roomPort;
    }
  }
  if (local || !roomHost.empty()) {
    // TLS for a wss:// room server, or as the settings say for theirs; the
    // local servers are plain.
    zv::net::RoomClientOptions roomOptions;
    roomOptions.tls = !roomHost.empty() && roomTls.value_or(settings.roomTls);
    // A file given on the command line takes the place of the one in the settings; the two are not
    // combined.
    roomOptions.caFile = caFile.empty() ? settings.caFile : caFile;
    rooms = std::make_unique<zv::net::RoomClient>(mainQueue, roomOptions);
    opts.room = rooms.get();
    // Results of the room client arrive through this queue, so the host must be given the same one
    // to run. The HTTP client below shares it.
    opts.mainQueue = &mainQueue;
  }
  // If neither holds, opts.http stays unset and the replies are the ones scripted with the http
  // command.
  if (!backend.empty() || settings.backendsConfigured) {
    zv::net::CurlHttpOptions httpOptions;
    httpOptions.caFile = caFile.empty() ? settings.caFile : caFile;
    curl = std::make_unique<zv::net::CurlHttpClient>(mainQueue, httpOptions);
    opts.http = curl.get();
    opts.mainQueue = &mainQueue;
  }

  zv::Registry registry;
  zv::registerAll(registry);
  zv::HeadlessHost host(opts, registry);
  // Set once the host exists and before the first command, so that every screen a script opens
  // sees these addresses.
  host.engine().settings() = settings.settings;
  zv::CommandRunner runner(host);
  zv::addSubsystemCommands(runner, host);
  addPostCommand(runner, host);
  addAwaitCommand(runner, host);
  // Only the presence of the variable counts, not its value.
  if (std::getenv("ZENVORA_LOG")) host.log().setEcho(true, zv::LogLevel::Info);
  RoomTrace trace(host.log());
  if (rooms)
    rooms->setFailureLog(
        [&log = host.log()](const std::string& why) { log.warn("RoomClient", why); });
  // Declared after the listener it ties to the room client, so it is released first when main()
  // ends and no event reaches a listener that is gone.
  zv::AsyncHandle tracing;
  if (rooms) tracing = rooms->listen(trace);

  // A prompt appears only for someone typing at a terminal; with a script or piped input the
  // output holds nothing but results.
  const bool prompt = script.empty() && isatty(STDIN_FILENO);
  if (prompt && servers) {
    std::error_code ec;
    std::fprintf(
        stderr, "zenvora-driver: data folder %s\nzenvora-driver: server log %s\n",
        std::filesystem::absolute(opts.dataDir, ec).string().c_str(),
        std::filesystem::absolute(opts.dataDir / zv::server::LocalServers::kLogFileName, ec)
            .string()
            .c_str());
  }
  std::string line;
  // Counts every line read, blank ones and comments too, so that the number in an error matches
  // the line in the script.
  int number = 0;
  if (prompt) std::cout << "> " << std::flush;
  while (std::getline(in, line)) {
    ++number;
    const std::string out = runner.run(line, number);
    // Flushed after each result, so that a program driving this one through pipes can wait for the
    // answer before it sends the next command.
    if (!out.empty()) std::cout << out << "\n" << std::flush;
    // Checked after printing, so the error of the failed command is still shown.
    if (strict && runner.failed()) break;
    // A screen that asks the device to quit ends the loop as well, leaving the remaining commands
    // unread.
    if (host.device().quitRequested()) break;
    if (prompt) std::cout << "> " << std::flush;
  }
  // Reached at the end of input, after a quit and after a strict stop alike; a failed command
  // gives 1 in each case.
  return runner.failed() ? 1 : 0;
}
