// zenvora-http-load: drives "GET_COIN" and "LOGIN" against the account
// backend with many concurrent connections on loopback and prints requests
// per second and p50/p99 latency for each.
//
//   zenvora-http-load (--port N | --local) [--connections N] [--seconds S]
//                     [--tag GET_COIN|LOGIN|all]
//
// --port targets a zenvora-server already listening on 127.0.0.1:N (run it
// under taskset to pin it, with --login-tries 0 --address-login-tries 0 for
// the LOGIN phase); --local starts the backends in this process with
// a fresh database in a temporary folder. It always talks to 127.0.0.1, keeps
// to at most 256 connections and 60 seconds per phase, and stops by itself.
// It signs up one fresh account, logs it in, then runs each phase in turn.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/temp_folder.h"
#include "tools/local_servers.h"

namespace {

using Clock = std::chrono::steady_clock;

struct PhaseResult {
  std::uint64_t requests = 0, errors = 0;
  double seconds = 0, p50Ms = 0, p99Ms = 0, maxMs = 0;
};

// One phase: every connection posts make() in a loop until the deadline.
template <class MakeBody, class Check>
PhaseResult runPhase(int port, int connections, double seconds, MakeBody make, Check check) {
  std::vector<std::vector<std::uint32_t>> latencies(connections);  // microseconds
  std::vector<std::uint64_t> errors(connections, 0);
  std::atomic<bool> go{false};
  auto start = Clock::now();
  auto deadline = start;
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);  // as libcurl does; otherwise Nagle adds 40 ms
      client.set_connection_timeout(5);
      client.set_read_timeout(30);
      while (!go) std::this_thread::yield();
      while (Clock::now() < deadline) {
        std::string body = make(c);
        auto t0 = Clock::now();
        auto res = client.Post("/app/index.php", body, "application/x-www-form-urlencoded");
        auto t1 = Clock::now();
        latencies[c].push_back(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count()));
        if (!res || res->status != 200 || !check(res->body)) {
          if (++errors[c] == 1)
            std::fprintf(stderr, "connection %d: first error at request %zu: %s\n", c,
                         latencies[c].size(),
                         res ? ("HTTP " + std::to_string(res->status)).c_str()
                             : httplib::to_string(res.error()).c_str());
        }
      }
    });
  }
  start = Clock::now();
  deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  go = true;
  for (auto& t : threads) t.join();
  auto end = Clock::now();

  PhaseResult r;
  std::vector<std::uint32_t> all;
  for (int c = 0; c < connections; ++c) {
    all.insert(all.end(), latencies[c].begin(), latencies[c].end());
    r.errors += errors[c];
  }
  r.requests = all.size();
  r.seconds = std::chrono::duration<double>(end - start).count();
  if (!all.empty()) {
    std::sort(all.begin(), all.end());
    auto at = [&](double q) {
      return all[std::min(all.size() - 1, static_cast<std::size_t>(q * all.size()))] / 1000.0;
    };
    r.p50Ms = at(0.50);
    r.p99Ms = at(0.99);
    r.maxMs = all.back() / 1000.0;
  }
  return r;
}

void print(const char* tag, int connections, const PhaseResult& r) {
  std::printf(
      "%-9s connections=%d seconds=%.2f requests=%llu errors=%llu rps=%.0f p50=%.2fms "
      "p99=%.2fms max=%.2fms\n",
      tag, connections, r.seconds, static_cast<unsigned long long>(r.requests),
      static_cast<unsigned long long>(r.errors), r.requests / r.seconds, r.p50Ms, r.p99Ms, r.maxMs);
  std::fflush(stdout);
}

bool parseLong(const std::string& s, long min, long max, long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= min &&
         out <= max;
}

nlohmann::json post(int port, const std::string& body) {
  httplib::Client c("127.0.0.1", port);
  auto res = c.Post("/app/index.php", body, "application/x-www-form-urlencoded");
  if (!res) return nullptr;
  return nlohmann::json::parse(res->body, nullptr, false);
}

}  // namespace

