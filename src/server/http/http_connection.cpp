/*
 * Serves HTTP requests over plain TCP or TLS, one at a time per connection. A connection waits,
 * reads and checks the header, reads the body, hands the request to its route's handler and writes
 * the reply, then waits again or closes. Pending callbacks hold a shared_ptr to the connection;
 * while a handler works, its HttpResponder does. Members have no lock, so calls must run on the
 * connection's executor, where HttpResponder posts its replies. The connection must be in the
 * registry before start(), since the registry ignores reports from one it does not know.
 */
#include "server/http/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <atomic>
#include <iterator>
#include <optional>
#include <type_traits>

#include "server/metrics/server_metrics.h"

namespace zv::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// What the first read of a request takes from the socket at most.
constexpr std::size_t kFirstRead = 1024;
// After an error reply: how much more of the request is read and dropped, and
// for how long, before the connection is closed.
constexpr std::size_t kLingerBytes = 256 * 1024;
// Set once for the whole linger and not renewed per read, so a client that keeps sending cannot
// stretch it.
constexpr std::chrono::milliseconds kLingerTime{1000};
// How long a TLS connection that ends waits for the client's close_notify.
constexpr std::chrono::milliseconds kTlsShutdownTime{1000};

// Cuts the query off: "/a/b?x=1" gives "/a/b", and a target without '?' is returned whole. The
// result is a view into the target, so it must be copied before the parser goes.
std::string_view pathOf(beast::string_view target) {
  std::string_view t(target.data(), target.size());
  return t.substr(0, t.find('?'));
}

// One state machine for both transports; the parts that differ are chosen at compile time with if
// constexpr.
template <bool Tls>
class Connection final : public HttpConnection {
 public:
  using Stream = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

  Connection(HttpContext& context, asio::ip::tcp::socket socket);
  // Covers a connection that is destroyed without closeNow(). After closeNow() the entry is
  // already gone and the call does nothing.
  ~Connection() override { ctx_.registry.remove(this); }

  void start() override;
  void closeIfIdle() override;
  void drain() override;
  void answer(int status, std::string body) override;
  void abandoned() override;
  asio::any_io_executor executor() override { return stream_.get_executor(); }

 private:
  // The usual path is Handshake (TLS only), Idle, Reading, Answering, Writing, then Idle again or
  // Closing and Closed. A refused request goes from Reading straight to Writing. Callbacks compare
  // the state when they resume, because drain() or closeIfIdle() may have closed the connection in
  // between.
  enum class State { Handshake, Idle, Reading, Answering, Writing, Closing, Closed };

  // Needs an owning shared_ptr to exist already, so it cannot be used in the constructor; that is
  // why the first read begins in start().
  std::shared_ptr<Connection> self() {
    return std::static_pointer_cast<Connection>(shared_from_this());
  }
  beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream_); }
  void waitForRequest();
  void readHeader();
  void onHeader(beast::error_code ec);
  void readBody();
  void onBody(beast::error_code ec);
  void dispatch();
  // Replies status; keepAlive false closes afterwards (draining when linger).
  // A handler's reply (from set) has its route's content type and challenge.
  void write(int status, std::string body, bool keepAlive, bool linger, const char* allow = nullptr,
             const HttpRoute* from = nullptr);
  void refuse(int status, const std::string& message, const char* allow = nullptr);
  void lingerThenClose();
  // The reply is out and the connection ends: over TLS with a close_notify.
  void finish();
  void closeNow();
  bool readFailed(beast::error_code ec);

  HttpContext& ctx_;
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  // A member because the asynchronous write refers to it until its callback runs.
  std::optional<http::response<http::string_body>> response_;
  // Points into ctx_.routes, so the routes must not be moved or resized while connections are
  // open.
  const HttpRoute* route_ = nullptr;
  std::string peer_;
  State state_ = State::Idle;
  // keepAlive_ and version_ are copied from the request in dispatch(), since the parser is gone by
  // the time the answer is written. Once set, draining_ is never cleared.
  bool keepAlive_ = false, draining_ = false;
  unsigned version_ = 11;
  std::size_t drained_ = 0;
  metrics::Clock::time_point dispatched_{};
  metrics::OpenCount open_;
  char scratch_[4096];
};

template <bool Tls>
Connection<Tls>::Connection(HttpContext& context, asio::ip::tcp::socket socket)
    : ctx_(context),
      stream_([&]() -> Stream {
        // The lambda picks the constructor arguments for the stream type. The TLS branch
        // dereferences context.tls, so Connection<true> may only be made when that is set, as
        // makeHttpConnection() does.
        if constexpr (Tls)
          return Stream(std::move(socket), *context.tls);
        else
          return Stream(std::move(socket));
      }()),
      // Room for the largest header plus one read; bodies go to the parser.
      buffer_(context.limits.maxHeaderBytes + kFirstRead + 8 * 1024),
      open_(metrics::server().connections(metrics::PortKind::Http)) {
  // If the client has already gone, the address cannot be read and peer_ stays empty; the first
  // read or the handshake then reports the failure.
  beast::error_code ec;
  auto remote = tcp().socket().remote_endpoint(ec);
  if (!ec) peer_ = remote.address().to_string();
}

