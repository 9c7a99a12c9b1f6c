// zenvora-abuse: the reference server under the abuse one hostile client on
// loopback can send, measured by a GET_COIN probe (p50, p99, errors) and the
// server's peak memory in each scenario.
//
//   zenvora-abuse --server PATH [--cores 0,1] [--seconds S] [--rate N]
//                 [--scenario NAME] [-- SERVER ARGS...]
//
// It starts PATH under `taskset -c CORES` with a fresh data folder in /tmp
// ("--data DIR", port 0 for every port, and the SERVER ARGS), runs itself on the other
// cores, and stops the server at the end (timing how long SIGTERM takes with
// slow clients connected). Scenarios: none, slow-headers (128 clients sending
// one header byte a second), idle (2,000 silent sockets), login-flood (128
// connections posting LOGIN), chunked (1 GiB chunked bodies), header-lines
// (100,000 header lines). The probe paces --rate requests a second over 8
// connections; a reply later than 5 s, a closed connection or a refusal is
// an error. LOGIN times for a known and an unknown number are taken on the
// same server. Then, on a second server with the default limits (only the
// --hash-*, --argon2-* and --pbkdf2-* SERVER ARGS passed on): how many
// password guesses and sign-ups one address gets through in 10 s. Every request goes to
// 127.0.0.1; every phase ends by itself. Last, on a third server with the
// relay logic, the room port's scenarios (rooms.h): room-openings,
// room-openings-many, room-openings-single, room-chat, room-making
// ("--scenario rooms" runs only those).
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "client.h"
#include "platform/temp_folder.h"
#include "rooms.h"

