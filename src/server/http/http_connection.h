#pragma once
// One client connection of the HTTP core (server/http/http_core.h says what it
// enforces), over plain TCP or over TLS. Everything it does runs on its own
// strand; it is owned by its pending operations and by the responders of its
// request.
//
// States: Handshake (TLS only: within the header time, evictable like an
// idle one) -> Idle (waiting for a first byte) -> Reading (header, then
// body) -> Answering (the handler has the request) -> Writing -> Idle again,
// or Closing (an error reply is out; draining what the client still sends).
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>
#include <vector>

#include "server/http/connection_registry.h"
#include "server/http/http_core.h"
#include "server/metrics/instruments.h"

namespace boost::asio::ssl {
class context;
}

namespace zv::server {

// What every connection of one core shares.
struct HttpContext {
  std::vector<HttpRoute> routes;
  HttpLimits limits;
  HttpCore::ErrorBody errorBody;
  std::string contentType;
  ConnectionRegistry registry;
  std::vector<metrics::Histogram*> latency;  // of each route, for /metrics
  boost::asio::ssl::context* tls = nullptr;  // HTTPS when set
};

// A connection as the core, its registry and the responders see it.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  virtual ~HttpConnection() = default;

  // Each of these must run on the connection's strand (post them there).
  virtual void start() = 0;
  virtual void closeIfIdle() = 0;
  // For stop(): closes now unless a request is being answered or written.
  virtual void drain() = 0;
  virtual void answer(int status, std::string body) = 0;
  // The handler let go of the request without answering.
  virtual void abandoned() = 0;

  virtual boost::asio::any_io_executor executor() = 0;
};

// The connection of an accepted socket: TLS when the context has it.
std::shared_ptr<HttpConnection> makeHttpConnection(HttpContext& context,
                                                   boost::asio::ip::tcp::socket socket);

}  // namespace zv::server