template <bool Tls>
void Connection<Tls>::start() {
  if constexpr (Tls) {
    // The handshake has the header time; meanwhile the connection may be
    // closed for a new one at the cap, as an idle one would be.
    state_ = State::Handshake;
    // State and registry are set first, then draining_ is checked, so a connection told to drain
    // before it started closes without a handshake.
    ctx_.registry.idle(this);
    if (draining_) return closeNow();
    tcp().expires_after(ctx_.limits.headerTimeout);
    stream_.async_handshake(asio::ssl::stream_base::server, [self = self()](beast::error_code ec) {
      // A handshake can succeed just as the connection is being closed; the state check keeps it
      // from going back to Idle.
      if (ec || self->state_ != State::Handshake) return self->closeNow();
      self->waitForRequest();
    });
  } else {
    waitForRequest();
  }
}

// The start of each round, for a new connection and after a reply that keeps the connection open.
// A drain() that came while the reply was being written takes effect here.
template <bool Tls>
void Connection<Tls>::waitForRequest() {
  state_ = State::Idle;
  ctx_.registry.idle(this);
  if (draining_) return closeNow();
  // One read can bring the end of one request and the start of the next. Waiting on the socket
  // then could stall until the idle time ran out, although the data is already in buffer_.
  if (buffer_.size() > 0) return readHeader();  // the next request is already here
  tcp().expires_after(ctx_.limits.idleTimeout);
  stream_.async_read_some(buffer_.prepare(kFirstRead),
                          [self = self()](beast::error_code ec, std::size_t n) {
                            // The bytes are committed before the parser starts, so
                            // async_read_header() finds them in buffer_ and reads only what is
                            // missing.
                            self->buffer_.commit(n);
                            if (ec || self->state_ != State::Idle) return self->closeNow();
                            self->readHeader();
                          });
}

// Looks at the state again, so a connection that has begun to read a request since it was picked
// as idle stays open.
template <bool Tls>
void Connection<Tls>::closeIfIdle() {
  if (state_ == State::Idle || state_ == State::Handshake) closeNow();
}

// Closes at once where no reply is due. In Answering and Writing only the flag is set: the reply
// still goes out, and waitForRequest(), finish() or lingerThenClose() closes afterwards.
template <bool Tls>
void Connection<Tls>::drain() {
  draining_ = true;
  if (state_ == State::Idle || state_ == State::Handshake || state_ == State::Reading ||
      state_ == State::Closing)
    closeNow();
}

template <bool Tls>
void Connection<Tls>::readHeader() {
  state_ = State::Reading;
  ctx_.registry.busy(this);
  // A Beast parser handles a single message, so each request gets a new one, and the limits have
  // to be set again with it.
  parser_.emplace();
  parser_->header_limit(ctx_.limits.maxHeaderBytes);
  parser_->body_limit(ctx_.limits.maxBodyBytes);
  // One deadline for the whole header, however slowly it trickles in.
  tcp().expires_after(ctx_.limits.headerTimeout);
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = self()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
}

// Answers a failed read; true when it did (the caller stops).
template <bool Tls>
bool Connection<Tls>::readFailed(beast::error_code ec) {
  if (!ec) return false;
  // The connection was closed while the read was pending, so the error is just the cancelled
  // operation.
  if (state_ != State::Reading) {
    closeNow();
  } else if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
    refuse(431, "The request header is too large.");
  } else if (ec == http::error::body_limit) {
    // Remaining parser errors, such as a malformed request line, get a 400. The two excluded ones
    // mean that the client closed its side, before or within a message, and fall through to a
    // plain close.
    refuse(413, "The request is too large.");
  } else if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
             ec != http::error::end_of_stream && ec != http::error::partial_message) {
    refuse(400, "The request could not be read.");
  } else {
    closeNow();  // too slow, gone, or a socket error: nobody to answer
  }
  return true;
}

