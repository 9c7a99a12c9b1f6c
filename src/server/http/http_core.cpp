#include "server/http/http_core.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/strand.hpp>

#include <stdexcept>
#include <thread>

#include "server/cores.h"
#include "server/http/http_connection.h"
#include "server/http/listener.h"
#include "server/http/tls_context.h"
#include "server/metrics/server_metrics.h"

namespace zv::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct HttpCore::Impl {
  Impl(std::vector<HttpRoute> routes, HttpLimits limits, ErrorBody errorBody,
       std::string contentType, const std::optional<HttpTls>& tlsFiles)
      : ctx{std::move(routes),
            limits,
            std::move(errorBody),
            std::move(contentType),
            ConnectionRegistry(limits.maxConnections == 0 ? 1 : limits.maxConnections),
            {}},
        listener(
            asio::make_strand(io), [this] { return asio::make_strand(io); },
            [this](tcp::socket socket) { onAccept(std::move(socket)); }) {
    if (tlsFiles) {
      tls = serverTlsContext(*tlsFiles);
      ctx.tls = tls.get();
    }
    for (const auto& r : ctx.routes) ctx.latency.push_back(&metrics::server().httpLatency(r.path));
  }

  void onAccept(tcp::socket socket) {
    auto c = makeHttpConnection(ctx, std::move(socket));
    // At the cap the connection idle longest makes room; with none idle, c
    // is refused and closes as it goes out of scope.
    admitAndStart<HttpConnection>(ctx.registry, c, [](std::shared_ptr<HttpConnection> victim) {
      if (victim) asio::post(victim->executor(), [victim] { victim->closeIfIdle(); });
    });
  }

  // The contexts outlive the io_context: connections destroyed with its
  // handlers still report to the registry and hold their TLS state.
  std::unique_ptr<asio::ssl::context> tls;
  HttpContext ctx;
  asio::io_context io;
  Listener listener;
  std::vector<std::thread> threads;
  bool started = false, stopped = false;
};

HttpCore::HttpCore(std::vector<HttpRoute> routes, HttpLimits limits, ErrorBody errorBody,
                   std::string contentType, std::optional<HttpTls> tls)
    : impl_(std::make_unique<Impl>(std::move(routes), limits, std::move(errorBody),
                                   std::move(contentType), tls)) {}

HttpCore::~HttpCore() {
  stop();
}

int HttpCore::start(const std::string& host, int port) {
  auto& m = *impl_;
  if (m.started) throw std::logic_error("server already started");
  int bound = m.listener.start(host, port);
  m.started = true;
  std::size_t n = m.ctx.limits.ioThreads == 0 ? usableCores() : m.ctx.limits.ioThreads;
  for (std::size_t i = 0; i < n; ++i) m.threads.emplace_back([&m] { m.io.run(); });
  return bound;
}

void HttpCore::stop() {
  auto& m = *impl_;
  if (!m.started || m.stopped) return;
  m.stopped = true;
  m.listener.stop();  // no connection is admitted after this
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
