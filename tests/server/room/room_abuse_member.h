#pragma once
// Clients for the abuse cases (the room tests and zenvora-abuse): a room
// member that reads all the time and acknowledges as the protocol asks
// (after a number of frames or a delay), on a thread of its own, and a
// hostile crowd of raw sockets from one loopback address that never open a
// session. Every wait is bounded. No test framework here.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace zv::server::room::abuse {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What a member has seen so far.
struct Seen {
  bool open = false;    // its session opened
  bool closed = false;  // the server ended the connection
  std::string closeReason;
  std::map<std::string, int> chatsFrom;  // relayed chats by sender
  std::map<std::string, int> failures;   // failure replies by op
  std::map<std::string, int> replies;    // successful replies by op
  std::string roomId;                    // of the last successful reply that named one
};

class AckingMember {
 public:
  struct Options {
    std::size_t ackEvery = 32;  // as the client library does
    std::chrono::milliseconds ackDelay{1000};
    std::string auth = "token";
    int recovery = 0;
    std::string recover;  // a session id: recover it instead of connecting
  };

  // Opens the session (or recovers it); each step of that waits at most 2 s.
  AckingMember(int port, const std::string& user, Options o)
      : ws_(io_), timer_(io_), options_(o), user_(user) {
    boost::system::error_code ec;
    auto& socket = ws_.next_layer();
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)},
                   ec);
    if (!ec) socket.set_option(boost::asio::ip::tcp::no_delay(true), ec);
    if (!ec) {
      timeval limit{2, 0};
      ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    if (!ec) ws_.handshake("127.0.0.1", "/", ec);
    ws_.read_message_max(1 << 20);
    Json j = {{"op", o.recover.empty() ? "connect" : "recover"},
              {"version", 2},
              {"appKey", "00000000000000000000"},
              {"user", user},
              {"auth", o.auth}};
    if (o.recover.empty()) {
      j["recovery"] = o.recovery;
    } else {
      j["session"] = o.recover;
      j["received"] = 0;
    }
    if (!ec) ws_.write(boost::asio::buffer(j.dump()), ec);
    boost::beast::flat_buffer b;
    if (!ec) ws_.read(b, ec);
    if (!ec) {
      auto r = Json::parse(boost::beast::buffers_to_string(b.data()), nullptr, false);
      const int result = r.is_object() ? r.value("result", -1) : -1;
      seen_.open = result == 0 || result == 8;
      if (r.is_object() && r.contains("session")) session_ = r["session"].get<std::string>();
    }
    if (!seen_.open) return;
    // From here on the member's own thread reads, without a socket time-out.
    timeval none{0, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    read();
    thread_ = std::thread([this] { io_.run(); });
  }
  AckingMember(int port, const std::string& user) : AckingMember(port, user, Options{}) {}
  ~AckingMember() {
    boost::asio::post(io_, [this] {
      boost::system::error_code ignored;
      timer_.cancel();
      ws_.next_layer().close(ignored);
    });
    if (thread_.joinable()) thread_.join();
  }
  AckingMember(const AckingMember&) = delete;
  AckingMember& operator=(const AckingMember&) = delete;

  const std::string& user() const { return user_; }
  bool open() const { return seen().open; }
  const std::string& session() const { return session_; }  // given by connect
  // Drops the TCP connection at once, without a closing handshake.
  void cut() {
    boost::asio::post(io_, [this] {
      boost::system::error_code ignored;
      timer_.cancel();
      ws_.next_layer().close(ignored);
    });
  }

  // A numbered operation (posted to the member's thread, written in order).
  void op(Json j) {
    boost::asio::post(io_, [this, j = std::move(j)]() mutable {
      Json framed;
      framed["seq"] = ++seq_;
      for (auto& [k, v] : j.items()) framed[k] = v;
      queue(framed.dump());
    });
  }
  void chat(const std::string& message) { op({{"op", "chat"}, {"message", message}}); }

  Seen seen() const {
    std::lock_guard lock(mu_);
    return seen_;
  }
  // Waits until done(what was seen) or the limit; the last answer of done.
  bool waitFor(const std::function<bool(const Seen&)>& done, std::chrono::milliseconds limit) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, limit, [&] { return done(seen_); });
  }

 private:
  void read() {
    ws_.async_read(buffer_, [this](boost::system::error_code ec, std::size_t) {
      if (ec) {
        std::lock_guard lock(mu_);
        seen_.closed = true;
        seen_.closeReason = ws_.reason().reason.c_str();
        changed_.notify_all();
        return;
      }
      auto f = Json::parse(boost::beast::buffers_to_string(buffer_.data()), nullptr, false);
      buffer_.consume(buffer_.size());
      if (f.is_object() && f.contains("seq")) {
        received_ = f["seq"].get<std::int64_t>();
        const std::string op = f.value("op", "");
        {
          std::lock_guard lock(mu_);
          if (!f.contains("result")) {
            if (op == "chat") ++seen_.chatsFrom[f.value("sender", "")];
          } else if (f["result"] != 0 && f["result"] != 8) {
            ++seen_.failures[op];
          } else {
            ++seen_.replies[op];
            if (f.contains("roomId")) seen_.roomId = f["roomId"].get<std::string>();
          }
          changed_.notify_all();
        }
        if (++unacked_ >= options_.ackEvery) {
          ack();
        } else if (!ackArmed_) {
          ackArmed_ = true;
          timer_.expires_after(options_.ackDelay);
          timer_.async_wait([this](boost::system::error_code e) {
            ackArmed_ = false;
            if (!e && unacked_ > 0) ack();
          });
        }
      }
      read();
    });
  }
  void ack() {
    unacked_ = 0;
    queue(Json({{"op", "ack"}, {"received", received_}}).dump());
  }
  void queue(std::string frame) {
    out_.push_back(std::move(frame));
    if (out_.size() == 1) write();
  }
  void write() {
    ws_.async_write(boost::asio::buffer(out_.front()),
                    [this](boost::system::error_code ec, std::size_t) {
                      out_.pop_front();
                      if (!ec && !out_.empty()) write();
                    });
  }

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::asio::steady_timer timer_;
  boost::beast::flat_buffer buffer_;
  const Options options_;
  const std::string user_;
  std::string session_;
  // the member's thread only
  std::deque<std::string> out_;
  std::int64_t seq_ = 0, received_ = 0;
  std::size_t unacked_ = 0;
  bool ackArmed_ = false;
  mutable std::mutex mu_;
  std::condition_variable changed_;
  Seen seen_;  // guarded by mu_
  std::thread thread_;
};

