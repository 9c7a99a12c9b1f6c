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
// Not thread-safe: the connection's thread only.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

  // The socket's writes never block (the upgrade's answer comes through
  // the queue too).
  explicit RoomTransport(boost::asio::ip::tcp::socket socket);

  // The executor of the socket's event loop now (it changes on a move).
  executor_type get_executor() { return stream_.socket().get_executor(); }
  next_layer_type& next_layer() { return stream_; }
  const next_layer_type& next_layer() const { return stream_; }
  boost::asio::ip::tcp::socket& socket() { return stream_.socket(); }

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

  // For the WebSocket layer: reads from the socket, writes into the queue.
  template <class Buffers, class Handler>
  auto async_read_some(const Buffers& buffers, Handler&& handler) {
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
  void queueRaw(std::string bytes);
  Out& push();
  void drained();  // all written: the queue's storage goes back to the thread

  boost::beast::tcp_stream stream_;
  std::vector<Out> out_;  // queued, oldest first from head_
  std::size_t head_ = 0;  // the first frame not fully written
  std::size_t sent_ = 0;  // bytes of out_[head_] written already
  bool writing_ = false, closeQueued_ = false;
  std::function<void()> queued_;
};

template <class Done>
bool RoomTransport::write(Done done) {
  if (writing_) return false;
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