namespace zv::abuse {
namespace {

using namespace std::chrono_literals;

struct Server {
  pid_t pid = -1;
  int port = 0;
  int ludo = 0;                     // the Ludo room port
  TempFolder dir{"zenvora-abuse"};  // the server's data, gone with this record
};

// Starts the server pinned to cores and reads the port from its first line.
Server startServer(const std::string& path, const std::string& cores,
                   const std::vector<std::string>& extra, const std::string& tag) {
  Server s;
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> args = {
      "taskset",     "-c", cores,         path, "--data",           s.dir.path().string(),
      "--http-port", "0",  "--ludo-port", "0",  "--teenpatti-port", "0"};
  args.insert(args.end(), extra.begin(), extra.end());
  s.pid = ::fork();
  if (s.pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp("taskset", argv.data());
    std::_Exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  auto j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("http")) {
    ::kill(s.pid, SIGKILL);
    ::waitpid(s.pid, nullptr, 0);
    throw std::runtime_error("server " + tag + " did not start");
  }
  s.port = j["http"].get<int>();
  if (j.contains("ludo")) s.ludo = j["ludo"].get<int>();
  return s;
}

// Seconds from SIGTERM to exit; after 90 s the server is killed (and -1 returned).
double stopServer(Server& s) {
  auto t0 = Clock::now();
  ::kill(s.pid, SIGTERM);
  int status = 0;
  double took = -1;
  while (Clock::now() - t0 < 90s) {
    if (::waitpid(s.pid, &status, WNOHANG) == s.pid) {
      took = std::chrono::duration<double>(Clock::now() - t0).count();
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  if (took < 0) {
    ::kill(s.pid, SIGKILL);
    ::waitpid(s.pid, &status, 0);
  }
  return took;
}

// Reads data[0][key] from a reply. A body that is not JSON, an empty data array or a missing key
// all give an empty string, which callers take as failure. The value itself must be a JSON string,
// or get throws.
std::string jsonField(const std::string& body, const char* key) {
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("data") || !j["data"].is_array() || j["data"].empty() ||
      !j["data"][0].contains(key))
    return {};
  return j["data"][0][key].get<std::string>();
}

// Falls back to the raw body when there is no message field, so a search for a word also works on
// plain-text replies.
std::string message(const std::string& body) {
  auto j = nlohmann::json::parse(body, nullptr, false);
  return j.is_object() && j.contains("message") ? j["message"].get<std::string>() : body;
}

// Posts until the reply is not "busy"; the reply body.
std::string postPatiently(int port, const std::string& body) {
  FormClient c(port);
  // At most 200 tries with 50 ms between them, so about 10 s of waiting plus the time of the
  // posts. Any other 200 reply ends the loop, a refusal included, so callers must look at the
  // body.
  for (int i = 0; i < 200; ++i) {
    auto r = c.post(body, 10s);
    if (r.status == 200 && message(r.body).find("busy") == std::string::npos) return r.body;
    std::this_thread::sleep_for(50ms);
  }
  return {};
}

// mobile is what LOGIN takes as its username; username and token come from the login reply and are
// what GET_COIN needs.
struct Account {
  std::string mobile, password = "abuse-password", username, token;
};

Account makeAccount(int port, long long mobile) {
  Account a;
  a.mobile = std::to_string(mobile);
  // The sign-up reply is not looked at. If it failed, the login below brings no token, and an
  // empty token is what main checks for.
  postPatiently(port, "TAG=SIGNUP&name=Abuse&mobile=" + a.mobile + "&password=" + a.password +
                          "&refralCode=&picture=1");
  auto l = postPatiently(port, "TAG=LOGIN&username=" + a.mobile + "&password=" + a.password);
  a.username = jsonField(l, "username");
  a.token = jsonField(l, "token");
  return a;
}

// Times are in milliseconds and stay 0 when no request was made.
struct ProbeResult {
  std::size_t requests = 0, errors = 0;
  double p50 = 0, p99 = 0, max = 0;
};

// GET_COIN paced at rate requests a second over 8 connections for seconds.
ProbeResult probe(int port, const Account& a, double seconds, int rate) {
  constexpr int kConnections = 8;
  // Each connection gets an eighth of the rate: at 1000 a second it posts every 8 / 1000 s = 8 ms.
  auto interval = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(double(kConnections) / rate));
  // One vector per thread, so the samples need no lock; they are merged after the joins. The error
  // count is shared and therefore atomic.
  std::vector<std::vector<double>> ms(kConnections);
  std::atomic<std::size_t> errors{0};
  auto end = Clock::now() +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::string body = "TAG=GET_COIN&username=" + a.username + "&token=" + a.token;
  std::vector<std::thread> threads;
  for (int c = 0; c < kConnections; ++c) {
    threads.emplace_back([&, c] {
      FormClient client(port);
      // Spreads the starts over one interval. With 8 ms and 8 connections they begin 1 ms apart
      // instead of all together.
      auto next = Clock::now() + interval * c / kConnections;
      while (next < end) {
        std::this_thread::sleep_until(next);
        auto t0 = Clock::now();
        auto r = client.post(body, 5s);
        double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // Failed requests are timed too, so a timeout shows up as about 5000 ms in the percentiles
        // and the maximum.
        ms[c].push_back(took);
        // A 200 reply can still carry a refusal, so the balance must be present as well.
        if (r.status != 200 || jsonField(r.body, "balance").empty()) ++errors;
        // A connection waits for its reply before the next post. If one takes 100 ms at an 8 ms
        // interval, the missed slots are dropped, and the total falls below rate times seconds.
        next += interval;
        if (next < Clock::now()) next = Clock::now();  // behind: no burst to catch up
      }
    });
  }
  for (auto& t : threads) t.join();
  std::vector<double> all;
  for (auto& v : ms) all.insert(all.end(), v.begin(), v.end());
  ProbeResult r;
  r.requests = all.size();
  r.errors = errors;
  if (!all.empty()) {
    std::sort(all.begin(), all.end());
    // Indexes into the sorted samples: with 10,000 of them p50 is element 5000 and p99 is element
    // 9900.
    r.p50 = all[all.size() / 2];
    r.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    r.max = all.back();
  }
  return r;
}

// An attacker runs until stop is set and then describes what it saw.
using Attack = std::function<std::string(int port, std::atomic<bool>& stop)>;

std::string slowHeaders(int port, std::atomic<bool>& stop) {
  constexpr int kClients = 128;
  // The last header has no line end, so the request stays incomplete however many bytes follow.
  const std::string request = "POST /app/index.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  std::vector<int> fd(kClients, -1);
  std::vector<std::size_t> sent(kClients, 0);
  std::size_t closedByServer = 0;
  while (!stop) {
    for (int i = 0; i < kClients; ++i) {
      // Opens the sockets in the first round and replaces dropped ones in later rounds, starting
      // the request again from its first byte.
      if (fd[i] < 0) {
        fd[i] = connectTo(port, true);
        sent[i] = 0;
      }
      // After the fixed text the X-Slow value just grows by one 'a' a round.
      char byte = sent[i] < request.size() ? request[sent[i]] : 'a';
      // A failed connect and a failed send both land here and add to the count; the slot is tried
      // again next round.
      if (fd[i] < 0 || ::send(fd[i], &byte, 1, MSG_NOSIGNAL) != 1) {
        if (fd[i] >= 0) ::close(fd[i]);
        fd[i] = -1;
        ++closedByServer;
        continue;
      }
      ++sent[i];
      char junk[512];
      // 0 means the server closed its side. -1 usually means nothing has arrived yet, so the
      // socket is kept, and any reply bytes are thrown away.
      if (::recv(fd[i], junk, sizeof junk, MSG_DONTWAIT) == 0) {
        ::close(fd[i]);
        fd[i] = -1;
        ++closedByServer;
      }
    }
    // Sleeping in ten short steps lets the thread notice stop within about 100 ms.
    for (int t = 0; t < 10 && !stop; ++t) std::this_thread::sleep_for(100ms);  // a byte a second
  }
  for (int f : fd)
    if (f >= 0) ::close(f);
  return std::to_string(closedByServer) + " cut off by the server";
}

std::string idleSockets(int port, std::atomic<bool>& stop) {
  constexpr int kSockets = 2000;
  std::vector<pollfd> fds;
  std::size_t opened = 0, closedByServer = 0;
  while (!stop) {
    // Tops the set back up to 2,000 after closures, so opened can pass 2,000: with 300 closed and
    // replaced it is 2,300. A failed connect ends this pass, and the next one tries again after
    // the poll.
    while (fds.size() < kSockets && !stop) {
      int f = connectTo(port, true);
      if (f < 0) break;
      fds.push_back({f, POLLIN, 0});
      ++opened;
    }
    ::poll(fds.data(), fds.size(), 100);
    for (auto& p : fds) {
      if (p.revents == 0) continue;
      char junk[512];
      // Bytes from the server are read and dropped; the close that follows them is seen on a later
      // pass.
      if (::recv(p.fd, junk, sizeof junk, MSG_DONTWAIT) <= 0) {
        ::close(p.fd);
        // Marked here and erased after the loop, because erasing inside it would invalidate the
        // iteration.
        p.fd = -1;
        ++closedByServer;
      }
    }
    fds.erase(std::remove_if(fds.begin(), fds.end(), [](const pollfd& p) { return p.fd < 0; }),
              fds.end());
  }
  for (auto& p : fds) ::close(p.fd);
  return std::to_string(opened) + " opened, " + std::to_string(closedByServer) +
         " closed by the server";
}

Attack loginFlood(Account a) {
  // The account is captured by value because the returned function outlives this call.
  return [a](int port, std::atomic<bool>& stop) {
    std::atomic<std::size_t> ok{0}, busy{0}, other{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < 128; ++c) {
      // The threads use the counters and stop by reference, which holds because they are joined
      // before the function returns. A thread inside post sees stop when that post ends, up to 10
      // s later.
      threads.emplace_back([&] {
        FormClient client(port);
        std::string body = "TAG=LOGIN&username=" + a.mobile + "&password=" + a.password;
        while (!stop) {
          auto r = client.post(body, 10s);
          if (r.status == 200 && !jsonField(r.body, "token").empty())
            ++ok;
          else if (r.status == 200 && message(r.body).find("busy") != std::string::npos)
            ++busy;
          else
            ++other;
        }
      });
    }
    for (auto& t : threads) t.join();
    return std::to_string(ok) + " logins, " + std::to_string(busy) + " busy, " +
           std::to_string(other) + " other";
  };
}

std::string chunkedBodies(int port, std::atomic<bool>& stop) {
  constexpr std::size_t kChunk = 64 * 1024, kTotal = std::size_t(1) << 30;
  // 10000 is hexadecimal for 65536, the value of kChunk; the two must change together. 1 GiB takes
  // 16,384 of these chunks.
  std::string chunk = "10000\r\n" + std::string(kChunk, 'a') + "\r\n";
  std::size_t attempts = 0, maxSent = 0;
  std::map<int, std::size_t> statuses;
  while (!stop) {
    int fd = connectTo(port, true);
    // A failed connect ends this attack for the rest of the scenario.
    if (fd < 0) break;
    ++attempts;
    std::size_t sent = 0;
    auto deadline = Clock::now() + 30s;
    bool ok = sendAll(fd,
                      "POST /app/index.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                      "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n",
                      deadline);
    std::string pending;
    Reply r;
    while (ok && sent < kTotal && !stop) {
      ok = sendAll(fd, chunk, deadline);
      // Counts whole chunks accepted by the local socket, which may be more than the server has
      // read.
      if (ok) sent += kChunk;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) break;  // the server answered (or closed)
    }
    // The zero-length chunk ends the body, so it is sent after the full 1 GiB and not when the
    // server answered early.
    if (sent >= kTotal) sendAll(fd, "0\r\n\r\n", deadline);
    // Gets its own 5 s, since the 30 s for sending may be used up. Status 0 in the tally means no
    // reply came.
    r = readReply(fd, pending, Clock::now() + 5s);
    ++statuses[r.status];
    maxSent = std::max(maxSent, sent);
    ::close(fd);
  }
  std::string out = std::to_string(attempts) + " bodies, at most " +
                    std::to_string(maxSent / 1024) + " KiB sent of 1 GiB; replies";
  for (auto [s, n] : statuses) out += " " + std::to_string(s) + "x" + std::to_string(n);
  return out;
}

std::string headerLines(int port, std::atomic<bool>& stop) {
  std::string block;
  // 1000 lines of 11 bytes, so 100 blocks make the 100,000 lines, about 1.1 MB of headers.
  for (int i = 0; i < 1000; ++i) block += "X-Line: 1\r\n";
  std::size_t attempts = 0, maxLines = 0;
  std::map<int, std::size_t> statuses;
  while (!stop) {
    int fd = connectTo(port, true);
    if (fd < 0) break;
    ++attempts;
    auto deadline = Clock::now() + 30s;
    bool ok = sendAll(fd, "POST /app/index.php HTTP/1.1\r\nHost: 127.0.0.1\r\n", deadline);
    std::size_t lines = 0;
    while (ok && lines < 100000 && !stop) {
      ok = sendAll(fd, block, deadline);
      if (ok) lines += 1000;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) break;
    }
    // The blank line that completes the headers goes out after all the lines were sent; otherwise
    // the request stays unfinished.
    if (ok && lines >= 100000) sendAll(fd, "Content-Length: 0\r\n\r\n", deadline);
    std::string pending;
    auto r = readReply(fd, pending, Clock::now() + 5s);
    ++statuses[r.status];
    maxLines = std::max(maxLines, lines);
    ::close(fd);
  }
  std::string out = std::to_string(attempts) + " requests, at most " + std::to_string(maxLines) +
                    " lines sent; replies";
  for (auto [s, n] : statuses) out += " " + std::to_string(s) + "x" + std::to_string(n);
  return out;
}

