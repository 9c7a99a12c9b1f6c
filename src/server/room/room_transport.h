#pragma once
// The byte stream under a room connection's WebSocket layer, and the one
// writer of its socket.
//
// The WebSocket layer (Boost.Beast) reads through it as through any stream,
// and what it writes on its own (pongs, the closing handshake, the close
// after a protocol error) does not go to the socket: async_write_some queues
// those bytes, whole frames, and completes. The connection queues its own
// text frames and pings beside them, and write() sends everything queued in
// order, many frames in one gathered write, so nothing else ever writes on
// the socket and no frame can cut into another. Server frames are unmasked,
// and no extension is negotiated (permessage-deflate stays off), so a text
// frame is its header and its bytes.
//
// Moves: moveTo() hands the socket to another event loop between two writes;
// the queue goes with it. get_lowest_layer() reaches the TCP stream, used for
// the upgrade request and its deadline.
//
// TLS (WSS): with a TLS context, reads and writes go through a TLS stream
// over that TCP stream, and the handshake (handshake()) comes first, under
// the TCP stream's deadline. A write then sends the queued frames as one
// buffer through TLS (at most a write's bound of them at a time, one write
// after the other until the queue is empty), so TLS records carry many
// frames too. A move swaps the socket under the TLS engine, whose state is
// memory and goes along. The TLS stream's two internal wait timers stay on
// the thread it was made on, like the WebSocket layer's own timer: they are
// waited on only when a read and a write need the engine at once, and such a
// wait completes on the waiting operation's executor, the connection's
// thread then.
//
// Not thread-safe: the connection's thread only.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::server::room {

class RoomTransport {
 public:
  using executor_type = boost::asio::any_io_executor;
  using next_layer_type = boost::beast::tcp_stream;
  using Body = std::shared_ptr<const std::string>;

  // What one write() sends at most before it lets the thread do other work.
  static constexpr std::size_t kMaxFramesPerWrite = 64;
  static constexpr std::size_t kMaxBytesPerWrite = 256 * 1024;
  static constexpr std::size_t kMaxPrefixBytes = 64;
  // TLS: the buffer of one write kept between writes, at most.
  static constexpr std::size_t kKeptLinearBytes = 16 * 1024;

  // The socket's writes never block (the upgrade's answer comes through
  // the queue too). TLS with tls (the server's, which outlives the transport).
  explicit RoomTransport(boost::asio::ip::tcp::socket socket,
                         boost::asio::ssl::context* tls = nullptr);
  RoomTransport(const RoomTransport&) = delete;  // the TLS stream refers to stream_
  RoomTransport& operator=(const RoomTransport&) = delete;

  // The executor of the socket's event loop now (it changes on a move).
  executor_type get_executor() { return stream_.socket().get_executor(); }
  next_layer_type& next_layer() { return stream_; }
  const next_layer_type& next_layer() const { return stream_; }
  boost::asio::ip::tcp::socket& socket() { return stream_.socket(); }
  bool tls() const { return tls_ != nullptr; }
  // TLS only: the server's side of the TLS handshake, before anything else.
  template <class Handler>
  void handshake(Handler&& handler) {
    tls_->async_handshake(boost::asio::ssl::stream_base::server, std::forward<Handler>(handler));
  }

  // The socket moves to executor's event loop (no write under way).
  void moveTo(const executor_type& executor, boost::beast::error_code& ec);

  // Called when the WebSocket layer queued bytes of its own (set once).
  void onQueued(std::function<void()> f) { queued_ = std::move(f); }

  // A text frame: prefix, then body from byte skip on. body is kept until
  // it is written.
  void queueText(std::string_view prefix, Body body, std::size_t skip);
  void queueText(std::string text);
  void queuePing();
  // Nothing more is queued after a close frame.
  bool closeQueued() const { return closeQueued_; }
  std::size_t queuedFrames() const { return out_.size() - head_; }
  bool idle() const { return !writing_ && head_ == out_.size(); }
  // A wait for the socket to take more is under way.
  bool writing() const { return writing_; }

  // Writes what is queued. True when all of it is out now (done is not
  // called); otherwise done(error) comes once it is out or failed.
  template <class Done>
  bool write(Done done);

