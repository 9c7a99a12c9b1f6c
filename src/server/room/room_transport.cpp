/*
 * Queues a connection's outgoing frames and drains them to its socket in order, over plain TCP or
 * TLS. Text and pings wait in out_ until write() runs; bytes from the WebSocket layer also call
 * the hook set by onQueued(). The plain path gathers frames straight from the queue and keeps a
 * partly sent frame's progress in sent_, while the TLS path copies whole frames into linear_. Both
 * advance head_ and finish in drained(), which resets the queue. Once a close frame is queued,
 * later frames are dropped, and teardown waits for the queue to empty or for its polls to run out.
 */
#include "server/room/room_transport.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace zv::server::room {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

// A server frame's header (FIN, the opcode, the unmasked length).
std::size_t frameHeader(char* out, std::uint8_t opcode, std::size_t length) {
  // out needs room for 10 bytes, the longest header; the result is how many were used.
  out[0] = static_cast<char>(0x80 | opcode);
  if (length < 126) {
    out[1] = static_cast<char>(length);
    return 2;
  }
  if (length <= 0xffff) {
    // The marker 126 says that a two-byte big-endian length follows: 300 is 0x012c, so the bytes
    // are 126, 1, 44.
    out[1] = 126;
    out[2] = static_cast<char>(length >> 8);
    out[3] = static_cast<char>(length);
    return 4;
  }
  out[1] = 127;
  for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<char>(length >> (8 * (7 - i)));
  return 10;
}

// The WebSocket layer closes after a protocol error with the code alone:
// the reason says why.
std::string withReason(std::string frame) {
  // Only a close frame that holds nothing but its code is changed: 0x88, a length of 2 and two
  // code bytes. One that already has a reason passes through as it is.
  if (frame.size() != 4 || static_cast<unsigned char>(frame[0]) != 0x88 || frame[1] != 2)
    return frame;
  // The code is big-endian: 0x03 0xea gives 1002, a protocol error. The casts keep bytes above
  // 0x7f from turning negative.
  const unsigned code =
      (static_cast<unsigned char>(frame[2]) << 8) | static_cast<unsigned char>(frame[3]);
  std::string_view reason;
  if (code == beast::websocket::close_code::protocol_error)
    reason = "WebSocket protocol error";
  else if (code == beast::websocket::close_code::bad_payload)
    reason = "text frame not valid UTF-8";
  else if (code == beast::websocket::close_code::too_big)
    reason = "frame larger than the limit";
  else
    return frame;
  // The length covers the code and the reason: 2 + 24 = 26 for a protocol error. The reasons must
  // stay short, as a control frame's payload ends at 125 bytes.
  frame[1] = static_cast<char>(2 + reason.size());
  frame.append(reason);
  return frame;
}

}  // namespace

RoomTransport::RoomTransport(asio::ip::tcp::socket socket, asio::ssl::context* tls)
    : stream_(std::move(socket)) {
  beast::error_code ignored;  // a socket that cannot is broken: its first read says so
  stream_.socket().non_blocking(true, ignored);
  if (tls) tls_ = std::make_unique<asio::ssl::stream<beast::tcp_stream&>>(stream_, *tls);
}

void RoomTransport::moveTo(const executor_type& executor, beast::error_code& ec) {
  auto& socket = stream_.socket();
  // Read while the socket still holds the descriptor: assign() needs the protocol, and a failure
  // here leaves the socket where it was.
  const auto protocol = socket.local_endpoint(ec).protocol();
  if (ec) return;
  const auto fd = socket.release(ec);
  if (ec) return;
  asio::ip::tcp::socket moved(executor);
  moved.assign(protocol, fd, ec);
  // release() gave the descriptor up and assign() did not take it, so nothing else would close it.
  // The transport is left without an open socket.
  if (ec) {
    ::close(fd);
    return;
  }
  moved.non_blocking(true, ec);
  // The socket is replaced inside stream_, which tls_ refers to; get_executor() gives the new loop
  // from here on.
  socket = std::move(moved);
}

