#include "server/room/room_connection.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "server/metrics/server_metrics.h"
#include "server/room/plain_frame.h"
#include "server/room/room_core.h"
#include "server/room/room_session.h"
#include "server/room/room_wire.h"

namespace zv::server::room {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ws = beast::websocket;

namespace {
asio::io_context* contextOf(const asio::any_io_executor& e) {
  return &static_cast<asio::io_context&>(asio::query(e, asio::execution::context));
}
}  // namespace

// The connections of one event loop (one thread) woken during its current
// turn: one posted handler flushes them all once the handlers queued now
// have run, and the input that arrived meanwhile with them (it goes round
// once more: no timer, only what is there already), so the deliveries of one
// turn to a connection share a write and a delivery costs no handler of its
// own. At 100,000 deliveries a second that is about three frames a write
// rather than two. Its event loop's thread only.
class RoomConnection::FlushList : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;
  explicit FlushList(asio::execution_context& context)
      : service(context), io_(static_cast<asio::io_context&>(context)) {}

  void add(std::weak_ptr<RoomConnection> c) {
    dirty_.push_back(std::move(c));
    if (posted_) return;
    posted_ = true;
    asio::post(io_, [this] { run(); });
  }

 private:
  void run() {
    if (!again_) {
      again_ = true;
      asio::post(io_, [this] { run(); });
      return;
    }
    again_ = false;
    posted_ = false;
    running_.swap(dirty_);
    for (auto& w : running_)
      if (auto c = w.lock()) c->flushWoken();
    running_.clear();
  }
  void shutdown() override {
    dirty_.clear();
    running_.clear();
  }

  asio::io_context& io_;
  std::vector<std::weak_ptr<RoomConnection>> dirty_, running_;
  bool posted_ = false, again_ = false;
};

namespace {

// {"seq":N,"received":M, (59 bytes at most).
std::size_t seqPrefix(char (&out)[RoomTransport::kMaxPrefixBytes], std::int64_t seq,
                      std::int64_t received) {
  constexpr std::string_view a = "{\"seq\":", b = ",\"received\":";
  char* p = std::copy(a.begin(), a.end(), out);
  p = std::to_chars(p, p + 20, seq).ptr;
  p = std::copy(b.begin(), b.end(), p);
  p = std::to_chars(p, p + 20, received).ptr;
  *p++ = ',';
  return static_cast<std::size_t>(p - out);
}
}  // namespace

RoomConnection::RoomConnection(std::shared_ptr<RoomCore> core, asio::ip::tcp::socket socket)
    : coreRef_(std::move(core)),
      core_(*coreRef_),
      ws_(std::move(socket), core_.tls()),
      timer_(std::in_place, ws_.get_executor()),
      pinger_(std::in_place, ws_.get_executor()),
      home_(contextOf(ws_.get_executor())),
      flushList_(&asio::use_service<FlushList>(*home_.load())),
      open_(metrics::server().connections(metrics::PortKind::Room)) {
  // The WebSocket layer's own frames (pongs, closes) go out at once, in
  // their place in the queue.
  transport().onQueued([this] { flush(); });
  beast::error_code ec;
  auto remote = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
  if (!ec) peer_ = remote.address().to_string() + ":" + std::to_string(remote.port());
}

RoomConnection::~RoomConnection() {
  core_.registry().remove(this);
}

void RoomConnection::start() {
  core_.registry().busy(this);
  opensBy_ = std::chrono::steady_clock::now() + core_.options().openingTimeout;
  const auto& limits = core_.options().limits;
  upgrade_ = std::make_unique<http::request_parser<http::empty_body>>();
  upgrade_->header_limit(limits.maxHeaderBytes);
  upgrade_->body_limit(0);
  if (transport().tls()) return secure();
  readUpgrade();
}

// The TLS handshake shares the opening's deadline. A failed one (a plain
// client, a scanner, an unknown certificate on the client's side) ends the
// connection without a session; the core logs such ends in bulk.
void RoomConnection::secure() {
  beast::get_lowest_layer(ws_).expires_at(opensBy_);
  transport().handshake([self = shared_from_this()](beast::error_code ec) {
    if (self->closing_ || self->closed_) return self->ended(self->closeReason_);
    if (ec) {
      self->core_.refusedTls(self->peer_, ec.message());
      return self->ended("");
    }
    self->readUpgrade();
  });
}

