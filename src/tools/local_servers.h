#pragma once
// The reference backends started inside the client's own process, with the
// table bots beside them. It lives with the programs, not in server/, since
// the bots are clients: zenvora-server links none of the client's libraries.
//
// Usage: `zv::server::LocalServers servers(dataDir);` opens (or creates) the
// backend database in dataDir and starts the account and Ludo backends on a
// free loopback port before the constructor returns; it throws
// std::runtime_error when the database cannot be opened or no port can be
// bound. Point the client at baseUrl(): the account endpoint is
// baseUrl() + "/app/index.php" and the Ludo endpoint baseUrl() +
// "/app/ludo/index.php" (accountUrl() and ludoUrl() spell them out). The
// destructor stops the servers and waits for requests in progress. The Ludo
// and Teen Patti room servers run too, each on a free loopback port
// (ludoRoomPort(), teenPattiRoomPort()), over the same accounts, with the
// default application keys and the room logic of Options. Tests pass a small
// hash cost in Options to keep sign-up and login fast; bots that sign up many
// accounts from loopback raise the limits there.
//
// Table bots (Options::tableBots; the window and `zenvora-driver --local` take
// the number from settings.toml, app/settings_file.h): N bots of these
// servers' own take the free seats of public Ludo tables, and N more those
// of public Teen Patti tables, where a person has waited a few seconds, so
// that one person can play online alone. Their accounts are made in the
// store ("Bot 1"..., with a mobile "bot-1"... or "tpbot-1"... that no person
// can sign up or log in with); a bot that runs out of coins gets a new
// account. Off unless asked for.
//
// The log (server/server_log.h): standard error, unless Options::logFile
// names a file, which then takes every line of the servers while they run
// (capped at logCapBytes, the older half kept as FILE.1); only warnings and
// errors still reach standard error.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "server/accounts/credentials.h"
#include "server/accounts/rate_limiter.h"
#include "server/server_log.h"

namespace zv::server {

class Store;
class HttpBackendServer;
namespace wallet {
class WalletService;
}
namespace room {
class RoomServer;
}
}  // namespace zv::server
namespace zv::bots {
class TableFiller;
}
namespace zv::server {

class LocalServers {
 public:
  struct Options {
    HashCost hashCost;
    std::size_t httpThreads = 2;  // threads serving connections
    RateLimits limits;
    std::size_t hashThreads = 2;         // threads hashing passwords; 0 = one per core
    std::string roomLogic = "auto";      // see server/room/logic_choice.h
    int tableBots = 0;                   // bots for public tables of each game where a person waits
    double tableBotsAfterSeconds = 5;    // how long the person waits for each
    double tableBotsThinkSeconds = 0.5;  // before each of their rolls and choices
    std::filesystem::path logFile;       // empty: the log goes to standard error
    std::uintmax_t logCapBytes = ServerLogFile::kDefaultCapBytes;
    double leaseSeconds = 15;  // the wallet node's lease (server/wallet/wallet_service.h)
  };
  static constexpr int kMaxTableBots = 12;
  // The log of the servers a client starts for a person, in its data folder.
  static constexpr const char* kLogFileName = "server.log";

  // The options of the servers a client starts for a person: the defaults,
  // that many table bots, and the log in that file.
  static Options embedded(int tableBots, std::filesystem::path logFile);

  explicit LocalServers(const std::filesystem::path& dataDir);
  LocalServers(const std::filesystem::path& dataDir, Options options);
  ~LocalServers();
  LocalServers(const LocalServers&) = delete;
  LocalServers& operator=(const LocalServers&) = delete;

  int httpPort() const { return httpPort_; }
  int ludoRoomPort() const { return ludoRoomPort_; }
  int teenPattiRoomPort() const { return teenPattiRoomPort_; }
  std::string baseUrl() const;     // "http://127.0.0.1:PORT"
  std::string accountUrl() const;  // baseUrl() + "/app/index.php"
  std::string ludoUrl() const;     // baseUrl() + "/app/ludo/index.php"
  // The backing database, e.g. for granting coins in tests.
  Store& store() { return *store_; }

 private:
  std::unique_ptr<ScopedServerLogFile> log_;  // goes last: the servers' last lines are its
  std::unique_ptr<Store> store_;
  std::unique_ptr<wallet::WalletService> wallet_;  // stopped after the rooms
  std::unique_ptr<HttpBackendServer> http_;
  std::unique_ptr<room::RoomServer> ludoRooms_, teenPattiRooms_;
  std::unique_ptr<bots::TableFiller> tableBots_, teenPattiBots_;  // stopped first
  int httpPort_ = 0, ludoRoomPort_ = 0, teenPattiRoomPort_ = 0;
};

}  // namespace zv::server