// The checks run from general to specific and the first failure answers: field count, codings,
// path, method. They come before the body is read, so a refused upload is not taken in first.
template <bool Tls>
void Connection<Tls>::onHeader(beast::error_code ec) {
  if (readFailed(ec)) return;
  const auto& req = parser_->get();
  if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > ctx_.limits.maxHeaderFields)
    return refuse(431, "The request header is too large.");
  // Only a lone "chunked" passes, in any letter case; "gzip, chunked" is refused with 501.
  if (auto te = req.find(http::field::transfer_encoding);
      te != req.end() && !beast::iequals(te->value(), "chunked"))
    return refuse(501, "This transfer coding is not accepted.");
  // The body reaches the handler as it was sent, without decompression, so an encoded one is
  // refused here.
  if (auto ce = req.find(http::field::content_encoding);
      ce != req.end() && !beast::iequals(ce->value(), "identity"))
    return refuse(415, "Compressed requests are not accepted.");
  route_ = nullptr;
  auto path = pathOf(req.target());
  // The loop does not stop at a match, so with two routes for one path the last one counts, and
  // only its method is accepted.
  for (const auto& r : ctx_.routes)
    if (r.path == path) route_ = &r;
  if (!route_) return refuse(404, "Not found.");
  if (req.method_string() != route_->method)
    return refuse(405, "Only " + route_->method + " is accepted here.", route_->method.c_str());
  // Skipped when the message is already complete, as there is no body to wait for. The state stays
  // Reading during this write, and readBody() follows only after it succeeds, so there is one
  // deadline in use at a time.
  if (beast::iequals(req[http::field::expect], "100-continue") && !parser_->is_done()) {
    // The client waits for this before it sends the body.
    response_.emplace(http::status::continue_, req.version());
    tcp().expires_after(ctx_.limits.writeTimeout);
    http::async_write(stream_, *response_, [self = self()](beast::error_code ec, std::size_t) {
      if (ec) return self->closeNow();
      self->readBody();
    });
    return;
  }
  readBody();
}

template <bool Tls>
void Connection<Tls>::readBody() {
  // A request without a body is complete after its header and goes on without another read.
  if (parser_->is_done()) return dispatch();
  tcp().expires_after(ctx_.limits.bodyTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   [self = self()](beast::error_code ec, std::size_t) { self->onBody(ec); });
}

template <bool Tls>
void Connection<Tls>::onBody(beast::error_code ec) {
  if (readFailed(ec)) return;
  dispatch();
}

// Hands the request over. From here no socket operation is pending, and the responder's shared_ptr
// is what keeps the connection alive until answer() or abandoned() runs.
template <bool Tls>
void Connection<Tls>::dispatch() {
  state_ = State::Answering;
  // The handler's time is not limited here; write() sets a new deadline for the reply.
  tcp().expires_never();
  auto& req = parser_->get();
  keepAlive_ = req.keep_alive();
  version_ = req.version();
  // Path, body and authorization are copied or moved out before the parser that owns them is reset
  // below.
  HttpRequest request{std::string(pathOf(req.target())), std::move(req.body()), peer_,
                      std::string(req[http::field::authorization])};
  parser_.reset();
  dispatched_ = metrics::Clock::now();
  route_->handler(std::move(request), HttpResponder(shared_from_this()));
}

// Ignores a reply that arrives in another state, for example after the connection was closed.
template <bool Tls>
void Connection<Tls>::answer(int status, std::string body) {
  if (state_ != State::Answering) return;
  // ctx_.latency runs parallel to ctx_.routes: the third route, at index 2, reports to latency[2].
  // It needs an entry for each route.
  ctx_.latency[static_cast<std::size_t>(route_ - ctx_.routes.data())]->observeSince(dispatched_);
  write(status, std::move(body), keepAlive_ && !draining_, false, nullptr, route_);
}

// Called when the last copy of a responder goes without a reply. The client gets a 503 and the
// connection closes.
template <bool Tls>
void Connection<Tls>::abandoned() {
  if (state_ != State::Answering) return;
  write(503, ctx_.errorBody(503, "The server is stopping. Please try again."), false, false);
}

// Answers from the server itself, with the context's error body and content type. A GET without a
// body for an unknown path is fully read, so the connection may stay open; a POST whose body is
// still to come ends with linger, because those bytes would otherwise be taken for the next
// request.
template <bool Tls>
void Connection<Tls>::refuse(int status, const std::string& message, const char* allow) {
  // Without a body still to come the connection can serve the next request.
  bool clean = parser_ && parser_->is_header_done() && parser_->is_done();
  if (parser_ && parser_->is_header_done()) version_ = parser_->get().version();
  write(status, ctx_.errorBody(status, message), clean && parser_->get().keep_alive() && !draining_,
        !clean, allow);
}

