/*
 * Runs the accept loop of a listening socket. start() binds and listens on the calling thread,
 * then accept() re-arms itself after each socket it hands over. The handlers capture this, so the
 * Listener must outlive them. stop() ends the loop by closing the acceptor on its own executor.
 */
#include "server/http/listener.h"

#include <future>
#include <stdexcept>

namespace zv::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

Listener::Listener(asio::any_io_executor executor, NextExecutor next, Accepted accepted)
    : acceptor_(executor),
      retry_(executor),
      next_(std::move(next)),
      accepted_(std::move(accepted)) {}

int Listener::start(const std::string& host, int port) {
  if (started_) throw std::logic_error("server already started");
  boost::system::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  tcp::endpoint endpoint;
  if (!ec) {
    endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
  } else {
    // A host that is not a literal IP address is looked up, blocking the caller, and only the
    // first endpoint found is tried.
    tcp::resolver resolver(acceptor_.get_executor());
    auto found = resolver.resolve(host, std::to_string(port), ec);
    if (ec || found.empty()) throw std::runtime_error("cannot resolve " + host);
    endpoint = found.begin()->endpoint();
  }
  // SO_REUSEADDR only (no SO_REUSEPORT): a second server cannot share the port.
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(1024, ec);
  if (ec)
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                             ec.message());
  // Set only once listening works, so stop() after a failed start() returns at once instead of
  // waiting on an executor that may not run.
  started_ = true;
  accept();
  return acceptor_.local_endpoint().port();
}

void Listener::accept() {
  acceptor_.async_accept(next_(), [this](boost::system::error_code ec, Socket socket) {
    // Closing completes the pending accept with an error; testing is_open() first keeps that from
    // arming the retry timer.
    if (!acceptor_.is_open()) return;
    if (ec) {
      retry_.expires_after(std::chrono::milliseconds(50));
      retry_.async_wait([this](boost::system::error_code e) {
        if (!e) accept();
      });
      return;
    }
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    accepted_(std::move(socket));
    accept();
  });
}

void Listener::stop() {
  if (!started_ || stopped_) return;
  stopped_ = true;
  std::promise<void> closed;
  // The caller blocks until this has run, so calling stop() from a handler on the same strand
  // would deadlock.
  asio::post(acceptor_.get_executor(), [this, &closed] {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
    closed.set_value();
  });
  closed.get_future().wait();
}

}  // namespace zv::server
