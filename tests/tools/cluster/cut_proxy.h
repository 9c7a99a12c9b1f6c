#pragma once
// A TCP proxy on loopback between one node and Redis, run by a thread of its
// own, that the test can cut: while cut, every byte either way is read and
// dropped (a blackhole: no reset, the node's calls simply get no answer) and
// new connections are taken in and starved the same way. When the link
// heals, the connections that lived through the cut are closed (their
// streams lost bytes mid-reply) and new ones are forwarded again.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace zv::test::cluster {

class CutProxy {
 public:
  explicit CutProxy(int upstreamPort) : upstream_(upstreamPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::listen(listener_, 64) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { run(); });
  }
  ~CutProxy() {
    stopping_ = true;
    poke();
    thread_.join();
    for (auto& l : links_) closeLink(l);
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  CutProxy(const CutProxy&) = delete;
  CutProxy& operator=(const CutProxy&) = delete;

  int port() const { return port_; }
  void cut() {
    cut_ = true;
    poke();
  }
  void heal() {
    heal_ = true;
    cut_ = false;
    poke();
  }
  // Bytes dropped while cut (either way), for the test's report.
  std::size_t dropped() const { return dropped_; }

 private:
  struct Link {
    int client = -1, server = -1;  // server is -1 for a link taken in while cut
    bool starved = false;          // lived through a cut
  };

  static sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
  }
  void poke() {
    const char b = 1;
    [[maybe_unused]] auto n = ::write(wake_[1], &b, 1);
  }
  static void closeLink(Link& l) {
    if (l.client >= 0) ::close(l.client);
    if (l.server >= 0) ::close(l.server);
    l.client = l.server = -1;
  }
  static bool sendAll(int fd, const char* p, ssize_t n) {
    while (n > 0) {
      const ssize_t w = ::send(fd, p, static_cast<std::size_t>(n), MSG_NOSIGNAL);
      if (w <= 0) return false;
      p += w;
      n -= w;
    }
    return true;
  }

  void accept() {
    const int c = ::accept(listener_, nullptr, nullptr);
    if (c < 0) return;
    Link l{c, -1, cut_.load()};
    if (!l.starved) {
      l.server = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a = loopback(upstream_);
      if (::connect(l.server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        closeLink(l);
        return;
      }
    }
    links_.push_back(l);
  }

  // Reads what fd has; forwards it to `to` unless the link is cut. False
  // when the link ends.
  bool pass(int fd, int to, bool cut) {
    char buf[65536];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    if (cut || to < 0) {
      dropped_ += static_cast<std::size_t>(n);
      return true;
    }
    return sendAll(to, buf, n);
  }

  void run() {
    while (!stopping_) {
      if (heal_.exchange(false)) {
        for (auto& l : links_)
          if (l.starved) closeLink(l);
      }
      const bool cut = cut_;
      if (cut)
        for (auto& l : links_) l.starved = true;
      std::erase_if(links_, [](const Link& l) { return l.client < 0; });
      std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      for (const auto& l : links_) {
        fds.push_back({l.client, POLLIN, 0});
        fds.push_back({l.server, POLLIN, 0});  // -1 is ignored by poll
      }
      if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
      if (fds[1].revents) {
        char b[64];
        [[maybe_unused]] auto n = ::read(wake_[0], b, sizeof b);
      }
      for (std::size_t i = 0; i < links_.size(); ++i) {
        Link& l = links_[i];
        const auto& fc = fds[2 + 2 * i];
        const auto& fs = fds[3 + 2 * i];
        bool alive = true;
        if (fc.revents) alive = pass(l.client, l.server, cut || l.starved);
        if (alive && l.server >= 0 && fs.revents)
          alive = pass(l.server, l.client, cut || l.starved);
        if (!alive) closeLink(l);
      }
      if (fds[0].revents) accept();
    }
  }

  const int upstream_;
  int listener_ = -1, port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> cut_{false}, heal_{false}, stopping_{false};
  std::atomic<std::size_t> dropped_{0};
  std::vector<Link> links_;  // the proxy thread's own
  std::thread thread_;
};

}  // namespace zv::test::cluster