// Median LOGIN time (ms) for an id, over n tries with a wrong password.
double loginMedian(int port, const std::string& id, int n) {
  // All tries share one client, so connecting usually costs the first one alone, and the median
  // hides it. n must be at least 1, as an empty list has no middle element; for 15 it is the
  // eighth smallest.
  FormClient c(port);
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    auto t0 = Clock::now();
    c.post("TAG=LOGIN&username=" + id + "&password=wrong-password", 10s);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void limitsReport(const std::string& path, const std::string& cores,
                  const std::vector<std::string>& hashArgs) {
  auto s = startServer(path, cores, hashArgs, "defaults");
  // Signs up the number that the guesses below are aimed at; the two literals must match.
  makeAccount(s.port, 9100000001LL);
  std::printf("\nOn a server with the default limits:\n");
  // Guessing one account's password as fast as one connection can.
  FormClient c(s.port);
  // A reply whose message contains "Invalid" means the password was compared. Anything else, a
  // missing reply included, counts as refused.
  std::size_t checked = 0, refused = 0;
  auto end = Clock::now() + 10s;
  for (int i = 0; Clock::now() < end; ++i) {
    auto r = c.post("TAG=LOGIN&username=9100000001&password=guess" + std::to_string(i), 10s);
    (message(r.body).find("Invalid") != std::string::npos ? checked : refused)++;
  }
  std::printf("guessing one account for 10 s: %zu guesses checked, %zu refused\n", checked,
              refused);
  std::size_t created = 0, notCreated = 0;
  end = Clock::now() + 10s;
  // A new number each time, from a range apart from the account above, so no sign-up fails as a
  // duplicate within this run. The reply must carry an id to count as created.
  for (long long m = 9200000001LL; Clock::now() < end; ++m) {
    auto r = c.post("TAG=SIGNUP&name=Flood&mobile=" + std::to_string(m) +
                        "&password=abuse-password&refralCode=&picture=1",
                    10s);
    (jsonField(r.body, "id").empty() ? notCreated : created)++;
  }
  std::printf("signing up from one address for 10 s: %zu accounts created, %zu refused\n", created,
              notCreated);
  stopServer(s);
}

}  // namespace

