// zenvora-server: the reference account and Ludo backends on loopback by
// default, with their SQLite database in a data folder.
//
//   zenvora-server --data DIR [--bind ADDR] [--http-port N] [--ludo-port N]
//                  [--teenpatti-port N] [--pbkdf2-iterations N] [--threads N]
//   zenvora-server admin --data DIR COMMAND ...   (see server/admin.h)
//
// Once listening it prints {"http":P,"ludo":P,"teenpatti":P} on one line and
// serves until SIGINT or SIGTERM. Port 0 picks a free port. Defaults: bind
// 127.0.0.1, HTTP 8080, Ludo rooms 12349, Teen Patti rooms 12317, PBKDF2
// 600000 iterations, 64 HTTP worker threads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/admin.h"
#include "server/http_server.h"
#include "server/store.h"

namespace {

const char* kUsage =
    "usage: zenvora-server --data DIR [--bind ADDR] [--http-port N] [--ludo-port N]\n"
    "                      [--teenpatti-port N] [--pbkdf2-iterations N] [--threads N]\n"
    "       zenvora-server admin --data DIR COMMAND ...\n";

bool parseNumber(const std::string& s, long min, long max, long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= min &&
         out <= max;
}

// A free TCP port on addr: bind port 0 and read what the system chose. The
// room servers are not served yet, so this is the number they would take.
int probeFreePort(const std::string& addr) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = 0;
  if (::inet_pton(AF_INET, addr.c_str(), &sa.sin_addr) != 1)
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int port = -1;
  socklen_t len = sizeof sa;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
    port = ntohs(sa.sin_port);
  ::close(fd);
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "admin")
    return zv::server::runAdmin({args.begin() + 1, args.end()}, std::cout, std::cerr);

  std::string data, bind = "127.0.0.1";
  long httpPort = 8080, ludoPort = 12349, teenPattiPort = 12317;
  long iterations = zv::server::kDefaultPbkdf2Iterations, threads = 64;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= args.size()) {
      std::cerr << "zenvora-server: " << a << " needs a value\n" << kUsage;
      return 2;
    }
    const std::string& v = args[++i];
    bool good = true;
    if (a == "--data")
      data = v;
    else if (a == "--bind")
      bind = v;
    else if (a == "--http-port")
      good = parseNumber(v, 0, 65535, httpPort);
    else if (a == "--ludo-port")
      good = parseNumber(v, 0, 65535, ludoPort);
    else if (a == "--teenpatti-port")
      good = parseNumber(v, 0, 65535, teenPattiPort);
    else if (a == "--pbkdf2-iterations")
      good = parseNumber(v, 1, 100000000, iterations);
    else if (a == "--threads")
      good = parseNumber(v, 1, 1024, threads);
    else {
      std::cerr << "zenvora-server: unknown option " << a << "\n" << kUsage;
      return 2;
    }
    if (!good) {
      std::cerr << "zenvora-server: bad value for " << a << ": " << v << "\n";
      return 2;
    }
  }
  if (data.empty()) {
    std::cerr << "zenvora-server: --data DIR is required\n" << kUsage;
    return 2;
  }

  // Block the stop signals in every thread; the main thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  try {
    zv::server::Store store(zv::server::Store::fileIn(data));
    zv::server::HttpServerOptions options;
    options.backend.pbkdf2Iterations = static_cast<std::uint32_t>(iterations);
    options.threads = static_cast<std::size_t>(threads);
    zv::server::HttpBackendServer http(store, options);
    int port = http.start(bind, static_cast<int>(httpPort));

    if (ludoPort == 0) ludoPort = probeFreePort(bind);
    if (teenPattiPort == 0) teenPattiPort = probeFreePort(bind);
    nlohmann::ordered_json line;
    line["http"] = port;
    line["ludo"] = ludoPort;
    line["teenpatti"] = teenPattiPort;
    std::cout << line.dump() << std::endl;
    std::cerr << "zenvora-server: backends on http://" << bind << ":" << port
              << " (room servers are not served by this build)\n";

    int sig = 0;
    sigwait(&stopSignals, &sig);
    std::cerr << "zenvora-server: stopping on signal " << sig << "\n";
    http.stop();
  } catch (const std::exception& e) {
    std::cerr << "zenvora-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