// The queue's storage is the thread's while frames wait: most of the time
// a connection has none (its frames go out as they are queued), so spare
// vectors are kept per thread, not per connection.
namespace {
template <class V>
std::vector<V>& spares() {
  thread_local std::vector<V> pool;
  return pool;
}
}  // namespace

RoomTransport::Out& RoomTransport::push() {
  // No capacity means a new queue or one whose storage drained() gave away. Pooled vectors were
  // cleared before they went in.
  if (out_.capacity() == 0) {
    auto& pool = spares<std::vector<Out>>();
    if (!pool.empty()) {
      out_ = std::move(pool.back());
      pool.pop_back();
    } else {
      out_.reserve(8);
    }
  }
  // The reference holds only until the next push(), which may reallocate the queue.
  return out_.emplace_back();
}

void RoomTransport::drained() {
  out_.clear();
  head_ = 0;
  constexpr std::size_t kSpares = 64, kLargest = 4 * kMaxFramesPerWrite;
  auto& pool = spares<std::vector<Out>>();
  // A thread keeps at most 64 vectors, each with room for at most 256 frames, so a burst's storage
  // does not stay in the pool.
  if (pool.size() < kSpares && out_.capacity() <= kLargest) pool.push_back(std::move(out_));
  out_ = {};
}

void RoomTransport::queueText(std::string_view prefix, Body body, std::size_t skip) {
  if (closeQueued_) return;
  // head has room for the longest header and 64 bytes more, so a longer prefix is cut without an
  // error.
  prefix = prefix.substr(0, kMaxPrefixBytes);
  Out& o = push();
  // body must not be null and skip must not pass its end, or the length wraps. A prefix of 10 and
  // a body of 200 with skip 1 give 209, so a 4-byte header and headBytes of 14.
  const std::size_t length = prefix.size() + body->size() - skip;
  const std::size_t h = frameHeader(o.head, 0x1, length);
  if (!prefix.empty()) std::memcpy(o.head + h, prefix.data(), prefix.size());
  o.headBytes = static_cast<std::uint8_t>(h + prefix.size());
  o.skip = static_cast<std::uint32_t>(skip);
  o.body = std::move(body);
}

void RoomTransport::queueText(std::string text) {
  queueText({}, std::make_shared<const std::string>(std::move(text)), 0);
}

void RoomTransport::queuePing() {
  if (closeQueued_) return;
  Out& o = push();
  // A ping has no payload and leaves body null, which is why both writers test it.
  o.headBytes = static_cast<std::uint8_t>(frameHeader(o.head, 0x9, 0));
}

void RoomTransport::queueRaw(std::string bytes) {
  if (closeQueued_ || bytes.empty()) return;
  // Its close frame is the last thing it writes: nothing goes after it.
  if (static_cast<unsigned char>(bytes[0]) == 0x88) {
    closeQueued_ = true;
    bytes = withReason(std::move(bytes));
  }
  // These bytes carry their own header, so headBytes stays 0 and the whole frame lies in body.
  Out& o = push();
  o.body = std::make_shared<const std::string>(std::move(bytes));
  if (queued_) queued_();
}

