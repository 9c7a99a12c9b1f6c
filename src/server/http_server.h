#pragma once
// The reference backends over HTTP: "/app/index.php" (accounts) and
// "/app/ludo/index.php" (Ludo) answering URL-encoded form POSTs with JSON.
// Bodies above maxBodyBytes are refused with 413 and a JSON envelope; any
// other path answers 404, and any method but POST 405, the same way.
#include <cstddef>
#include <memory>
#include <string>

#include "server/backend.h"

namespace zv::server {

inline constexpr const char* kAccountPath = "/app/index.php";
inline constexpr const char* kLudoPath = "/app/ludo/index.php";

// Requests one connection may carry before the server closes it, so that
// every queued connection gets a worker in turn.
inline constexpr std::size_t kKeepAliveMaxRequests = 100;

struct HttpServerOptions {
  BackendOptions backend;
  std::size_t maxBodyBytes = 16 * 1024;
  // Worker threads; each keep-alive connection holds one while it is open
  // (at most kKeepAliveMaxRequests requests, or 5 s idle).
  std::size_t threads = 64;
};

class HttpBackendServer {
 public:
  HttpBackendServer(Store& store, HttpServerOptions options);
  ~HttpBackendServer();  // stops serving
  HttpBackendServer(const HttpBackendServer&) = delete;
  HttpBackendServer& operator=(const HttpBackendServer&) = delete;

  // Binds host:port (0 picks a free port) and serves on a background thread
  // until stop(). Returns the bound port; throws when it cannot bind.
  int start(const std::string& host, int port);
  // Stops accepting, finishes the requests in progress and joins the thread.
  void stop();
  int port() const { return port_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace zv::server