// The room port's scenarios (rooms.h) on a server of their own, with the
// relay logic; only names one of them, or "rooms" (or "") all.
void roomScenarios(const std::string& path, const std::string& cores,
                   const std::vector<std::string>& extra, const std::string& only, double seconds) {
  std::vector<std::string> args = {"--room-logic", "relay", "--signups-per-hour", "1000000"};
  args.insert(args.end(), extra.begin(), extra.end());
  auto s = startServer(path, cores, args, "rooms");
  std::vector<RoomPlayer> players;
  for (int i = 0; i < 12; ++i) {
    auto a = makeAccount(s.port, 9300000001LL + i);
    if (a.token.empty()) {
      std::fprintf(stderr, "could not sign up the room players\n");
      stopServer(s);
      return;
    }
    players.push_back({a.username, a.token});
  }
  std::printf(
      "\nRoom port %d (relay logic), %.0f s a timed scenario:\n\n| scenario | figures |\n"
      "|---|---|\n",
      s.ludo, seconds);
  auto wanted = [&](const char* name) { return only.empty() || only == "rooms" || only == name; };
  // The opening budget's figures from the operators' list (written at most
  // every 2 s).
  auto counted = [roomsFile = s.dir.path() / "rooms-ludo.json"] {
    std::ifstream in(roomsFile);
    auto j = Json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("stats")) return std::string("?");
    const auto& st = j["stats"];
    return "refused " + std::to_string(st.value("openingRefusals", 0LL)) + ", evicted " +
           std::to_string(st.value("openingEvictions", 0LL));
  };
  using server::room::abuse::loopbackAddresses;
  if (wanted("room-openings"))
    roomOpenings(s.pid, s.ludo, players, seconds, "room-openings", {"127.0.0.2"}, 1000, counted);
  std::fflush(stdout);
  if (wanted("room-openings-many"))
    roomOpenings(s.pid, s.ludo, players, seconds, "room-openings-many", loopbackAddresses(1, 200),
                 8000, counted);
  std::fflush(stdout);
  if (wanted("room-openings-single"))
    roomOpenings(s.pid, s.ludo, players, seconds, "room-openings-single",
                 loopbackAddresses(1, 6000), 6000, counted);
  std::fflush(stdout);
  if (wanted("room-chat")) roomChat(s.ludo, players);
  std::fflush(stdout);
  if (wanted("room-making"))
    roomMaking(s.pid, s.ludo, s.dir.path() / "rooms-ludo.json", players, seconds);
  std::fflush(stdout);
  stopServer(s);
}

}  // namespace zv::abuse

