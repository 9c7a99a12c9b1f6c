#pragma once
// One client connection of the HTTP core (server/http/http_core.h says what it
// enforces). Everything it does runs on its own strand; it is owned by its
// pending operations and by the responders of its request.
//
// States: Idle (waiting for a first byte) -> Reading (header, then body) ->
// Answering (the handler has the request) -> Writing -> Idle again, or
// Closing (an error reply is out; draining what the client still sends).
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/http/connection_registry.h"
#include "server/http/http_core.h"
#include "server/metrics/instruments.h"

namespace zv::server {

// What every connection of one core shares.
struct HttpContext {
  std::vector<HttpRoute> routes;
  HttpLimits limits;
  HttpCore::ErrorBody errorBody;
  std::string contentType;
  ConnectionRegistry registry;
  std::vector<metrics::Histogram*> latency;  // of each route, for /metrics
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(HttpContext& context, boost::asio::ip::tcp::socket socket);
  ~HttpConnection();

  // Each of these must run on the connection's strand (post them there).
  void start();
  void closeIfIdle();
  // For stop(): closes now unless a request is being answered or written.
  void drain();
  void answer(int status, std::string body);
  // The handler let go of the request without answering.
  void abandoned();

  boost::asio::any_io_executor executor() { return stream_.get_executor(); }

 private:
  enum class State { Idle, Reading, Answering, Writing, Closing, Closed };

  void waitForRequest();
  void readHeader();
  void onHeader(boost::beast::error_code ec);
  void readBody();
  void onBody(boost::beast::error_code ec);
  void dispatch();
  // Replies status; keepAlive false closes afterwards (draining when linger).
  // A handler's reply (from set) has its route's content type and challenge.
  void write(int status, std::string body, bool keepAlive, bool linger, const char* allow = nullptr,
             const HttpRoute* from = nullptr);
  void refuse(int status, const std::string& message, const char* allow = nullptr);
  void lingerThenClose();
  void closeNow();
  bool readFailed(boost::beast::error_code ec);

  HttpContext& ctx_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::optional<boost::beast::http::response<boost::beast::http::string_body>> response_;
  const HttpRoute* route_ = nullptr;
  std::string peer_;
  State state_ = State::Idle;
  bool keepAlive_ = false, draining_ = false;
  unsigned version_ = 11;
  std::size_t drained_ = 0;
  metrics::Clock::time_point dispatched_{};
  metrics::OpenCount open_;
  char scratch_[4096];
};

}  // namespace zv::server