// Sockets that never open a session, from one loopback address or dealt
// over several in turn: half dribble an upgrade request a byte at a time,
// half send a whole one and then nothing. Each one the server cuts is opened
// again on the next round (rounds every 20 ms, at most reopenPerRound a
// round), unless reopen is false (a flood of fresh sockets, each dialled once).
class SilentCrowd {
 public:
  SilentCrowd(int port, const char* from, int sockets, int reopenPerRound = 50)
      : SilentCrowd(port, std::vector<std::string>{from}, sockets, reopenPerRound) {}
  SilentCrowd(int port, std::vector<std::string> from, int sockets, int reopenPerRound = 50,
              bool reopen = true)
      : port_(port),
        from_(std::move(from)),
        reopen_(reopenPerRound),
        reopenCut_(reopen),
        fds_(static_cast<std::size_t>(sockets), -1),
        sent_(fds_.size(), 0),
        dialled_(fds_.size(), false) {
    thread_ = std::thread([this] { run(); });
  }
  ~SilentCrowd() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  std::size_t opened() const { return opened_; }
  std::size_t held() const { return held_; }  // open now

 private:
  static constexpr const char* kUpgrade =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

  int dial(const std::string& from) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in me{};
    me.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &me.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port_));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  void run() {
    const std::size_t upgradeBytes = std::char_traits<char>::length(kUpgrade);
    while (!stop_) {
      int reopened = 0;
      std::size_t held = 0;
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        const bool dribbler = i % 2 == 0;
        if (fds_[i] < 0) {
          if (reopened >= reopen_ || (dialled_[i] && !reopenCut_)) continue;
          ++reopened;
          dialled_[i] = true;
          fds_[i] = dial(from_[i % from_.size()]);
          sent_[i] = 0;
          if (fds_[i] < 0) continue;
          ++opened_;
          if (!dribbler) {
            ::send(fds_[i], kUpgrade, upgradeBytes, MSG_NOSIGNAL);
            sent_[i] = upgradeBytes;
          }
        }
        // A dribbler never finishes its request.
        if (dribbler && sent_[i] + 4 < upgradeBytes &&
            ::send(fds_[i], kUpgrade + sent_[i], 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
          ++sent_[i];
        pollfd p{fds_[i], POLLIN, 0};
        char junk[512];
        if (::poll(&p, 1, 0) > 0 && ::recv(fds_[i], junk, sizeof junk, MSG_DONTWAIT) <= 0) {
          ::close(fds_[i]);
          fds_[i] = -1;
          continue;
        }
        ++held;
      }
      held_ = held;
      std::this_thread::sleep_for(20ms);
    }
  }

  const int port_;
  const std::vector<std::string> from_;
  const int reopen_;
  const bool reopenCut_;
  std::vector<int> fds_;  // the crowd's thread only
  std::vector<std::size_t> sent_;
  std::vector<bool> dialled_;
  std::atomic<std::size_t> opened_{0}, held_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// n loopback addresses from 127.0.first.1 on (254 to a third byte).
inline std::vector<std::string> loopbackAddresses(int first, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i)
    out.push_back("127.0." + std::to_string(first + i / 254) + "." + std::to_string(1 + i % 254));
  return out;
}

}  // namespace zv::server::room::abuse
