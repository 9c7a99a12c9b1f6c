/*
 * One thread runs the io_context and does all the socket work. Each accepted client gets a second
 * socket to the target and two pump loops, one per direction, that alternate a read with a full
 * write. The destructor and cut() are called from the test's thread and post their closing to the
 * io thread, so no lock is needed.
 */
#pragma once
// A loopback TCP proxy for the room client tests: it forwards to a port and
// can cut every connection through it at once, the way a dropped network
// does (whatever is in flight is lost).
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace zv::net::testing {

class CuttingProxy {
 public:
  explicit CuttingProxy(int target)
      : target_(target), acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    port_ = acceptor_.local_endpoint().port();
    // The first accept is queued before the thread starts, because run() returns at once when it
    // has no work.
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  // Once the acceptor and all sockets are closed, their handlers finish with errors, no work is
  // left, run() returns and the join ends.
  ~CuttingProxy() {
    boost::asio::post(io_, [this] {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
      closeAll();
    });
    thread_.join();
  }
  int port() const { return port_; }
  // Drops every connection through the proxy now, in both directions.
  void cut() {
    // done lives on this stack and is used by reference, so the wait also keeps it alive. Calling
    // cut() from the io thread would block for ever.
    std::promise<void> done;
    boost::asio::post(io_, [&] {
      closeAll();
      done.set_value();
    });
    done.get_future().wait();
  }

 private:
  using Socket = boost::asio::ip::tcp::socket;
  // Each direction has its own buffer, since both loops run at the same time.
  struct Pair {
    explicit Pair(boost::asio::io_context& io) : client(io), server(io) {}
    Socket client, server;
    std::array<char, 16384> up{}, down{};
  };

  void accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, Socket s) {
      // Closing the acceptor ends up here and stops the accept loop.
      if (ec) return;
      auto p = std::make_shared<Pair>(io_);
      p->client = std::move(s);
      // Only a weak reference is kept: the pending handlers own the pair, so it is freed when both
      // loops have ended.
      pairs_.push_back(p);
      p->server.async_connect(
          {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(target_)},
          [this, p](boost::system::error_code e) {
            if (e) return close(*p);
            pump(p, p->client, p->server, p->up);
            pump(p, p->server, p->client, p->down);
          });
      accept();
    });
  }
  // Every handler holds p, which keeps from, to and buf valid, as they are parts of it. The next
  // read starts only after the whole write, so the buffer is never overwritten while it is being
  // sent.
  void pump(std::shared_ptr<Pair> p, Socket& from, Socket& to, std::array<char, 16384>& buf) {
    from.async_read_some(boost::asio::buffer(buf),
                         [this, p, &from, &to, &buf](boost::system::error_code ec, std::size_t n) {
                           if (ec) return close(*p);
                           boost::asio::async_write(to, boost::asio::buffer(buf.data(), n),
                                                    [this, p, &from, &to, &buf](
                                                        boost::system::error_code e, std::size_t) {
                                                      if (e) return close(*p);
                                                      pump(p, from, to, buf);
                                                    });
                         });
  }
  // Closing one side always closes the other too. Both loops may call this for the same pair, so
  // the error from closing again is ignored.
  static void close(Pair& p) {
    boost::system::error_code ignored;
    p.client.close(ignored);
    p.server.close(ignored);
  }
  void closeAll() {
    for (auto& w : pairs_)
      if (auto p = w.lock()) close(*p);
    pairs_.clear();
  }

  int target_, port_ = 0;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::vector<std::weak_ptr<Pair>> pairs_;  // io thread only
  std::thread thread_;
};

}  // namespace zv::net::testing
