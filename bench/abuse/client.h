#pragma once
// Blocking loopback HTTP pieces for the abuse runner: plain sockets with a
// deadline on every wait, replies parsed by Beast.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>

namespace zv::abuse {

using Clock = std::chrono::steady_clock;

// A connected socket to 127.0.0.1:port, or -1.
inline int connectTo(int port, bool nonBlocking = false) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (nonBlocking) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

inline int msUntil(Clock::time_point deadline) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

// Writes all of data before the deadline; false when the peer closed or time ran out.
inline bool sendAll(int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, msUntil(deadline)) <= 0) return false;
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

struct Reply {
  int status = 0;  // 0: none (closed, reset or too late)
  std::string body;
};

// Reads one reply before the deadline; leftover bytes stay in pending.
inline Reply readReply(int fd, std::string& pending, Clock::time_point deadline) {
  namespace http = boost::beast::http;
  http::response_parser<http::string_body> parser;
  parser.body_limit(1 << 20);
  Reply r;
  for (;;) {
    if (!pending.empty()) {
      boost::beast::error_code ec;
      std::size_t used = parser.put(boost::asio::buffer(pending), ec);
      pending.erase(0, used);
      if (ec && ec != http::error::need_more) return r;
      if (parser.is_done()) {
        r.status = static_cast<int>(parser.get().result_int());
        r.body = std::move(parser.get().body());
        return r;
      }
      if (used == 0 && ec != http::error::need_more) return r;
      if (used > 0 && !pending.empty()) continue;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, msUntil(deadline)) <= 0) return r;
    char buf[16384];
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return r;
    pending.append(buf, static_cast<std::size_t>(n));
  }
}

inline std::string formPost(const std::string& body) {
  return "POST /app/index.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One keep-alive connection posting forms; reconnects after any failure.
class FormClient {
 public:
  explicit FormClient(int port) : port_(port) {}
  ~FormClient() { reset(); }
  FormClient(const FormClient&) = delete;
  FormClient& operator=(const FormClient&) = delete;

  // A kept-alive connection the server has closed meanwhile is retried once
  // on a new one, as HTTP clients do.
  Reply post(const std::string& body, std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    for (int attempt = 0; attempt < 2; ++attempt) {
      bool reused = fd_ >= 0;
      if (fd_ < 0) fd_ = connectTo(port_);
      if (fd_ < 0) return {};
      Reply r;
      if (sendAll(fd_, formPost(body), deadline)) r = readReply(fd_, pending_, deadline);
      if (r.status != 0) return r;
      reset();
      if (!reused || Clock::now() >= deadline) return r;
    }
    return {};
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
  }

 private:
  int port_;
  int fd_ = -1;
  std::string pending_;
};

// Peak resident memory (MiB) since the last reset.
inline double peakMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmHWM:") {
      double kib = 0;
      in >> kib;
      return kib / 1024;
    }
    std::getline(in, key);
  }
  return -1;
}
inline void resetPeak(pid_t pid) {
  std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

}  // namespace zv::abuse
