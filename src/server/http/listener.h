#pragma once
// A server's listening socket (Boost.Asio): binds host:port, accepts
// connections one after another, each on the executor the server picks for
// it, and hands each socket to the server's handler. After an accept error
// (out of descriptors, say) it tries again shortly instead of spinning.
// admitAndStart() puts a new connection under a server's connection cap.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <functional>
#include <memory>
#include <string>

#include "server/http/connection_registry.h"

namespace zv::server {

class Listener {
 public:
  using Socket = boost::asio::ip::tcp::socket;
  // Where the next connection lives (called on the listener's executor).
  using NextExecutor = std::function<boost::asio::any_io_executor()>;
  // Gets each accepted socket (no_delay set), on the listener's executor.
  using Accepted = std::function<void(Socket)>;

  // The acceptor's handlers run on executor, which must not run them at once
  // from two threads (a strand, or an io_context with one thread).
  Listener(boost::asio::any_io_executor executor, NextExecutor next, Accepted accepted);
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds host:port (0 picks a free port), listens and starts accepting as
  // soon as the executor runs; returns the bound port. Throws when it cannot
  // resolve or bind, or was started before.
  int start(const std::string& host, int port);
  // Closes the socket on the executor and waits for that (the executor must
  // be running): no connection is handed on after it returns.
  void stop();

 private:
  void accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  NextExecutor next_;
  Accepted accepted_;
  bool started_ = false, stopped_ = false;
};

// Admits c under registry's cap (evict gets the connection idle longest, as in
// ConnectionRegistryOf::admit) and starts it on its own executor. False when
// refused: c then closes as its last copy goes.
template <class Connection>
bool admitAndStart(ConnectionRegistryOf<Connection>& registry, const std::shared_ptr<Connection>& c,
                   const std::function<void(std::shared_ptr<Connection>)>& evict) {
  if (!registry.admit(c, evict)) return false;
  boost::asio::post(c->executor(), [c] { c->start(); });
  return true;
}

}  // namespace zv::server
