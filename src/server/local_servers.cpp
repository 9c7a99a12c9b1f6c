#include "server/local_servers.h"

#include "server/http_server.h"
#include "server/store.h"

namespace zv::server {

LocalServers::LocalServers(const std::filesystem::path& dataDir)
    : LocalServers(dataDir, Options{}) {}

LocalServers::LocalServers(const std::filesystem::path& dataDir, Options options)
    : store_(std::make_unique<Store>(Store::fileIn(dataDir))) {
  HttpServerOptions http;
  http.backend.hashCost = options.hashCost;
  http.backend.limits = options.limits;
  http.http.ioThreads = options.httpThreads;
  http.hashThreads = options.hashThreads;
  http_ = std::make_unique<HttpBackendServer>(*store_, http);
  httpPort_ = http_->start("127.0.0.1", 0);
}

LocalServers::~LocalServers() {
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