void RoomConnection::holdOpening(OpeningBudget::Ticket ticket) {
  opening_ = std::move(ticket);
  // Its place may go to a newer connection: then it is closed on its own thread.
  opening_.onEvicted([w = weak_from_this()] {
    if (auto c = w.lock()) c->abort();
  });
}

void RoomConnection::readUpgrade() {
  // The upgrade and the opening frame share one deadline, shorter than
  // the HTTP core's: a socket that never authenticates holds its place in
  // the opening budget briefly.
  beast::get_lowest_layer(ws_).expires_at(opensBy_);
  auto read = [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return self->ended("no WebSocket upgrade request (" + ec.message() + ")");
    if (!ws::is_upgrade(self->upgrade_->get()))
      return self->ended("not a WebSocket upgrade request");
    self->accept();
  };
  // Through TLS, which reads from the TCP stream under its deadline.
  if (transport().tls()) return http::async_read(transport(), buffer_, *upgrade_, std::move(read));
  http::async_read(beast::get_lowest_layer(ws_), buffer_, *upgrade_, std::move(read));
}

void RoomConnection::accept() {
  const auto& o = core_.options();
  beast::get_lowest_layer(ws_).expires_never();
  ws::stream_base::timeout t{};
  t.handshake_timeout = o.limits.headerTimeout;
  // Pings are the connection's own (keepAlive()): the stream's timer stays
  // on the thread the stream was made on.
  t.idle_timeout = ws::stream_base::none();
  t.keep_alive_pings = false;
  ws_.set_option(t);
  ws_.control_callback(
      [this](ws::frame_type, beast::string_view) { heard_ = std::chrono::steady_clock::now(); });
  ws_.read_message_max(0);  // read() applies maxFrameBytes itself
  ws_.auto_fragment(false);
  ws_.text(true);
  // The transport writes text frames as they are: no compression.
  ws::permessage_deflate deflate;
  deflate.server_enable = false;
  ws_.set_option(deflate);
  ws_.async_accept(upgrade_->release(), [self = shared_from_this()](beast::error_code ec) {
    self->upgrade_.reset();
    if (ec) return self->ended("WebSocket handshake failed (" + ec.message() + ")");
    self->narrowBuffer();
    // The closing handshake is bounded by the connection's own timer (the
    // stream's stays on the thread it was made on).
    ws::stream_base::timeout none{};
    none.handshake_timeout = ws::stream_base::none();
    none.idle_timeout = ws::stream_base::none();
    none.keep_alive_pings = false;
    self->ws_.set_option(none);
    self->tokens_ = self->core_.options().floodBurst;
    self->refilled_ = self->heard_ = std::chrono::steady_clock::now();
    // The opening frame must come by the opening's deadline.
    self->timer_->expires_at(self->opensBy_);
    self->timer_->async_wait(
        [w = std::weak_ptr(self), io = self->home_.load()](boost::system::error_code e) {
          auto c = w.lock();
          if (e || !c || c->home_.load(std::memory_order_acquire) != io) return;
          if (c->session_ || c->closing_) return;
          c->fail("no connect or recover within the opening time");
        });
    self->keepAlive();
    self->read();
  });
}

// A ping once the peer was quiet for half the idle time, and the end when
// it stayed quiet for all of it.
void RoomConnection::keepAlive() {
  const auto idle = core_.options().keepAlive;
  if (idle <= std::chrono::milliseconds::zero()) return;
  const auto quiet = std::chrono::steady_clock::now() - heard_;
  if (quiet >= idle) {
    closed_ = true;
    closeReason_ = "no answer to pings";
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);  // the read reports it
    return;
  }
  const bool ping = quiet >= idle / 2;
  if (ping && !closing_) {
    pingDue_ = true;
    flush();
  }
  pinger_->expires_at(heard_ + (ping ? idle : idle / 2));
  pinger_->async_wait([w = weak_from_this(), io = home_.load()](boost::system::error_code ec) {
    auto c = w.lock();
    // Fired on the thread the connection left: its successor is armed there.
    if (ec || !c || c->home_.load(std::memory_order_acquire) != io || c->closed_) return;
    c->keepAlive();
  });
}

