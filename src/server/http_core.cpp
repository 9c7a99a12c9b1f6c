/*
 * Listens on one address and turns accepted sockets into HttpConnection objects, all served by a
 * few threads running the same io_context. The acceptor and its retry timer share one strand, and
 * each connection gets its own, so handlers of one connection never overlap. The registry in ctx
 * decides who is admitted and lets stop() reach the open connections. start() works once per
 * object, and stop() is final.
 */
#include "server/http_core.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <future>
#include <stdexcept>
#include <thread>

#include "server/hash_pool.h"
#include "server/http_connection.h"

namespace zv::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct HttpCore::Impl {
  Impl(std::vector<HttpRoute> routes, HttpLimits limits, ErrorBody errorBody,
       std::string contentType)
      : ctx{std::move(routes), limits, std::move(errorBody), std::move(contentType),
            ConnectionRegistry(limits.maxConnections == 0 ? 1 : limits.maxConnections)},
        acceptor(asio::make_strand(io)),
        retry(acceptor.get_executor()) {}

  void accept();
  void onAccept(boost::system::error_code ec, tcp::socket socket);

  // The context outlives the io_context: connections destroyed with its
  // handlers still report to the registry.
  HttpContext ctx;
  // Declared before the acceptor and the timer, which use it and so have to be destroyed first.
  asio::io_context io;
  tcp::acceptor acceptor;
  asio::steady_timer retry;  // after an accept error such as running out of descriptors
  std::vector<std::thread> threads;
  // started stays true after stop(), so a stopped core cannot be started again. Neither flag is
  // locked: start() and stop() must not run at the same time.
  bool started = false, stopped = false;
};

void HttpCore::Impl::accept() {
  acceptor.async_accept(asio::make_strand(io),
                        [this](boost::system::error_code ec, tcp::socket socket) {
                          onAccept(ec, std::move(socket));
                        });
}

void HttpCore::Impl::onAccept(boost::system::error_code ec, tcp::socket socket) {
  if (!acceptor.is_open()) return;
  if (ec) {
    // Accepting again at once would fail in a tight loop while descriptors are short. When stop()
    // cancels the wait, e is set and the loop ends; if the wait was already over, accept() fails
    // on the closed acceptor and onAccept() returns at its first check.
    retry.expires_after(std::chrono::milliseconds(50));
    retry.async_wait([this](boost::system::error_code e) {
      if (!e) accept();
    });
    return;
  }
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  auto c = std::make_shared<HttpConnection>(ctx, std::move(socket));
  // This runs on the acceptor's strand, so both the victim and the new connection are reached by
  // posting to their own. The victim may be null, when there is nothing to close.
  bool admitted = ctx.registry.admit(c, [](std::shared_ptr<HttpConnection> victim) {
    if (victim) asio::post(victim->executor(), [victim] { victim->closeIfIdle(); });
  });
  if (admitted) asio::post(c->executor(), [c] { c->start(); });
  // A refused connection closes as c goes out of scope.
  accept();
}

HttpCore::HttpCore(std::vector<HttpRoute> routes, HttpLimits limits, ErrorBody errorBody,
                   std::string contentType)
    : impl_(std::make_unique<Impl>(std::move(routes), limits, std::move(errorBody),
                                   std::move(contentType))) {}

HttpCore::~HttpCore() {
  stop();
}

int HttpCore::start(const std::string& host, int port) {
  auto& m = *impl_;
  if (m.started) throw std::logic_error("server already started");
  boost::system::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  tcp::endpoint endpoint;
  if (!ec) {
    endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
  } else {
    // Not a literal address: the name is looked up, blocking the caller, and only the first result
    // is tried.
    tcp::resolver resolver(m.io);
    auto found = resolver.resolve(host, std::to_string(port), ec);
    if (ec || found.empty()) throw std::runtime_error("cannot resolve " + host);
    endpoint = found.begin()->endpoint();
  }
  // SO_REUSEADDR only (no SO_REUSEPORT): a second server cannot share the port.
  m.acceptor.open(endpoint.protocol(), ec);
  // Each step runs only if the one before succeeded, so ec holds the first failure for the single
  // throw below.
  if (!ec) m.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) m.acceptor.bind(endpoint, ec);
  if (!ec) m.acceptor.listen(1024, ec);
  if (ec)
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                             ec.message());
  int bound = m.acceptor.local_endpoint().port();
  // Set only once listening works, so after a failed start stop() has nothing to do.
  m.started = true;
  // The pending accept has to exist before the threads start: run() returns at once when the
  // io_context has no work.
  m.accept();
  std::size_t n = m.ctx.limits.ioThreads == 0 ? HashPool::usableCores() : m.ctx.limits.ioThreads;
  for (std::size_t i = 0; i < n; ++i) m.threads.emplace_back([&m] { m.io.run(); });
  return bound;
}

// Waits for the io threads and joins them, so it must not be called from a handler running on one.
// The acceptor is closed on its own strand because onAccept() uses it there.
void HttpCore::stop() {
  auto& m = *impl_;
  if (!m.started || m.stopped) return;
  m.stopped = true;
  std::promise<void> closed;
  asio::post(m.acceptor.get_executor(), [&m, &closed] {
    boost::system::error_code ignored;
    m.acceptor.close(ignored);
    m.retry.cancel();
    closed.set_value();
  });
  closed.get_future().wait();  // no connection is admitted after this
  m.ctx.registry.forEach(
      [](std::shared_ptr<HttpConnection> c) { asio::post(c->executor(), [c] { c->drain(); }); });
  // Requests being answered get the grace period; then everything stops.
  m.ctx.registry.waitEmpty(m.ctx.limits.stopGrace);
  m.io.stop();
  for (auto& t : m.threads) t.join();
  m.threads.clear();
}

std::size_t HttpCore::openConnections() const {
  return impl_->ctx.registry.size();
}

}  // namespace zv::server
