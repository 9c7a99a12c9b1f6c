#pragma once
// The byte stream under a room connection's WebSocket: plain TCP, or TLS
// over it (WSS) when the server has a certificate. Beast's WebSocket stream
// sees one type either way; get_lowest_layer() reaches the TCP stream in
// both, so deadlines, closing and the socket hand-over of a move work alike.
//
// Moving a TLS connection to another thread swaps the socket under the TLS
// engine, whose state is plain memory and goes along. It must happen with no
// read or write under way (the connection moves between frames only). The
// TLS stream's two internal wait timers stay on the thread it was made on,
// like the WebSocket stream's own timer: they are waited on only when a read
// and a write both need the engine at once, and their completions run on the
// waiting operation's executor, the connection's new thread.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <optional>
#include <utility>

namespace zv::server::room {

class RoomSocket {
 public:
  using executor_type = boost::beast::tcp_stream::executor_type;

  // TLS when tls is set (the server's context, which outlives the socket).
  RoomSocket(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls) {
    if (tls)
      tls_.emplace(std::move(socket), *tls);
    else
      plain_.emplace(std::move(socket));
  }

  bool tls() const { return tls_.has_value(); }
  executor_type get_executor() { return next_layer().get_executor(); }
  // The TCP stream, under TLS or not (what get_lowest_layer() reaches).
  boost::beast::tcp_stream& next_layer() { return tls_ ? tls_->next_layer() : *plain_; }

  // TLS only: the server's side of the TLS handshake.
  template <class Handler>
  void async_handshake(Handler&& h) {
    tls_->async_handshake(boost::asio::ssl::stream_base::server, std::forward<Handler>(h));
  }

  template <class MutableBuffers, class Handler>
  auto async_read_some(const MutableBuffers& buffers, Handler&& h) {
    if (tls_) return tls_->async_read_some(buffers, std::forward<Handler>(h));
    return plain_->async_read_some(buffers, std::forward<Handler>(h));
  }
  template <class ConstBuffers, class Handler>
  auto async_write_some(const ConstBuffers& buffers, Handler&& h) {
    if (tls_) return tls_->async_write_some(buffers, std::forward<Handler>(h));
    return plain_->async_write_some(buffers, std::forward<Handler>(h));
  }

  // The WebSocket closing handshake's end: close_notify over TLS, the TCP
  // shutdown otherwise (found by Beast through argument-dependent lookup).
  friend void teardown(boost::beast::role_type role, RoomSocket& s, boost::beast::error_code& ec) {
    using boost::beast::websocket::teardown;
    if (s.tls_) return teardown(role, *s.tls_, ec);
    teardown(role, s.plain_->socket(), ec);
  }
  template <class Handler>
  friend void async_teardown(boost::beast::role_type role, RoomSocket& s, Handler&& h) {
    using boost::beast::websocket::async_teardown;
    if (s.tls_) return async_teardown(role, *s.tls_, std::forward<Handler>(h));
    async_teardown(role, s.plain_->socket(), std::forward<Handler>(h));
  }

 private:
  std::optional<boost::beast::ssl_stream<boost::beast::tcp_stream>> tls_;
  std::optional<boost::beast::tcp_stream> plain_;
};

}  // namespace zv::server::room
