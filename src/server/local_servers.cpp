/*
 * Runs an HTTP backend and two room servers in one process, all on loopback and over one shared
 * Store. The constructor opens the store, settles what an earlier run left, then starts the
 * servers one by one. The ports they return are kept, and the HTTP one goes into the URLs.
 */
#include "server/local_servers.h"

#include <stdexcept>

#include "server/http_server.h"
#include "server/room/logic_choice.h"
#include "server/room/room_server.h"
#include "server/store.h"

namespace zv::server {

LocalServers::LocalServers(const std::filesystem::path& dataDir)
    : LocalServers(dataDir, Options{}) {}

LocalServers::LocalServers(const std::filesystem::path& dataDir, Options options)
    : store_(std::make_unique<Store>(Store::fileIn(dataDir))) {
  // No match runs before the room servers start: one left open was stopped
  // with the servers, and its fees go back.
  store_->refundOpenLudoMatches();
  HttpServerOptions http;
  http.backend.hashCost = options.hashCost;
  http.backend.limits = options.limits;
  // httpThreads is given to the HTTP backend and again to each room server, not split among them.
  http.http.ioThreads = options.httpThreads;
  http.hashThreads = options.hashThreads;
  http_ = std::make_unique<HttpBackendServer>(*store_, http);
  httpPort_ = http_->start("127.0.0.1", 0);
  room::RoomServerOptions rooms;
  rooms.limits.ioThreads = options.httpThreads;
  auto logic = room::chooseLogic(options.roomLogic);
  // The HTTP server is already running here. A throwing constructor skips ~LocalServers(), so
  // http_'s own destructor stops it.
  if (!logic) throw std::runtime_error("no room logic named " + options.roomLogic);
  rooms.name = "ludo rooms";
  ludoRooms_ = std::make_unique<room::RoomServer>(store_.get(), logic, rooms);
  ludoRoomPort_ = ludoRooms_->start("127.0.0.1", 0);
  rooms.name = "teenpatti rooms";
  teenPattiRooms_ = std::make_unique<room::RoomServer>(store_.get(), logic, rooms);
  teenPattiRoomPort_ = teenPattiRooms_->start("127.0.0.1", 0);
}

LocalServers::~LocalServers() {
  // Members are destroyed only after this body, so store_ still exists while the servers stop.
  if (ludoRooms_) ludoRooms_->stop();
  if (teenPattiRooms_) teenPattiRooms_->stop();
  if (http_) http_->stop();
}

// No trailing slash, as the paths bring their own: port 40000 makes accountUrl() end in
// ":40000/app/index.php".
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