int main(int argc, char** argv) {
  using namespace zv::abuse;
  std::string server, cores = "0,1", only;
  double seconds = 10;
  int rate = 1000;
  std::vector<std::string> extra;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      extra.assign(argv + i + 1, argv + argc);
      break;
    }
    if (i + 1 >= argc) {
      std::cerr << "usage: zenvora-abuse --server PATH [--cores 0,1] [--seconds S] [--rate N] "
                   "[--scenario NAME] [-- SERVER ARGS...]\n";
      return 2;
    }
    std::string v = argv[++i];
    if (a == "--server")
      server = v;
    else if (a == "--cores")
      cores = v;
    else if (a == "--seconds")
      seconds = std::clamp(std::atof(v.c_str()), 1.0, 60.0);
    else if (a == "--rate")
      rate = std::clamp(std::atoi(v.c_str()), 10, 20000);
    else if (a == "--scenario")
      only = v;
    else {
      std::cerr << "unknown option " << a << "\n";
      return 2;
    }
  }
  if (server.empty()) {
    std::cerr << "--server PATH is required\n";
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  // Keep off the server's cores.
  cpu_set_t mine;
  CPU_ZERO(&mine);
  sched_getaffinity(0, sizeof mine, &mine);
  std::stringstream list(cores);
  for (std::string c; std::getline(list, c, ',');) CPU_CLR(std::atoi(c.c_str()), &mine);
  if (CPU_COUNT(&mine) > 0) sched_setaffinity(0, sizeof mine, &mine);

  if (only.rfind("room", 0) == 0) {
    roomScenarios(server, cores, extra, only, seconds);
    return 0;
  }
  auto s = startServer(server, cores, extra, "main");
  auto probeAccount = makeAccount(s.port, 9000000001LL);
  auto floodAccount = makeAccount(s.port, 9000000002LL);
  if (probeAccount.token.empty() || floodAccount.token.empty()) {
    std::cerr << "could not sign up the probe accounts\n";
    stopServer(s);
    return 1;
  }
  std::vector<std::pair<std::string, Attack>> scenarios = {
      {"none", nullptr},          {"slow-headers", slowHeaders},
      {"idle", idleSockets},      {"login-flood", loginFlood(floodAccount)},
      {"chunked", chunkedBodies}, {"header-lines", headerLines},
  };
  std::printf("server %s on cores %s, probe %d GET_COIN/s for %.0f s a scenario\n\n",
              server.c_str(), cores.c_str(), rate, seconds);
  std::printf(
      "| scenario | probe requests | p50 ms | p99 ms | max ms | errors | peak MiB | attacker |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (auto& [name, attack] : scenarios) {
    if (!only.empty() && only != name) continue;
    resetPeak(s.pid);
    std::atomic<bool> stop{false};
    std::string seen = "-";
    std::thread attacker;
    if (attack) attacker = std::thread([&, a = attack] { seen = a(s.port, stop); });
    std::this_thread::sleep_for(1s);  // the attack is under way
    auto r = probe(s.port, probeAccount, seconds, rate);
    stop = true;
    if (attacker.joinable()) attacker.join();
    std::printf("| %s | %zu | %.2f | %.2f | %.1f | %zu | %.1f | %s |\n", name.c_str(), r.requests,
                r.p50, r.p99, r.max, r.errors, peakMiB(s.pid), seen.c_str());
    std::fflush(stdout);
    std::this_thread::sleep_for(500ms);
  }
  std::printf(
      "\nLOGIN with a wrong password, median of 15: known number %.1f ms, unknown %.1f ms\n",
      loginMedian(s.port, probeAccount.mobile, 15), loginMedian(s.port, "9099999999", 15));
  // Stopping with slow and silent clients connected.
  std::atomic<bool> stop{false};
  std::thread slow([&] { slowHeaders(s.port, stop); });
  std::thread idle([&] { idleSockets(s.port, stop); });
  std::this_thread::sleep_for(2s);
  double took = stopServer(s);
  stop = true;
  slow.join();
  idle.join();
  std::printf("SIGTERM with 128 slow and 2,000 idle clients connected: exited in %.2f s%s\n", took,
              took < 0 ? " (not within 90 s: killed)" : "");

  std::vector<std::string> hashArgs;
  for (std::size_t i = 0; i + 1 < extra.size(); ++i)
    if (extra[i].rfind("--argon2", 0) == 0 || extra[i].rfind("--hash", 0) == 0 ||
        extra[i].rfind("--pbkdf2", 0) == 0)
      hashArgs.insert(hashArgs.end(), {extra[i], extra[i + 1]});
  limitsReport(server, cores, hashArgs);
  if (only.empty()) roomScenarios(server, cores, extra, only, seconds);
  return 0;
}
