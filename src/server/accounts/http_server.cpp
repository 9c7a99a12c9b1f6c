/*
 * Connects the HTTP core to the account and Ludo backend and to the metrics page. A request
 * reaches its route on the core, serve() parses the body into a Form, and the backend's JSON goes
 * back through the responder, either at once or later through the Reply callback. The pieces
 * depend on each other in one direction: the backend uses the hashing pool and the routes use the
 * backend, so they are built in that order and stopped from the core inwards.
 */
#include "server/accounts/http_server.h"

#include "server/cores.h"
#include "server/metrics/server_metrics.h"
#include "server/server_log.h"

namespace zv::server {
namespace {

std::string text(const Json& body) {
  // Stored text was checked to be UTF-8 on the way in; replace guards the rest.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Runs one form request. The reply callback holds its own copy of res, so the answer may be sent
// after this function has returned. The catch covers only what is thrown before answer() returns;
// an exception inside a queued hashing job is caught by HashPool::run() instead.
template <class Answer>
void serve(const HttpRequest& req, const HttpResponder& res, Answer answer) {
  try {
    auto form = Form::parse(req.body);  // the body only; query strings are ignored
    if (!form) return res.send(200, text(Backend::fail("The request could not be read.")));
    answer(*form, [res](Json reply) { res.send(200, text(reply)); });
  } catch (const std::exception& e) {
    serverLog(ServerLogLevel::Error, std::string("request failed: ") + e.what());
    res.send(500, text(Backend::fail("The server could not complete the request.")));
  }
}

}  // namespace

HttpBackendServer::HttpBackendServer(Store& store, HttpServerOptions options) {
  std::size_t threads = options.hashThreads == 0 ? usableCores() : options.hashThreads;
  // With 4 hashing threads the default queue holds 8 * 4 = 32 waiting jobs.
  std::size_t queue = options.hashQueue == 0 ? 8 * threads : options.hashQueue;
  hashing_ = std::make_unique<HashPool>(threads, queue);
  backend_ = std::make_unique<Backend>(store, *hashing_, options.backend);
  // The routes keep this reference for as long as the core lives. It refers to the heap object
  // owned by backend_, so that pointer must not be reset while requests can still arrive.
  Backend& backend = *backend_;
  std::vector<HttpRoute> routes;
  routes.push_back({kAccountPath, [&backend](HttpRequest&& req, HttpResponder res) {
                      serve(req, res, [&](const Form& f, Reply reply) {
                        backend.account(f, req.peer, std::move(reply));
                      });
                    }});
  routes.push_back({kLudoPath, [&backend](HttpRequest&& req, HttpResponder res) {
                      serve(req, res,
                            [&](const Form& f, const Reply& reply) { reply(backend.ludo(f)); });
                    }});
  routes.push_back({kMetricsPath,
                    [access = options.metrics](HttpRequest&& req, HttpResponder res) {
                      switch (metrics::mayRead(access, req.peer, req.authorization)) {
                        case metrics::Verdict::Allowed:
                          return res.send(200, metrics::server().render());
                        case metrics::Verdict::NeedsToken:
                          return res.send(401, "The metrics token is needed.\n");
                        case metrics::Verdict::Forbidden:
                          return res.send(403, "Metrics are shown to loopback clients only.\n");
                      }
                    },
                    "GET", metrics::kExpositionContentType, "Bearer realm=\"metrics\""});
  // The refusal callback ignores the status number and puts only the message in the JSON envelope.
  core_ = std::make_unique<HttpCore>(
      std::move(routes), options.http,
      [](int, const std::string& message) { return text(Backend::fail(message)); },
      "application/json; charset=utf-8", options.tls);
}

HttpBackendServer::~HttpBackendServer() {
  stop();
}

int HttpBackendServer::start(const std::string& host, int port) {
  port_ = core_->start(host, port);
  return port_;
}

// The core stops first so that requests can no longer bring new hashing jobs; the pool then drops
// its queue and joins its threads.
void HttpBackendServer::stop() {
  if (core_) core_->stop();
  if (hashing_) hashing_->stop();
}

}  // namespace zv::server