int main(int argc, char** argv) {
  long port = 0, connections = 64;
  double seconds = 5;
  bool local = false;
  std::string tag = "all";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    bool good = true;
    if (a == "--local")
      local = true;
    else if (a == "--port")
      good = parseLong(value(), 1, 65535, port);
    else if (a == "--connections")
      good = parseLong(value(), 1, 256, connections);
    else if (a == "--tag") {
      tag = value();
      good = tag == "GET_COIN" || tag == "LOGIN" || tag == "all";
    } else if (a == "--seconds") {
      std::string v = value();
      char* end = nullptr;
      seconds = std::strtod(v.c_str(), &end);
      good = end && *end == '\0' && seconds >= 0.1 && seconds <= 60;
    } else {
      std::cerr << "usage: zenvora-http-load (--port N | --local) [--connections 1..256] "
                   "[--seconds 0.1..60] [--tag GET_COIN|LOGIN|all]\n";
      return 2;
    }
    if (!good) {
      std::cerr << "bad value for " << a << "\n";
      return 2;
    }
  }
  if (local == (port != 0)) {
    std::cerr << "give exactly one of --port N or --local\n";
    return 2;
  }

  // The in-process servers' data folder goes on every way out; declared
  // first, so it outlives them.
  std::optional<zv::TempFolder> dir;
  std::unique_ptr<zv::server::LocalServers> servers;
  if (local) {
    dir.emplace("zenvora-http-load");
    zv::server::LocalServers::Options o;
    o.httpThreads = 0;  // one per core, as zenvora-server
    o.hashThreads = 0;
    // One address logging in over many connections at once is this tool's
    // whole point, so the per-account and per-address limits are off.
    o.limits.perAccount.freeTries = 0;
    o.limits.perAddress.freeTries = 0;
    servers = std::make_unique<zv::server::LocalServers>(dir->path(), o);
    port = servers->httpPort();
  }

  // One fresh account for this run.
  std::string mobile = std::to_string(
      7000000000LL +
      (std::chrono::system_clock::now().time_since_epoch().count() / 1000) % 1000000000LL);
  const std::string password = "load-test-password";
  auto s = post(static_cast<int>(port), "TAG=SIGNUP&name=Load&mobile=" + mobile +
                                            "&password=" + password + "&refralCode=&picture=1");
  if (s.is_null() || s["status"] != "OK") {
    std::cerr << "sign-up failed: " << (s.is_null() ? "no reply" : s.dump()) << "\n";
    return 1;
  }
  auto l = post(static_cast<int>(port), "TAG=LOGIN&username=" + mobile + "&password=" + password);
  if (l.is_null() || l["status"] != "OK") {
    std::cerr << "login failed\n";
    return 1;
  }
  const std::string username = l["data"][0]["username"];
  const std::string token = l["data"][0]["token"];
  std::printf("target=127.0.0.1:%ld%s hardware_threads=%u\n", port, local ? " (in-process)" : "",
              std::thread::hardware_concurrency());

  int conns = static_cast<int>(connections);
  if (tag == "all" || tag == "GET_COIN") {
    const std::string body = "TAG=GET_COIN&username=" + username + "&token=" + token;
    auto r = runPhase(
        static_cast<int>(port), conns, seconds, [&](int) { return body; },
        [](const std::string& b) { return b.find("\"balance\":\"\"") == std::string::npos; });
    print("GET_COIN", conns, r);
  }
  if (tag == "all" || tag == "LOGIN") {
    const std::string body = "TAG=LOGIN&username=" + mobile + "&password=" + password;
    auto r = runPhase(
        static_cast<int>(port), conns, seconds, [&](int) { return body; },
        [](const std::string& b) { return b.find("\"status\":\"OK\"") != std::string::npos; });
    print("LOGIN", conns, r);
  }
  return 0;
}