template <bool Tls>
void Connection<Tls>::write(int status, std::string body, bool keepAlive, bool linger,
                            const char* allow, const HttpRoute* from) {
  // Leaving Answering first means that a second answer() finds the wrong state and is dropped.
  state_ = State::Writing;
  ctx_.registry.busy(this);
  response_.emplace(static_cast<http::status>(status), version_);
  response_->set(http::field::content_type,
                 from && !from->contentType.empty() ? from->contentType : ctx_.contentType);
  if (allow) response_->set(http::field::allow, allow);
  // The challenge goes only with a handler's own 401; refuse() and abandoned() pass no route.
  if (from && status == 401 && !from->challenge.empty())
    response_->set(http::field::www_authenticate, from->challenge);
  response_->keep_alive(keepAlive);
  response_->body() = std::move(body);
  // Sets the Content-Length from the body, so it has to come after the body is in place.
  response_->prepare_payload();
  tcp().expires_after(ctx_.limits.writeTimeout);
  http::async_write(stream_, *response_,
                    [self = self(), keepAlive, linger](beast::error_code ec, std::size_t) {
                      // Frees the reply before the next wait, so an idle connection does not hold
                      // on to a large body.
                      self->response_.reset();
                      if (ec) return self->closeNow();
                      if (keepAlive) return self->waitForRequest();
                      if (linger) return self->lingerThenClose();
                      self->finish();
                    });
}

template <bool Tls>
void Connection<Tls>::finish() {
  if constexpr (Tls) {
    state_ = State::Closing;
    if (draining_) return closeNow();
    tcp().expires_after(kTlsShutdownTime);
    // The result does not matter: whether the client answers, fails or lets the time run out, the
    // connection is closed.
    stream_.async_shutdown([self = self()](beast::error_code) { self->closeNow(); });
  } else {
    beast::error_code ignored;
    tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    closeNow();
  }
}

// Closing a socket with unread input resets the connection, and the client
// may lose the reply it has not read yet. So: end our side (plain TCP only:
// TLS has no half-close), read and drop a bounded amount for a bounded
// time, then close.
template <bool Tls>
void Connection<Tls>::lingerThenClose() {
  // The function calls itself through its callback; this block is for the first pass only, so the
  // deadline is not renewed. With a 4096-byte scratch buffer, the 256 KiB limit is reached after
  // 64 full reads.
  if (state_ != State::Closing) {
    state_ = State::Closing;
    parser_.reset();
    buffer_.consume(buffer_.size());
    if constexpr (!Tls) {
      beast::error_code ignored;
      tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    }
    tcp().expires_after(kLingerTime);
    if (draining_) return closeNow();
  }
  stream_.async_read_some(
      asio::buffer(scratch_), [self = self()](beast::error_code ec, std::size_t n) {
        self->drained_ += n;
        if (ec || self->drained_ >= kLingerBytes || self->state_ != State::Closing)
          return self->closeNow();
        self->lingerThenClose();
      });
}

// May be called more than once; only the first call has an effect. Closing the socket cancels
// pending operations, and their callbacks then find Closed and stop. Removing the entry frees a
// place under the cap and lets waitEmpty() finish.
template <bool Tls>
void Connection<Tls>::closeNow() {
  if (state_ == State::Closed) return;
  state_ = State::Closed;
  beast::error_code ignored;
  tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  tcp().close();
  ctx_.registry.remove(this);
}

}  // namespace

// ---- HttpResponder ----

struct HttpResponder::State {
  explicit State(std::shared_ptr<HttpConnection> c) : connection(std::move(c)) {}
  // Runs when the last copy of the responder is gone. The lambda holds its own shared_ptr, so the
  // connection outlives this State until abandoned() has run on its executor.
  ~State() {
    if (!sent.exchange(true))
      asio::post(connection->executor(), [c = connection] { c->abandoned(); });
  }
  std::shared_ptr<HttpConnection> connection;
  // Atomic because copies of a responder may be used on several threads; the first exchange wins.
  std::atomic<bool> sent{false};
};

HttpResponder::HttpResponder(std::shared_ptr<HttpConnection> connection)
    : state_(std::make_shared<State>(std::move(connection))) {}

// The first call counts and later ones are dropped, also across copies, as these share one State.
// The reply is posted and not written directly, so a handler may call this from any thread, or
// before it returns to dispatch().
void HttpResponder::send(int status, std::string body) const {
  if (state_->sent.exchange(true)) return;
  asio::post(state_->connection->executor(),
             [c = state_->connection, status, body = std::move(body)]() mutable {
               c->answer(status, std::move(body));
             });
}

// The transport is chosen once, by whether the context has a TLS setup. The caller still has to
// admit the connection to the registry and call start().
std::shared_ptr<HttpConnection> makeHttpConnection(HttpContext& context,
                                                   asio::ip::tcp::socket socket) {
  if (context.tls) return std::make_shared<Connection<true>>(context, std::move(socket));
  return std::make_shared<Connection<false>>(context, std::move(socket));
}

}  // namespace zv::server
