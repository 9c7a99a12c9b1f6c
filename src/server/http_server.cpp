#include "server/http_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace zv::server {

struct HttpBackendServer::Impl {
  Impl(Store& store, const HttpServerOptions& o) : backend(store, o.backend), options(o) {}
  Backend backend;
  HttpServerOptions options;
  httplib::Server server;
  std::thread thread;
  int listenSocket = -1;
};

namespace {

void reply(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  // Stored text was checked to be UTF-8 on the way in; replace guards the rest.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

}  // namespace

HttpBackendServer::HttpBackendServer(Store& store, HttpServerOptions options)
    : impl_(std::make_unique<Impl>(store, options)) {
  auto& svr = impl_->server;
  auto threads = options.threads == 0 ? 1 : options.threads;
  svr.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  svr.set_payload_max_length(options.maxBodyBytes);
  // A keep-alive connection holds its worker until it closes, so a busy client
  // could keep one forever and starve connections queued behind the workers.
  // Closing after a modest number of requests sends it to the back of the
  // queue; idle connections close after 5 s.
  svr.set_keep_alive_max_count(kKeepAliveMaxRequests);
  svr.set_keep_alive_timeout(5);
  svr.set_read_timeout(10);
  svr.set_write_timeout(10);
  svr.set_tcp_nodelay(true);
  // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, which would let
  // a second server bind the same port and silently share its connections.
  // The listening socket is remembered so start() can widen its backlog.
  svr.set_socket_options([this](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    impl_->listenSocket = sock;
  });

  auto route = [this](Json (Backend::*op)(const Form&)) {
    return [this, op](const httplib::Request& req, httplib::Response& res) {
      try {
        auto form = Form::parse(req.body);  // the body only; query strings are ignored
        if (!form) return reply(res, 200, Backend::fail("The request could not be read."));
        reply(res, 200, (impl_->backend.*op)(*form));
      } catch (const std::exception& e) {
        std::cerr << "zenvora-server: request failed: " << e.what() << "\n";
        reply(res, 500, Backend::fail("The server could not complete the request."));
      }
    };
  };
  svr.Post(kAccountPath, route(&Backend::account));
  svr.Post(kLudoPath, route(&Backend::ludo));
  auto notAllowed = [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Allow", "POST");
    reply(res, 405, Backend::fail("Only POST is accepted here."));
  };
  for (const char* path : {kAccountPath, kLudoPath}) {
    svr.Get(path, notAllowed);
    svr.Put(path, notAllowed);
    svr.Delete(path, notAllowed);
    svr.Patch(path, notAllowed);
  }
  httplib::Server::HandlerWithResponse onError = [](const httplib::Request&,
                                                    httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    const char* message = res.status == 413   ? "The request is too large."
                          : res.status == 404 ? "Not found."
                          : res.status == 400 ? "The request could not be read."
                                              : "The request was refused.";
    reply(res, res.status, Backend::fail(message));
    return httplib::Server::HandlerResponse::Handled;
  };
  svr.set_error_handler(onError);
}

HttpBackendServer::~HttpBackendServer() {
  stop();
}

int HttpBackendServer::start(const std::string& host, int port) {
  if (impl_->thread.joinable()) throw std::logic_error("server already started");
  auto& svr = impl_->server;
  int bound = port == 0 ? svr.bind_to_any_port(host) : (svr.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  port_ = bound;
  // The library listens with a backlog of 5, which drops connections when many
  // clients connect at once; listen() again on the bound socket widens it.
  if (impl_->listenSocket >= 0) ::listen(impl_->listenSocket, 1024);
  impl_->thread = std::thread([&svr] { svr.listen_after_bind(); });
  // stop() only takes effect once the accept loop runs.
  while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void HttpBackendServer::stop() {
  if (!impl_ || !impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

}  // namespace zv::server
