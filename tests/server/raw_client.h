#pragma once
// A blocking loopback client for the HTTP tests: raw bytes out, the server's
// reply (parsed by Beast) or its closing back, every wait bounded.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <string>

namespace zv::server::testing {

struct RawReply {
  int status = 0;  // 0: no reply (closed, reset or timed out)
  std::string body;
  bool keepAlive = false;
};

class RawClient {
 public:
  // Connects to 127.0.0.1:port; each later read waits at most readSeconds.
  explicit RawClient(int port, int readSeconds = 20) : socket_(io_), limit_(readSeconds) {
    boost::asio::ip::tcp::endpoint at(boost::asio::ip::make_address("127.0.0.1"),
                                      static_cast<unsigned short>(port));
    boost::system::error_code ec;
    socket_.connect(at, ec);
    connected_ = !ec;
  }
  bool connected() const { return connected_; }

  // False once the server has closed or reset the connection.
  bool send(const std::string& bytes) {
    return !bounded([&](auto done) {
      boost::asio::async_write(socket_, boost::asio::buffer(bytes),
                               [done](boost::system::error_code ec, std::size_t) { done(ec); });
    });
  }
  RawReply read() {
    RawReply r;
    boost::beast::http::response<boost::beast::http::string_body> res;
    auto ec = bounded([&](auto done) {
      boost::beast::http::async_read(socket_, buffer_, res,
                                     [done](boost::system::error_code e, std::size_t) { done(e); });
    });
    if (ec) return r;
    r.status = static_cast<int>(res.result_int());
    r.body = res.body();
    r.keepAlive = res.keep_alive();
    return r;
  }
  // True when the server closes the connection (end of stream or reset)
  // before the read time-out; bytes it sends first are dropped.
  bool closedByServer() {
    char b[4096];
    for (;;) {
      auto ec = bounded([&](auto done) {
        socket_.async_read_some(boost::asio::buffer(b),
                                [done](boost::system::error_code e, std::size_t) { done(e); });
      });
      if (ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset) return true;
      if (ec) return false;  // timed out
    }
  }
  RawReply post(const std::string& path, const std::string& body) {
    if (!send("POST " + path +
              " HTTP/1.1\r\nHost: t\r\nContent-Type: "
              "application/x-www-form-urlencoded\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body))
      return {};
    return read();
  }

 private:
  // Runs one operation for at most the read limit; operation_aborted when it
  // did not finish in time.
  template <class Start>
  boost::system::error_code bounded(Start start) {
    boost::system::error_code result = boost::asio::error::operation_aborted;
    bool finished = false;
    io_.restart();
    start([&](boost::system::error_code ec) {
      result = ec;
      finished = true;
    });
    io_.run_for(limit_);
    if (!finished) {
      boost::system::error_code ignored;
      socket_.cancel(ignored);
      io_.restart();
      io_.run();
      result = boost::asio::error::operation_aborted;
    }
    return result;
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  std::chrono::seconds limit_;
  boost::beast::flat_buffer buffer_;
  bool connected_ = false;
};

}  // namespace zv::server::testing