void RoomConnection::moveTo(asio::any_io_executor executor) {
  auto asked = [self = shared_from_this(), executor = std::move(executor)] {
    if (self->closing_ || self->closed_ || contextOf(executor) == self->home_.load()) return;
    self->moveTo_ = executor;
  };
  // Asked while handling a frame (a join answered at once): moved before
  // the next read.
  if (home_.load(std::memory_order_acquire)->get_executor().running_in_this_thread())
    return asked();
  atHome(std::move(asked));
}

void RoomConnection::readOrMove() {
  if (moveTo_ && transport().writing()) {
    readAfterWrite_ = true;  // onWritten moves and reads
    return;
  }
  if (moveTo_) return move();
  read();
}

// Between frames, with no read or write under way: the socket goes to the
// new event loop, and so do the timers; reading goes on there.
void RoomConnection::move() {
  auto to = std::move(*moveTo_);
  moveTo_.reset();
  beast::error_code ec;
  transport().moveTo(to, ec);
  if (ec && transport().socket().is_open()) return read();  // broken already: the read says so
  if (ec) return ended("cannot move the connection: " + ec.message());
  // Waits of the old timers end on the old thread as cancelled, touching
  // nothing; the new ones are armed here.
  timer_->cancel();
  timer_.emplace(to);
  pinger_->cancel();
  pinger_.emplace(to);
  ackArmed_ = false;
  core_.countMove();
  flushList_ = &asio::use_service<FlushList>(*contextOf(to));
  home_.store(contextOf(to), std::memory_order_release);
  // From here on the connection is the new thread's: this one touches it no more.
  asio::post(to, [self = shared_from_this()] {
    if (self->closed_) return;
    if (!self->closing_) {
      if (self->unacked_ > 0) self->sendAck();
      self->keepAlive();
      self->read();
    }
    self->flush();
  });
}

template <class F>
void RoomConnection::atHome(F f) {
  auto* io = home_.load(std::memory_order_acquire);
  asio::post(*io, [this, io, f = std::move(f)]() mutable {
    // Moved meanwhile: the posted call follows the connection.
    if (home_.load(std::memory_order_acquire) != io) return atHome(std::move(f));
    f();
  });
}

// A message is read in pieces of at most what the frame limit leaves, so that
// one over it is refused here with its reason: the WebSocket library's own
// limit would close with the code alone.
void RoomConnection::read() {
  reading_ = true;
  const std::size_t max = core_.options().maxFrameBytes;
  const std::size_t room = max + 1 - std::min(buffer_.size(), max);
  ws_.async_read_some(
      buffer_, room, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        self->reading_ = false;
        if (!ec) self->heard_ = std::chrono::steady_clock::now();
        if (!ec) {
          if (self->buffer_.size() > self->core_.options().maxFrameBytes) {
            self->buffer_.consume(self->buffer_.size());
            return self->doClose(ws::close_code::too_big, "frame larger than the limit");
          }
          if (!self->ws_.is_message_done()) {
            self->buffer_.max_size(std::numeric_limits<std::size_t>::max());
            return self->read();  // the rest of it
          }
          return self->onFrame();
        }
        if (self->closing_ || self->closed_) return self->ended(self->closeReason_);
        if (ec == ws::error::closed) return self->ended("closed by the client");
        // Bad framing: Beast has failed the connection already; it ends the session.
        if (ec.category() == ws::make_error_code(ws::error::closed).category())
          return self->fail("WebSocket protocol error: " + ec.message());
        self->ended(ec == beast::error::timeout ? "no answer to pings" : ec.message());
      });
}

// A message is read into a small buffer first: nearly every frame fits in
// it, and a connection waiting for its next frame (most of them, most of the
// time) holds no more. A larger one widens it until the message is read.
void RoomConnection::narrowBuffer() {
  if (buffer_.size() != 0) return;
  if (buffer_.capacity() > kFirstPieceBytes) buffer_.shrink_to_fit();
  buffer_.max_size(kFirstPieceBytes);
}

bool RoomConnection::flooding() {
  const auto& o = core_.options();
  auto now = std::chrono::steady_clock::now();
  tokens_ =
      std::min(o.floodBurst,
               tokens_ + std::chrono::duration<double>(now - refilled_).count() * o.floodPerSecond);
  refilled_ = now;
  if (tokens_ < 1) return true;
  tokens_ -= 1;
  return false;
}

