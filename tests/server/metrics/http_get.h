#pragma once
// One HTTP request to a loopback server and its reply with its headers,
// every wait bounded; for the /metrics tests.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <chrono>
#include <string>

namespace zv::server::metrics::testing {

struct HttpReply {
  // Also 0 when connecting, writing or reading fails, as the reply is filled only after a complete
  // read.
  int status = 0;  // 0: no reply in time
  std::string body, contentType, challenge, allow;
};

inline HttpReply httpRequest(int port, const std::string& method, const std::string& target,
                             const std::string& authorization = "", const std::string& body = "") {
  namespace beast = boost::beast;
  namespace http = beast::http;
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  http::request<http::string_body> req(http::string_to_verb(method), target, 11);
  req.set(http::field::host, "127.0.0.1");
  if (!authorization.empty()) req.set(http::field::authorization, authorization);
  if (method == "POST") req.set(http::field::content_type, "application/x-www-form-urlencoded");
  req.body() = body;
  // Derives Content-Length from the body, so it has to follow the assignment of the body.
  req.prepare_payload();
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  HttpReply out;
  // Set once, so the 20 s cover connect, write and read together. The stream applies its timeout
  // only to asynchronous operations, hence the handlers below.
  stream.expires_after(std::chrono::seconds(20));
  boost::asio::ip::tcp::endpoint at(boost::asio::ip::make_address("127.0.0.1"),
                                    static_cast<unsigned short>(port));
  // The handlers refer to locals of this call, which outlive them because io.run() returns only
  // when no operation is pending.
  stream.async_connect(at, [&](beast::error_code ec) {
    if (ec) return;
    http::async_write(stream, req, [&](beast::error_code ec, std::size_t) {
      if (ec) return;
      http::async_read(stream, buffer, res, [&](beast::error_code ec, std::size_t) {
        if (ec) return;
        out.status = static_cast<int>(res.result_int());
        out.body = res.body();
        out.contentType = std::string(res[http::field::content_type]);
        out.challenge = std::string(res[http::field::www_authenticate]);
        out.allow = std::string(res[http::field::allow]);
      });
    });
  });
  io.run();
  return out;
}

}  // namespace zv::server::metrics::testing
