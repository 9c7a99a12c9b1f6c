// zenvora-server: the reference account and Ludo backends and the Ludo and
// Teen Patti room servers, on loopback by default, with their SQLite database
// in a data folder.
//
//   zenvora-server --data DIR [--bind ADDR] [--http-port N] [--ludo-port N]
//                  [--teenpatti-port N] [settings below]
//   zenvora-server admin --data DIR COMMAND ...   (see server/admin.h)
//   zenvora-server admin --data DIR rooms|stats   (see server/room/room_admin.h)
//   zenvora-server admin --presence redis://HOST:PORT rooms   (every node's rooms)
//
// Once listening it prints {"http":P,"ludo":P,"teenpatti":P} on one line and
// serves until SIGINT or SIGTERM (stopping within about a second). Port 0
// picks a free port. Defaults: bind 127.0.0.1, the ports of portsUsage() (the
// wire libraries name them for the client's settings too); the settings'
// defaults are in kUsage.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/options.h"
#include "server/accounts/http_server.h"
#include "server/accounts/store.h"
#include "server/admin.h"
#include "server/redis/redis_rooms.h"
#include "server/redis/rooms_page.h"
#include "server/room/logic_choice.h"
#include "server/room/room_admin.h"
#include "server/room/room_server.h"
#include "server/room/round_recorder.h"
#include "server/server_log.h"
#include "server/wallet/wallet_service.h"
#include "wire/backend_port.h"
#include "wire/ludo/ludo_tags.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace {

const char* kUsage =
    "usage: zenvora-server --data DIR [--bind ADDR] [--http-port N] [--ludo-port N]\n"
    "                      [--teenpatti-port N] [settings]\n"
    "       zenvora-server admin --data DIR COMMAND ...\n"
    "       zenvora-server admin --presence redis://HOST:PORT rooms\n"
    "settings (0 = one per core for thread counts, 0 = no limit for the limits):\n"
    "  --threads N               threads serving connections (0)\n"
    "  --hash-threads N          threads hashing passwords (0)\n"
    "  --max-connections N       open connections of each port (HTTP, Ludo, Teen Patti):\n"
    "                            at the cap the longest idle HTTP one closes, and a new\n"
    "                            room connection is refused (10000); one port's cap must\n"
    "                            fit the open-file limit (ulimit -n), checked at start\n"
    "  --argon2-ops N            Argon2id passes for new passwords (2)\n"
    "  --argon2-memory-kib N     Argon2id memory for new passwords (19456)\n"
    "  --login-tries N           failed logins per account before growing delays (5)\n"
    "  --address-login-tries N   failed logins per client address before delays (20)\n"
    "  --signups-per-hour N      sign-ups per client address per hour (10)\n"
    "  --room-logic NAME         game logic of the rooms: relay or auto (auto)\n"
    "  --room-chat-rate N        chats a room member may send a second, bursts of\n"
    "                            twice that, 820 bytes a chat on average (10)\n"
    "  --room-round-us N         a busy room thread handles what arrived at most\n"
    "                            every N microseconds, many frames a wake-up; input\n"
    "                            waits at most that long (1000; 0 = each at once)\n"
    "  --room-openings-per-address N\n"
    "                            room connections from one address that may wait for\n"
    "                            their session at once (32; load tests raise it)\n"
    "  --store URI               accounts, wallet and rounds on a PostgreSQL server\n"
    "                            (postgres://user@host:port/db; its password best in\n"
    "                            ~/.pgpass, not the URI); default: SQLite in DIR\n"
    "  --lease-seconds N         this node's wallet lease: the stakes of a node not\n"
    "                            renewed for N seconds go back (15; renewed every N/3)\n"
    "  --wallet-delay-ms N       added before each wallet call, to test a slow disk (0)\n"
    "  --ludo-app-key KEY        application key of the Ludo room server (twenty 0s)\n"
    "  --teenpatti-app-key KEY   application key of the Teen Patti room server (twenty 0s)\n"
    "  --tls-cert FILE           HTTPS on the HTTP port and WSS on the room ports with this\n"
    "                            certificate chain (PEM)\n"
    "  --tls-key FILE            and its private key (PEM); both or neither (plain HTTP\n"
    "                            and WebSocket)\n"
    "  --metrics-token-file FILE GET /metrics on the HTTP port (Prometheus text format) then\n"
    "                            needs \"Authorization: Bearer T\", T the file's first line;\n"
    "                            without it only loopback clients may read the metrics\n"
    "                            (docs/operations.md lists them)\n"
    "  --log-format text|json    the log's lines: text, or one JSON object each (text)\n"
    "  --presence URL            matchmaking and presence shared with other nodes:\n"
    "                            redis://HOST:PORT (default: this process alone)\n"
    "  --advertise HOST          the host clients reach this node's rooms at, sent in\n"
    "                            redirects from other nodes (default: the --bind address)\n";

