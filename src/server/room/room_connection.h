#pragma once
// One WebSocket connection of a room server (Boost.Beast). It reads the
// upgrade request within the core's header limits and deadline, then frames:
// the first must open a session within the opening time; after that every
// frame goes to the core. It writes the core's control frames (handshake
// replies, acknowledgements) and its session's numbered send queue through
// its transport (room_transport.h), the socket's one writer: what is queued
// when a write ends goes out together in the next, in one gathered write.
// A delivery on the connection's thread puts it on that event loop's flush
// list, flushed by one posted handler once the handlers queued in the turn
// have run: the frames of one turn share a write, and no delivery costs a
// handler of its own. Everything runs on the connection's thread (its io_context
// has that one thread) except wake(), sendControl(), close(), abort() and moveTo(), which post
// there.
//
// A connection that joins a room moves to the room's thread (moveTo): its
// socket is handed to that thread's event loop between two frames, when no
// read or write is under way, so a room and its members share one thread and
// a delivery crosses none. Handlers posted to the old thread meanwhile follow
// the connection. Pings are the connection's own (one timer on its thread),
// not the WebSocket layer's, whose timer could not move with it.
//
// With the server's certificate the connection is WSS: its transport speaks
// TLS, whose handshake comes first, within the opening time; a failed one
// closes quietly, counted in a log line at most every ten seconds.
//
// Refused and closed here, with the reason logged: a frame over the size
// limit, a binary frame, more operations than the flood limit allows, and
// any WebSocket protocol error. Pings (the connection's own keep-alive) find idle
// and half-open peers. Until a session opens, the connection holds a place
// in the opening budget and has the opening time for its upgrade request
// and its first frame together.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/metrics/instruments.h"
#include "server/room/opening_budget.h"
#include "server/room/room_transport.h"

namespace zv::server::room {

class RoomCore;
class Session;

class RoomConnection : public std::enable_shared_from_this<RoomConnection> {
 public:
  RoomConnection(std::shared_ptr<RoomCore> core, boost::asio::ip::tcp::socket socket);
  ~RoomConnection();

  void start();  // the connection's thread
  // Before start(): the connection's place in the opening budget, given
  // back once a session opens on it or it goes.
  void holdOpening(OpeningBudget::Ticket ticket);
  // The event loop the connection lives on now (any thread).
  boost::asio::any_io_executor executor() const {
    return home_.load(std::memory_order_acquire)->get_executor();
  }
  const std::string& peer() const { return peer_; }

  // Any thread: the session has more to send.
  void wake();
  // Any thread: a frame outside the numbered channel, sent before the send queue.
  void sendControl(std::string text);
  // Any thread: closes with a WebSocket close code once the queued control
  // frames are out; the session is not paused by it.
  void close(boost::beast::websocket::close_code code, std::string reason);

  // Any thread: drops the TCP connection now (a stop past its grace).
  void abort();
  // Any thread: the connection moves to the event loop of executor (an
  // io_context's) before it reads its next frame.
  void moveTo(boost::asio::any_io_executor executor);

  // Connection's thread, from the core: the connection now carries s; the client has
  // everything up to clientReceived. reply (the opening's answer) goes first.
  void attach(std::shared_ptr<Session> s, std::int64_t clientReceived, std::string reply);
  // The opening frame was answered (its check runs off this thread, and no
  // frame is read meanwhile): reading goes on. On the connection's thread.
  void resumeReading() {
    if (!closing_ && !closed_) read();
  }
  bool closing() const { return closing_ || closed_; }
  std::shared_ptr<Session> session() const { return session_; }

 private:
  // Runs f on the connection's thread, wherever the connection is by then.
  template <class F>
  void atHome(F f);
  void secure();  // the TLS handshake, before the upgrade request
  void readUpgrade();
  void accept();
  void read();
  // read(), after moving to the thread asked for, if one was (once no write
  // is under way).
  void readOrMove();
  void narrowBuffer();  // after a message: back to the first piece's size
  static constexpr std::size_t kFirstPieceBytes = 512;
  void move();
  void keepAlive();
  void onFrame();
  bool flooding();
  void flush();
  // flush() for a wake(), on the connection's thread wherever it is now.
  void flushWoken();
  // Queues what is due (control frames, the close, a ping, the send queue's
  // next frames) in the transport.
  void fill();
  RoomTransport& transport() { return ws_.next_layer(); }
  void onWritten(boost::beast::error_code ec);
  void frameAcknowledged();
  void sendAck();
  void doClose(boost::beast::websocket::close_code code, const std::string& reason);
  void fail(const std::string& reason);
  void ended(const std::string& reason);

  std::shared_ptr<RoomCore> coreRef_;  // the core outlives every connection
  RoomCore& core_;
  // no permessage-deflate: the transport writes text frames as they are
  boost::beast::websocket::stream<RoomTransport, false> ws_;
  boost::beast::flat_buffer buffer_;
  // only from the accept until the WebSocket handshake
  std::unique_ptr<boost::beast::http::request_parser<boost::beast::http::empty_body>> upgrade_;
  // first-frame deadline, then the acknowledgement delay (remade on a move)
  std::optional<boost::asio::steady_timer> timer_;
  std::optional<boost::asio::steady_timer> pinger_;  // keep-alive ticks (remade on a move)
  std::string peer_;
  std::atomic<boost::asio::io_context*> home_;
  class FlushList;
  FlushList* flushList_;  // home_'s (read and changed on its thread only)

  // the connection's thread only
  std::shared_ptr<Session> session_;
  std::vector<std::string> control_;  // frames of our own, queued before the send queue's
  std::int64_t written_ = 0;          // last send-queue seq written on this connection
  std::int64_t acked_ = 0;            // the highest seq the client acknowledged on it
  OpeningBudget::Ticket opening_;
  std::chrono::steady_clock::time_point opensBy_;  // the upgrade and the opening frame
  bool closing_ = false, closed_ = false, ackArmed_ = false, ackDue_ = false;
  bool reading_ = false, readAfterWrite_ = false, pingDue_ = false;
  std::optional<boost::asio::any_io_executor> moveTo_;  // where to move before the next read
  std::chrono::steady_clock::time_point heard_;         // last frame, ping or pong from the peer
  std::size_t unacked_ = 0;  // client frames processed since the last acknowledgement
  double tokens_ = 0;
  std::chrono::steady_clock::time_point refilled_;
  std::string closeReason_;
  boost::beast::websocket::close_code closeCode_ = boost::beast::websocket::close_code::normal;
  std::atomic<bool> wakePosted_{false};
  metrics::OpenCount open_;
};

}  // namespace zv::server::room
