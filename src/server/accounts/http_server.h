#pragma once
// The reference backends over HTTP: "/app/index.php" (accounts) and
// "/app/ludo/index.php" (Ludo) answering URL-encoded form POSTs with JSON, on
// the asynchronous core (server/http/http_core.h) with password hashing on a pool
// of its own (server/accounts/hash_pool.h). The core's refusals (413, 431, 404, 405
// and the rest) carry the backend's JSON envelope with a message.
//
// GET "/metrics" gives the process's figures in the Prometheus text format
// (server/metrics/server_metrics.h) to those server/metrics/access.h lets
// read them: loopback clients, or the holders of the metrics token.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "server/accounts/backend.h"
#include "server/http/http_core.h"
#include "server/metrics/access.h"

namespace zv::server {

inline constexpr const char* kAccountPath = "/app/index.php";
inline constexpr const char* kLudoPath = "/app/ludo/index.php";
inline constexpr const char* kMetricsPath = "/metrics";

struct HttpServerOptions {
  BackendOptions backend;
  HttpLimits http;
  std::size_t hashThreads = 0;  // 0 = one per usable core
  std::size_t hashQueue = 0;    // hashes waiting at most; 0 = 8 per hashing thread
  metrics::Access metrics;      // who may read /metrics
  std::optional<HttpTls> tls;   // HTTPS with these files; plain HTTP without
};

class HttpBackendServer {
 public:
  HttpBackendServer(Store& store, HttpServerOptions options);
  ~HttpBackendServer();  // stops serving
  HttpBackendServer(const HttpBackendServer&) = delete;
  HttpBackendServer& operator=(const HttpBackendServer&) = delete;

  // Binds host:port (0 picks a free port) and serves on background threads
  // until stop(). Returns the bound port; throws when it cannot bind.
  int start(const std::string& host, int port);
  // Stops accepting, lets requests being answered finish (about a second at
  // most), drops queued hashing and joins every thread.
  void stop();
  int port() const { return port_; }
  std::size_t openConnections() const { return core_->openConnections(); }

 private:
  std::unique_ptr<HashPool> hashing_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<HttpCore> core_;
  int port_ = 0;
};

}  // namespace zv::server