RoomTransport::Sent RoomTransport::writeNow(beast::error_code& ec) {
  // A frame takes up to two entries, one for head and one for body.
  std::array<iovec, 2 * kMaxFramesPerWrite> iov;
  const int fd = stream_.socket().native_handle();
  while (head_ < out_.size()) {
    // sent_ is used up across the first frame's two parts: with headBytes 14 and sent_ 20, the
    // head is passed over and the body resumes 6 bytes further on.
    std::size_t n = 0, bytes = 0, skip = sent_;
    // The byte bound is tested before a frame is added, so the last one may overshoot it and a
    // single huge frame still goes.
    for (std::size_t i = head_; i < out_.size() && n + 2 <= iov.size() && bytes < kMaxBytesPerWrite;
         ++i) {
      const Out& o = out_[i];
      if (skip < o.headBytes) {
        iov[n++] = {const_cast<char*>(o.head) + skip, o.headBytes - skip};
        bytes += o.headBytes - skip;
        skip = 0;
      } else {
        skip -= o.headBytes;
      }
      if (o.body && o.body->size() > o.skip + skip) {
        const std::size_t len = o.body->size() - o.skip - skip;
        iov[n++] = {const_cast<char*>(o.body->data()) + o.skip + skip, len};
        bytes += len;
      }
      skip = 0;
    }
    msghdr msg{};
    msg.msg_iov = iov.data();
    msg.msg_iovlen = n;
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
    // would end the process.
    const ssize_t wrote = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Sent::Blocked;
      ec = beast::error_code(errno, boost::system::system_category());
      return Sent::Failed;
    }
    // Drop what is out; a frame written in part keeps its place.
    std::size_t left = static_cast<std::size_t>(wrote) + sent_;
    sent_ = 0;
    while (head_ < out_.size()) {
      const Out& o = out_[head_];
      const std::size_t size = o.headBytes + (o.body ? o.body->size() - o.skip : 0);
      // left counts from the start of the frame at head_. With sent_ 20 and 300 bytes written it
      // is 320: a 213-byte frame is done, and 107 becomes the next one's sent_.
      if (left < size) {
        sent_ = left;
        break;
      }
      left -= size;
      out_[head_].body.reset();
      ++head_;
    }
    if (head_ == out_.size()) {
      drained();
      return Sent::All;
    }
    if (static_cast<std::size_t>(wrote) < bytes) return Sent::Blocked;  // the socket is full
  }
  return Sent::All;
}

void RoomTransport::writeTls(std::function<void(beast::error_code)> done) {
  // Whole frames, as many as one write takes.
  linear_.clear();
  std::size_t frames = 0;
  for (std::size_t i = head_;
       i < out_.size() && frames < kMaxFramesPerWrite && linear_.size() < kMaxBytesPerWrite;
       ++i, ++frames) {
    const Out& o = out_[i];
    linear_.append(o.head, o.headBytes);
    if (o.body) linear_.append(o.body->data() + o.skip, o.body->size() - o.skip);
  }
  // While this is set write() returns at once, so linear_ stays unchanged until TLS has taken it.
  writing_ = true;
  asio::async_write(
      *tls_, asio::buffer(linear_),
      [this, frames, done = std::move(done)](beast::error_code ec, std::size_t) mutable {
        writing_ = false;
        if (ec) return done(ec);
        // Frames may have been queued during the write; only the ones copied into linear_ are
        // dropped, and the rest go out before done is called.
        for (std::size_t i = 0; i < frames; ++i) out_[head_++].body.reset();
        if (head_ < out_.size()) return writeTls(std::move(done));
        drained();
        // A burst's buffer goes; a small one stays for the next write.
        if (linear_.capacity() > kKeptLinearBytes) linear_ = std::string();
        done(beast::error_code{});
      });
}

void teardown(beast::role_type role, RoomTransport& t, beast::error_code& ec) {
  if (t.tls_) {
    t.tls_->shutdown(ec);
    return;
  }
  beast::websocket::teardown(role, t.socket(), ec);
}

void asyncTeardownWhenWritten(beast::role_type role, RoomTransport& t,
                              std::function<void(beast::error_code)> done, int polls) {
  constexpr int kPolls = 300;  // of 10 ms
  // Over TLS the end is a close_notify (and the peer's), once the close frame is out.
  if (t.idle() && t.tls_) return t.tls_->async_shutdown(std::move(done));
  // After 300 polls, about 3 seconds, the TCP teardown runs even with frames unsent, over TLS too.
  if (t.idle() || polls >= kPolls)
    return beast::websocket::async_teardown(role, t.socket(), std::move(done));
  // The handler holds the timer, which would otherwise be destroyed on return and cancel the wait.
  // Each poll asks for the executor again, so it follows a moved socket; t must outlive the
  // polling.
  auto timer =
      std::make_shared<asio::steady_timer>(t.get_executor(), std::chrono::milliseconds(10));
  timer->async_wait([role, &t, done = std::move(done), polls, timer](beast::error_code) mutable {
    asyncTeardownWhenWritten(role, t, std::move(done), polls + 1);
  });
}

}  // namespace zv::server::room