// Connections each port holds at most, unless told; and the descriptors kept
// spare beyond a port's cap.
constexpr long kDefaultMaxConnections = 10000;
constexpr long long kSpareFiles = 64;

// The ports' defaults, told after kUsage by --help.
std::string portsUsage() {
  using std::to_string;
  return "ports (0 = a free one): --http-port " + to_string(zv::wire::kDefaultBackendPort) +
         ", --ludo-port " + to_string(zv::wire::ludo::kDefaultRoomPort) + ", --teenpatti-port " +
         to_string(zv::wire::teenpatti::kDefaultRoomPort) + "\n";
}

// A number option from min to max.
zv::cli::Options::Take number(long min, long max, long& out) {
  return [min, max, &out](const std::string& v) { return zv::cli::parseWhole(v, min, max, out); };
}

zv::cli::Options::Take text(std::string& out) {
  return [&out](const std::string& v) {
    out = v;
    return true;
  };
}

// The cluster of one game's nodes on a shared presence: its key prefix.
std::string clusterOf(const std::string& game) {
  return "zv:" + game;
}

// `admin rooms --presence URL`: every node's rooms of both games, from Redis.
bool clusterRooms(const std::string& url, std::vector<zv::server::room::ClusterRoom>& rooms,
                  std::string& error) {
  auto address = zv::server::redis::parseRedisAddress(url);
  if (!address) {
    error = "bad value for --presence: " + url + " (redis://HOST:PORT)";
    return false;
  }
  return zv::server::redis::readClusterRooms(*address, {clusterOf("ludo"), clusterOf("teenpatti")},
                                             rooms, error);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "admin") {
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (std::find(rest.begin(), rest.end(), "rooms") != rest.end() ||
        std::find(rest.begin(), rest.end(), "stats") != rest.end())
      return zv::server::room::runRoomsAdmin(rest, std::cout, std::cerr, clusterRooms);
    return zv::server::runAdmin(rest, std::cout, std::cerr);
  }

  std::string data, bind = "127.0.0.1", advertise;
  long httpPort = zv::wire::kDefaultBackendPort, ludoPort = zv::wire::ludo::kDefaultRoomPort,
       teenPattiPort = zv::wire::teenpatti::kDefaultRoomPort;
  zv::server::HttpServerOptions options;
  long threads = 0, hashThreads = 0, maxConnections = kDefaultMaxConnections;
  bool maxConnectionsGiven = false;
  long ops = options.backend.hashCost.ops, memoryKiB = options.backend.hashCost.memoryKiB;
  long loginTries = options.backend.limits.perAccount.freeTries;
  long addressTries = options.backend.limits.perAddress.freeTries;
  long signups = options.backend.limits.signupsPerAddress;
  std::string roomLogic = "auto", metricsTokenFile, tlsCert, tlsKey, storeUri;
  long roomChatRate = 10, roomOpeningsPerAddress = 32, roomRoundUs = 1000;
  long leaseSeconds = 15, walletDelayMs = 0;
  zv::server::room::RoomServerOptions ludoRooms, teenPattiRooms;
  std::optional<zv::server::redis::RedisAddress> presence;
  zv::server::ServerLogFormat logFormat = zv::server::ServerLogFormat::Text;
  zv::cli::Options flags;
  flags.stop({"--help", "-h"})
      .option({"--data"}, text(data))
      .option({"--store"},
              [&](const std::string& v) {
                storeUri = v;
                return zv::server::sql::Location::isPostgresUri(v);
              })
      .option({"--bind"}, text(bind))
      .option({"--advertise"}, text(advertise))
      .option({"--http-port"}, number(0, 65535, httpPort))
      .option({"--ludo-port"}, number(0, 65535, ludoPort))
      .option({"--teenpatti-port"}, number(0, 65535, teenPattiPort))
      .option({"--threads"}, number(0, 256, threads))
      .option({"--hash-threads"}, number(0, 256, hashThreads))
      .option({"--max-connections"},
              [&](const std::string& v) {
                maxConnectionsGiven = true;
                return zv::cli::parseWhole(v, 1L, 1000000L, maxConnections);
              })
      .option({"--argon2-ops"}, number(1, 100, ops))
      .option({"--argon2-memory-kib"}, number(8, 4 * 1024 * 1024, memoryKiB))
      .option({"--login-tries"}, number(0, 1000000000, loginTries))
      .option({"--address-login-tries"}, number(0, 1000000000, addressTries))
      .option({"--signups-per-hour"}, number(0, 1000000000, signups))
      .option({"--room-logic"},
              [&](const std::string& v) {
                return zv::server::room::chooseLogic(roomLogic = v) != nullptr;
              })
      .option({"--room-chat-rate"}, number(1, 100000, roomChatRate))
      .option({"--room-openings-per-address"}, number(1, 1000000, roomOpeningsPerAddress))
      .option({"--room-round-us"}, number(0, 100000, roomRoundUs))
      .option({"--lease-seconds"}, number(1, 3600, leaseSeconds))
      .option({"--wallet-delay-ms"}, number(0, 60000, walletDelayMs))
      .option({"--ludo-app-key"}, text(ludoRooms.appKey))
      .option({"--teenpatti-app-key"}, text(teenPattiRooms.appKey))
      .option({"--metrics-token-file"}, text(metricsTokenFile))
      .option({"--tls-cert"}, text(tlsCert))
      .option({"--tls-key"}, text(tlsKey))
      .option({"--log-format"},
              [&](const std::string& v) { return zv::server::parseServerLogFormat(v, logFormat); })
      .option({"--presence"}, [&](const std::string& v) {
        presence = zv::server::redis::parseRedisAddress(v);
        return presence.has_value();
      });
  using Kind = zv::cli::Options::Outcome::Kind;
  switch (auto read = flags.parse(args); read.kind) {
    case Kind::Done:
      break;
    case Kind::Stopped:
      std::cout << kUsage << portsUsage();
      return 0;
    case Kind::NoValue:
      std::cerr << "zenvora-server: " << read.flag << " needs a value\n" << kUsage;
      return 2;
    case Kind::Unknown:
      std::cerr << "zenvora-server: unknown option " << read.flag << "\n" << kUsage;
      return 2;
    case Kind::BadValue:
      std::cerr << "zenvora-server: bad value for " << read.flag << ": " << read.value << "\n";
      return 2;
  }
  if (data.empty()) {
    std::cerr << "zenvora-server: --data DIR is required\n" << kUsage;
    return 2;
  }
  if (!metricsTokenFile.empty() &&
      (options.metrics.token = zv::server::metrics::readTokenFile(metricsTokenFile)).empty()) {
    std::cerr << "zenvora-server: no metrics token in " << metricsTokenFile << "\n";
    return 2;
  }
  if (tlsCert.empty() != tlsKey.empty()) {
    std::cerr << "zenvora-server: --tls-cert and --tls-key go together\n";
    return 2;
  }
  if (!tlsCert.empty()) options.tls = zv::server::HttpTls{tlsCert, tlsKey};
  zv::server::setServerLogFormat(logFormat);
  using zv::server::serverLog;
  using Level = zv::server::ServerLogLevel;

  // Block the stop signals in every thread; the main thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // Every connection is a descriptor: allow as many as the hard limit does.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  // A port may hold its cap of connections, and a few more descriptors go to
  // the store, the listeners and the logs. (Past the limit a listener waits
  // and accepts again: the ports together share it.)
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    const auto limit = static_cast<long long>(files.rlim_cur);
    const long long needed = maxConnections + kSpareFiles;
    if (needed > limit) {
      const long fits = static_cast<long>(std::max(1LL, limit - kSpareFiles));
      if (maxConnectionsGiven) {
        std::cerr << "zenvora-server: --max-connections " << maxConnections << " needs about "
                  << needed << " open files, but the limit is " << limit << " (hard limit "
                  << static_cast<long long>(files.rlim_max)
                  << "): raise it (ulimit -n) or give --max-connections " << fits << " or less\n";
        return 2;
      }
      std::cerr << "zenvora-server: the open-file limit is " << limit
                << ", too low for the default of " << maxConnections
                << " connections a port: at most " << fits << " each (raise ulimit -n for more)\n";
      maxConnections = fits;
    }
  }

  try {
    // The room files stay in the data folder; the store may live elsewhere.
    const zv::server::sql::Location where =
        storeUri.empty() ? zv::server::sql::Location(zv::server::Store::fileIn(data))
                         : zv::server::sql::Location::postgres(storeUri);
    std::cerr << "zenvora-server: store " << where.describe() << "\n";  // never the password
    zv::server::Store store(where);
    // A new wallet node; the stakes of nodes whose lease expired go back,
    // never those of a node that is live on the same data.
    zv::server::wallet::ServiceOptions walletOptions;
    walletOptions.lease = std::chrono::seconds(leaseSeconds);
    walletOptions.delay = std::chrono::milliseconds(walletDelayMs);
    walletOptions.log = [](const std::string& line) { serverLog(Level::Info, line); };
    zv::server::wallet::WalletService wallet(where, walletOptions);
    options.http.ioThreads = static_cast<std::size_t>(threads);
    options.http.maxConnections = static_cast<std::size_t>(maxConnections);
    options.hashThreads = static_cast<std::size_t>(hashThreads);
    options.backend.hashCost = {static_cast<std::uint32_t>(ops),
                                static_cast<std::size_t>(memoryKiB)};
    options.backend.limits.perAccount.freeTries = static_cast<unsigned>(loginTries);
    options.backend.limits.perAddress.freeTries = static_cast<unsigned>(addressTries);
    options.backend.limits.signupsPerAddress = static_cast<unsigned>(signups);
    zv::server::HttpBackendServer http(store, options);
    int port = http.start(bind, static_cast<int>(httpPort));

    // With --presence, the rooms of each game are matched across every node
    // on the same Redis (one cluster per game); otherwise in this process.
    std::vector<std::shared_ptr<zv::server::redis::RedisRooms>> shared;
    auto services = [&](const char* name) -> zv::server::room::MatchmakingServices {
      if (!presence) return {};
      zv::server::redis::RedisRoomsOptions o;
      o.address = *presence;
      o.cluster = clusterOf(name);
      try {
        shared.push_back(std::make_shared<zv::server::redis::RedisRooms>(o));
      } catch (const std::exception& e) {
        throw std::runtime_error(std::string("presence: ") + e.what());
      }
      return zv::server::redis::redisServices(shared.back());
    };
    // The room servers share the HTTP core's limits and the account store.
    auto rooms = [&](zv::server::room::RoomServerOptions& o, const char* name) {
      o.limits = options.http;
      o.name = std::string(name) + " rooms";
      auto matching = services(name);
      // Nodes of a cluster may share the data folder: each lists its own rooms
      // in a file of its own.
      o.roomsFile =
          zv::server::room::roomsFileIn(data, name, presence ? shared.back()->node() : "");
      o.wallet = &wallet;
      o.record = zv::server::room::storeRecorder(store);  // the round history's
      const auto chatRate = static_cast<double>(roomChatRate);
      o.chat.perSecond = chatRate;
      o.chat.burst = 2 * chatRate;
      o.chat.bytesPerSecond = chatRate * 8 * 1024 / 10;
      o.chat.bytesBurst = 2 * o.chat.bytesPerSecond;
      o.openingsPerAddress = static_cast<std::size_t>(roomOpeningsPerAddress);
      o.roundInterval = std::chrono::microseconds(roomRoundUs);
      o.tls = options.tls;  // WSS with the HTTP port's certificate
      return std::make_unique<zv::server::room::RoomServer>(
          &store, zv::server::room::chooseLogic(roomLogic), o, nullptr, std::move(matching));
    };
    auto ludo = rooms(ludoRooms, "ludo");
    ludoPort = ludo->start(bind, static_cast<int>(ludoPort));
    auto teenPatti = rooms(teenPattiRooms, "teenpatti");
    teenPattiPort = teenPatti->start(bind, static_cast<int>(teenPattiPort));
    if (presence) {
      const std::string& host = advertise.empty() ? bind : advertise;
      shared[0]->setAddress(host + ":" + std::to_string(ludoPort));
      shared[1]->setAddress(host + ":" + std::to_string(teenPattiPort));
    }
    nlohmann::ordered_json line;
    line["http"] = port;
    line["ludo"] = ludoPort;
    line["teenpatti"] = teenPattiPort;
    std::cout << line.dump() << std::endl;
    serverLog(Level::Info,
              std::string(options.tls ? "backends on https://" : "backends on http://") + bind +
                  ":" + std::to_string(port) + ", rooms (" + roomLogic + " logic" +
                  (options.tls ? ", WSS" : "") + ") on " + std::to_string(ludoPort) +
                  " (Ludo) and " + std::to_string(teenPattiPort) + " (Teen Patti)" +
                  (presence ? ", matched across the nodes on redis " + presence->text() : ""));

    int sig = 0;
    sigwait(&stopSignals, &sig);
    serverLog(Level::Info, "stopping on signal " + std::to_string(sig));
    ludo->stop();
    teenPatti->stop();
    for (auto& s : shared) s->stop();  // the node leaves the cluster
    // The closed rooms' releases run, then this node's last holds go back.
    wallet.stop();
    http.stop();
  } catch (const std::exception& e) {
    serverLog(Level::Error, e.what());
    return 1;
  }
  return 0;
}
