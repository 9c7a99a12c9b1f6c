#pragma once
// A redis-server of a test's own: on a free loopback port, in a temporary
// folder, keeping nothing on disk, so a restart comes back empty. Absent
// when redis-server is not installed (the test then skips).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/temp_folder.h"
#include "server/redis/redis_link.h"
#include "tools/child_process.h"

namespace zv::server::redis::testing {

class LocalRedis {
 public:
  // The redis-server program, or "" when it is not installed.
  static std::string program() {
    for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
      if (::access(p, X_OK) == 0) return p;
    return "";
  }

  LocalRedis() : folder_("zv-redis") { port_ = freePort(); }
  ~LocalRedis() { stop(); }

  // Starts it and waits until it answers; false when it did not.
  bool start() {
    process_ = std::make_unique<zv::test::ChildProcess>(
        std::vector<std::string>{program(), "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                 "--save", "", "--appendonly", "no", "--dir",
                                 folder_.path().string(), "--protected-mode", "yes"},
        folder_.path() / "out.log", folder_.path() / "err.log");
    RedisLink probe(address(), std::chrono::milliseconds(200));
    for (int i = 0; i < 100; ++i) {
      if (probe.command({"PING"}).ok()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void stop() { process_.reset(); }  // SIGTERM, then SIGKILL; reaped
  bool restart() {
    stop();
    return start();
  }

  RedisAddress address() const { return {"127.0.0.1", port_}; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

 private:
  static int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    ::close(fd);
    return port;
  }

  TempFolder folder_;
  int port_ = 0;
  std::unique_ptr<zv::test::ChildProcess> process_;
};

}  // namespace zv::server::redis::testing
