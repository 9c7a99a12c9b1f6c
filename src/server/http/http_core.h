#pragma once
// The servers' asynchronous HTTP/1.1 core (Boost.Beast over Boost.Asio): a
// few threads serve every connection, so a slow or silent client costs a
// socket and a small buffer, never a thread.
//
// What a client may send is bounded on every connection:
//   - idleTimeout for the first byte of each request (new or kept-alive);
//   - headerTimeout for the whole header from that byte, bodyTimeout for the
//     whole body after it, writeTimeout for each reply;
//   - maxHeaderBytes and maxHeaderFields (431 past either);
//   - maxBodyBytes in every transfer coding, checked while reading: a
//     Content-Length above it is refused before any body is read, and a
//     chunked body as soon as its chunks pass it (413);
//   - bodies are never decoded: a Content-Encoding other than "identity" is
//     415, and a Transfer-Encoding other than "chunked" 501.
// At most maxConnections are open; a new one closes the connection that has
// been idle longest, and is itself refused when none is idle. An error reply
// closes the connection after draining a little of what the client still
// sends, so the client can read the reply.
//
// A route answers one method, POST unless it says otherwise (405 for any
// other method, 404 for any other path; the query string is ignored). A
// handler gets the request and an HttpResponder and may answer later from
// any thread; the time it takes is the route's latency in /metrics. With
// HttpTls the core speaks HTTPS only (TLS 1.2 or later), the handshake
// within headerTimeout. stop()
// closes idle and half-read connections at once, lets requests already
// being answered finish for up to stopGrace, then closes the rest and joins
// the threads.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv::server {

struct HttpLimits {
  std::size_t ioThreads = 0;  // 0 = one per usable core
  std::size_t maxConnections = 1000;
  std::uint32_t maxHeaderBytes = 8 * 1024;
  std::size_t maxHeaderFields = 64;
  std::size_t maxBodyBytes = 16 * 1024;
  std::chrono::milliseconds idleTimeout{5000};
  std::chrono::milliseconds headerTimeout{10000};
  std::chrono::milliseconds bodyTimeout{10000};
  std::chrono::milliseconds writeTimeout{10000};
  std::chrono::milliseconds stopGrace{1000};
};

// HTTPS: the server's certificate chain and its private key, PEM files.
struct HttpTls {
  std::string certificateFile, privateKeyFile;
};

struct HttpRequest {
  std::string path;  // without the query string
  std::string body;
  std::string peer;           // the client's IP address as text
  std::string authorization;  // the Authorization header ("" when none)
};

class HttpConnection;

// Answers one request. Copies share one answer: the first send() counts.
// When the last copy goes without a send, the client gets 503 and the
// connection closes. Every copy must be gone before the core is destroyed.
class HttpResponder {
 public:
  explicit HttpResponder(std::shared_ptr<HttpConnection> connection);
  // Sends status with body (any thread; later calls do nothing).
  void send(int status, std::string body) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

using HttpHandler = std::function<void(HttpRequest&&, HttpResponder)>;

struct HttpRoute {
  std::string path;
  HttpHandler handler;
  std::string method = "POST";
  std::string contentType;  // of the handler's replies; "" for the core's
  std::string challenge;    // WWW-Authenticate of the handler's 401 replies
};

class HttpCore {
 public:
  // errorBody(status, message) makes the body of the core's own refusals.
  using ErrorBody = std::function<std::string(int status, const std::string& message)>;

  // Throws when tls names files that cannot be used (the message says which).
  HttpCore(std::vector<HttpRoute> routes, HttpLimits limits, ErrorBody errorBody,
           std::string contentType, std::optional<HttpTls> tls = std::nullopt);
  ~HttpCore();  // stop()
  HttpCore(const HttpCore&) = delete;
  HttpCore& operator=(const HttpCore&) = delete;

  // Binds host:port (0 picks a free port), starts the threads and returns
  // the bound port; throws when it cannot bind or was started before.
  int start(const std::string& host, int port);
  void stop();
  // Connections open now (for tests and the load tools).
  std::size_t openConnections() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv::server
