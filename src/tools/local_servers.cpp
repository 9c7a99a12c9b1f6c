#include "tools/local_servers.h"

#include <algorithm>
#include <stdexcept>

#include "server/accounts/credentials.h"
#include "server/accounts/http_server.h"
#include "server/accounts/store.h"
#include "server/room/logic_choice.h"
#include "server/room/room_server.h"
#include "server/room/round_recorder.h"
#include "server/wallet/wallet_service.h"
#include "tools/bots/table_filler.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv::server {

namespace {

// Table bot `index` of a game's fillers: its account (made the first time,
// or anew when fresh) and a new session on it. Each game's bots have
// accounts of their own ("bot-N" for Ludo, "tpbot-N" for Teen Patti): a new
// session ends the last one of the account.
std::optional<bots::BotIdentity> tableBot(Store& store, const std::string& prefix, int index,
                                          bool fresh) {
  const std::string name = "Bot " + std::to_string(index + 1);
  std::string mobile = prefix + std::to_string(index + 1);
  std::optional<Account> a = store.accountByUsername(mobile);
  for (int k = 2; fresh && a; ++k) {
    mobile = prefix + std::to_string(index + 1) + "-" + std::to_string(k);
    a = store.accountByUsername(mobile);
  }
  if (!a) {
    // A password nobody knows: the account is only ever used through its session.
    NewAccount in{name, mobile, hashPassword(newSessionToken(), kTestHashCost),
                  std::to_string(index % 6 + 1), ""};
    Account made;
    if (store.createAccount(in, made) != Store::CreateResult::Created) return std::nullopt;
    a = made;
  }
  const std::string token = newSessionToken();
  store.setTokenHash(a->id, sha256Hex(token));
  return bots::BotIdentity{
      std::to_string(a->id), token, a->username, a->name, a->picture, a->balance};
}

}  // namespace

LocalServers::Options LocalServers::embedded(int tableBots, std::filesystem::path logFile) {
  Options o;
  o.tableBots = std::clamp(tableBots, 0, kMaxTableBots);
  o.logFile = std::move(logFile);
  return o;
}

LocalServers::LocalServers(const std::filesystem::path& dataDir)
    : LocalServers(dataDir, Options{}) {}

LocalServers::LocalServers(const std::filesystem::path& dataDir, Options options)
    : log_(options.logFile.empty()
               ? nullptr
               : std::make_unique<ScopedServerLogFile>(options.logFile, options.logCapBytes)),
      store_(std::make_unique<Store>(Store::fileIn(dataDir))) {
  // A new wallet node; the stakes of nodes whose lease expired go back.
  wallet::ServiceOptions w;
  w.lease = std::chrono::milliseconds(static_cast<std::int64_t>(options.leaseSeconds * 1000));
  w.log = [](const std::string& line) { serverLog(ServerLogLevel::Info, line); };
  wallet_ = std::make_unique<wallet::WalletService>(Store::fileIn(dataDir), w);
  HttpServerOptions http;
  http.backend.hashCost = options.hashCost;
  http.backend.limits = options.limits;
  http.http.ioThreads = options.httpThreads;
  http.hashThreads = options.hashThreads;
  http_ = std::make_unique<HttpBackendServer>(*store_, http);
  httpPort_ = http_->start("127.0.0.1", 0);
  room::RoomServerOptions rooms;
  rooms.limits.ioThreads = options.httpThreads;
  rooms.wallet = wallet_.get();
  rooms.record = room::storeRecorder(*store_);  // the round history's
  auto logic = room::chooseLogic(options.roomLogic);
  if (!logic) throw std::runtime_error("no room logic named " + options.roomLogic);
  rooms.name = "ludo rooms";
  ludoRooms_ = std::make_unique<room::RoomServer>(store_.get(), logic, rooms);
  ludoRoomPort_ = ludoRooms_->start("127.0.0.1", 0);
  rooms.name = "teenpatti rooms";
  teenPattiRooms_ = std::make_unique<room::RoomServer>(store_.get(), logic, rooms);
  teenPattiRoomPort_ = teenPattiRooms_->start("127.0.0.1", 0);
  if (options.tableBots > 0) {
    bots::FillerOptions f;
    f.bots = std::min(options.tableBots, kMaxTableBots);
    f.port = ludoRoomPort_;
    f.pollSeconds = options.tableBotsAfterSeconds;
    f.thinkSeconds = options.tableBotsThinkSeconds;
    Store* store = store_.get();
    f.identity = [store](int index, bool fresh) { return tableBot(*store, "bot-", index, fresh); };
    tableBots_ = std::make_unique<bots::TableFiller>(f);
    f.game = wire::teenpatti::kGame;
    f.port = teenPattiRoomPort_;
    f.identity = [store](int index, bool fresh) {
      return tableBot(*store, "tpbot-", index, fresh);
    };
    teenPattiBots_ = std::make_unique<bots::TableFiller>(f);
  }
}

LocalServers::~LocalServers() {
  // The rooms stop before their bots: a match cut short by the stop gives
  // its fees back, where bots leaving first would hand the person the pot.
  if (ludoRooms_) ludoRooms_->stop();
  if (teenPattiRooms_) teenPattiRooms_->stop();
  tableBots_.reset();
  teenPattiBots_.reset();
  if (wallet_) wallet_->stop();
  if (http_) http_->stop();
}

std::string LocalServers::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(httpPort_);
}
std::string LocalServers::accountUrl() const {
  return baseUrl() + kAccountPath;
}
std::string LocalServers::ludoUrl() const {
  return baseUrl() + kLudoPath;
}

}  // namespace zv::server