void RoomConnection::onFrame() {
  if (!ws_.got_text()) {
    buffer_.consume(buffer_.size());
    return doClose(ws::close_code::unknown_data, "binary frame");
  }
  const auto bytes = buffer_.data();
  const std::string_view frame(static_cast<const char*>(bytes.data()), bytes.size());
  auto plain = decodePlainFrame(frame);
  Decoded d = plain ? std::move(*plain) : decodeClientFrame(frame);
  buffer_.consume(buffer_.size());
  narrowBuffer();
  const ClientFrame& f = d.frame;
  // The flood limit counts operations: an acknowledgement of frames not
  // acknowledged before is free (there are no more of those than frames
  // sent), one that acknowledges nothing new counts like any frame.
  const bool freeAck = d.fatal.empty() && session_ && f.op == Op::Ack && f.received > acked_;
  if (!freeAck && flooding())
    return doClose(ws::close_code::policy_error, "too many frames (flood)");
  if (!d.fatal.empty()) return doClose(ws::close_code::policy_error, d.fatal);
  auto self = shared_from_this();
  if (!session_) {
    return core_.opening(self, f);  // it resumes reading once the frame is answered
  } else if (f.op == Op::Ack) {
    if (!session_->acknowledged(f.received))
      return doClose(ws::close_code::policy_error, "acknowledged frames never sent");
    acked_ = std::max(acked_, f.received);
  } else {
    switch (session_->inbound(f.seq)) {
      case Session::Inbound::Duplicate:
        break;  // sent again after a recovery; already handled
      case Session::Inbound::Gap:
        return doClose(ws::close_code::policy_error, "frames out of order");
      case Session::Inbound::Fresh:
        core_.operation(self, session_, f);
        frameAcknowledged();
        break;
    }
  }
  if (!closing_ && !closed_) readOrMove();
}

void RoomConnection::frameAcknowledged() {
  if (++unacked_ >= core_.options().ackEvery) return sendAck();
  if (ackArmed_) return;
  ackArmed_ = true;
  timer_->expires_after(core_.options().ackDelay);
  timer_->async_wait([w = weak_from_this(), io = home_.load()](boost::system::error_code ec) {
    auto c = w.lock();
    if (!c || ec || c->home_.load(std::memory_order_acquire) != io) return;
    c->ackArmed_ = false;
    if (c->unacked_ > 0) c->sendAck();
  });
}

// The acknowledgement goes with the turn's flush, and only when no numbered
// frame of that flush carries it (each says what the server has received):
// a client's frame answered by a delivery in the same turn needs none.
void RoomConnection::sendAck() {
  unacked_ = 0;
  if (!session_) return;
  ackDue_ = true;
  wake();
}

void RoomConnection::attach(std::shared_ptr<Session> s, std::int64_t clientReceived,
                            std::string reply) {
  session_ = std::move(s);
  opening_.release();  // a player now, out of the opening budget
  control_.push_back(std::move(reply));
  written_ = clientReceived;
  acked_ = clientReceived;
  flush();
}

void RoomConnection::wake() {
  if (wakePosted_.exchange(true)) return;
  if (home_.load(std::memory_order_acquire)->get_executor().running_in_this_thread())
    return flushList_->add(weak_from_this());
  atHome([self = shared_from_this()] { self->flushWoken(); });
}

void RoomConnection::flushWoken() {
  if (!home_.load(std::memory_order_acquire)->get_executor().running_in_this_thread())
    return atHome([self = shared_from_this()] { self->flushWoken(); });  // moved meanwhile
  wakePosted_ = false;
  flush();
}

void RoomConnection::sendControl(std::string text) {
  atHome([self = shared_from_this(), text = std::move(text)]() mutable {
    if (self->closed_) return;
    self->control_.push_back(std::move(text));
    self->flush();
  });
}

void RoomConnection::close(ws::close_code code, std::string reason) {
  atHome([self = shared_from_this(), code, reason = std::move(reason)] {
    self->doClose(code, reason);
  });
}

void RoomConnection::abort() {
  atHome([self = shared_from_this()] {
    self->closing_ = self->closed_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(self->ws_).socket().close(ignored);
  });
}

void RoomConnection::flush() {
  auto& t = transport();
  if (t.writing()) return;
  if (!closed_ && !upgrade_) fill();
  if (t.idle()) return;
  if (!t.write([self = shared_from_this()](beast::error_code ec) { self->onWritten(ec); })) return;
  // All out now; frames past one write's bound go in the next turn, so
  // one busy connection does not hold its thread.
  if (!closed_ && session_ && session_->next(written_)) wake();
}