  // For the WebSocket layer: reads from the socket (through TLS), writes
  // into the queue.
  template <class Buffers, class Handler>
  auto async_read_some(const Buffers& buffers, Handler&& handler) {
    if (tls_) return tls_->async_read_some(buffers, std::forward<Handler>(handler));
    return stream_.socket().async_read_some(buffers, std::forward<Handler>(handler));
  }
  template <class Buffers, class Handler>
  auto async_write_some(const Buffers& buffers, Handler&& handler) {
    return boost::asio::async_initiate<Handler, void(boost::beast::error_code, std::size_t)>(
        [this](auto h, const Buffers& b) {
          std::string bytes(boost::asio::buffer_size(b), '\0');
          boost::asio::buffer_copy(boost::asio::buffer(bytes), b);
          const std::size_t n = bytes.size();
          queueRaw(std::move(bytes));
          boost::asio::post(get_executor(), boost::beast::bind_front_handler(
                                                std::move(h), boost::beast::error_code{}, n));
        },
        handler, buffers);
  }

 private:
  struct Out {
    Body body;               // the frame's bytes after head (shared), or null
    std::uint32_t skip = 0;  // bytes of body not sent (its first, the prefix's)
    std::uint8_t headBytes = 0;
    char head[10 + kMaxPrefixBytes];  // the WebSocket header and the prefix
  };
  enum class Sent { All, Blocked, Failed };
  Sent writeNow(boost::beast::error_code& ec);
  // TLS: the queue out through the TLS stream, a write's bound at a time.
  void writeTls(std::function<void(boost::beast::error_code)> done);
  friend void teardown(boost::beast::role_type role, RoomTransport& t,
                       boost::beast::error_code& ec);
  friend void asyncTeardownWhenWritten(boost::beast::role_type role, RoomTransport& t,
                                       std::function<void(boost::beast::error_code)> done,
                                       int polls);
  void queueRaw(std::string bytes);
  Out& push();
  void drained();  // all written: the queue's storage goes back to the thread

  boost::beast::tcp_stream stream_;
  std::unique_ptr<boost::asio::ssl::stream<boost::beast::tcp_stream&>> tls_;  // with TLS only
  std::string linear_;    // TLS: the frames of the write under way, end to end
  std::vector<Out> out_;  // queued, oldest first from head_
  std::size_t head_ = 0;  // the first frame not fully written
  std::size_t sent_ = 0;  // bytes of out_[head_] written already
  bool writing_ = false, closeQueued_ = false;
  std::function<void()> queued_;
};

template <class Done>
bool RoomTransport::write(Done done) {
  if (writing_) return false;
  if (tls_) {
    if (head_ == out_.size()) return true;
    writeTls(std::move(done));
    return false;
  }
  boost::beast::error_code ec;
  switch (writeNow(ec)) {
    case Sent::All:
      return true;
    case Sent::Failed:
      boost::asio::post(get_executor(), boost::beast::bind_front_handler(std::move(done), ec));
      return false;
    case Sent::Blocked:
      break;
  }
  writing_ = true;
  stream_.socket().async_wait(boost::asio::socket_base::wait_write,
                              [this, done = std::move(done)](boost::beast::error_code e) mutable {
                                writing_ = false;
                                if (e) return done(e);
                                if (write(done)) done(boost::beast::error_code{});
                              });
  return false;
}

// The WebSocket layer's teardown: once what is queued (its close frame) is
// out, the TCP connection's own teardown. Polls while a write waits for the
// socket, for at most a few seconds.
void teardown(boost::beast::role_type role, RoomTransport& t, boost::beast::error_code& ec);
void asyncTeardownWhenWritten(boost::beast::role_type role, RoomTransport& t,
                              std::function<void(boost::beast::error_code)> done, int polls);

template <class Handler>
void async_teardown(boost::beast::role_type role, RoomTransport& t, Handler&& handler) {
  auto shared = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
  asyncTeardownWhenWritten(
      role, t, [shared](boost::beast::error_code ec) { (*shared)(ec); }, 0);
}

}  // namespace zv::server::room