void RoomConnection::fill() {
  auto& t = transport();
  for (std::size_t i = 0; i < control_.size(); ++i) t.queueText(std::move(control_[i]));
  control_.clear();
  if (closing_) {
    // Everything queued before the close is out: now the closing handshake,
    // which the peer has the header time to answer.
    closed_ = true;
    pinger_->cancel();
    timer_->expires_after(core_.options().limits.headerTimeout);
    timer_->async_wait([w = weak_from_this(), io = home_.load()](boost::system::error_code e) {
      auto c = w.lock();
      if (e || !c || c->home_.load(std::memory_order_acquire) != io) return;
      beast::error_code ignored;
      beast::get_lowest_layer(c->ws_).socket().close(ignored);
    });
    ws_.async_close(ws::close_reason(closeCode_, closeReason_.substr(0, 120)),
                    [self = shared_from_this()](beast::error_code) {
                      self->timer_->cancel();
                      beast::error_code ignored;
                      beast::get_lowest_layer(self->ws_).socket().close(ignored);
                    });
    return;
  }
  if (pingDue_) {
    pingDue_ = false;
    t.queuePing();
  }
  if (!session_) return;
  // {"seq":N,"received":M, + the body after its opening brace. The frame
  // acknowledges the client's frames too, so a separate ack goes only when
  // nothing else does within the delay.
  std::size_t bytes = 0;
  std::int64_t received = -1;
  while (t.queuedFrames() < RoomTransport::kMaxFramesPerWrite &&
         bytes < RoomTransport::kMaxBytesPerWrite) {
    auto next = session_->next(written_);
    if (!next) break;
    if (received < 0) received = session_->received();
    written_ = next->seq;
    char prefix[RoomTransport::kMaxPrefixBytes];
    const std::size_t n = seqPrefix(prefix, written_, received);
    bytes += next->body->size();
    t.queueText(std::string_view(prefix, n), std::move(next->body), 1);
  }
  if (received >= 0) {
    unacked_ = 0;
    ackDue_ = false;
  } else if (ackDue_) {
    ackDue_ = false;
    Json j;
    j["op"] = "ack";
    j["received"] = session_->received();
    t.queueText(text(j));
  }
}

void RoomConnection::onWritten(beast::error_code ec) {
  if (ec) {
    // Reading waited for this write (to move): no read reports the loss.
    if (readAfterWrite_) {
      readAfterWrite_ = false;
      return ended(ec.message());
    }
    // The read side sees the same failure and reports the loss.
    closed_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    return;
  }
  if (readAfterWrite_) {
    readAfterWrite_ = false;
    if (!closing_ && !closed_ && moveTo_) return move();  // it flushes on the new thread
    if (!closing_ && !closed_) read();
  }
  flush();
}

void RoomConnection::doClose(ws::close_code code, const std::string& reason) {
  if (closing_ || closed_) return;
  closing_ = true;
  closeCode_ = code;
  closeReason_ = reason;
  if (code != ws::close_code::normal && code != ws::close_code::going_away) {
    // Refused for what the client sent: say so, and end its session.
    if (session_) {
      core_.log("closed " + peer_ + " (" + session_->user() + "): " + reason);
      core_.end(session_, reason);
    } else {
      core_.closedWithoutSession(peer_, reason);
    }
  }
  if (upgrade_) {
    // Still before the WebSocket handshake: nothing to say, just close.
    closed_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    return;
  }
  flush();
}

void RoomConnection::fail(const std::string& reason) {
  // Goes out as a policy error, so it ends the session instead of pausing it.
  doClose(ws::close_code::policy_error, reason);
}

// The connection is over: a lost one pauses its session.
void RoomConnection::ended(const std::string& reason) {
  bool onPurpose = closing_;
  closed_ = true;
  opening_.release();
  timer_->cancel();
  pinger_->cancel();
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
  if (!onPurpose) {
    if (session_)
      core_.lost(shared_from_this(), session_, reason);
    else if (!reason.empty())
      core_.closedWithoutSession(peer_, reason);
  }
  core_.registry().remove(this);
}

}  // namespace zv::server::room
