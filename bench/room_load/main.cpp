// zenvora-room-load: N clients of a running room server in rooms of 4 (Ludo)
// and 6 (Teen Patti), each sending a small chat message at a steady rate
// through the relay logic. Prints one JSON line: connected clients,
// deliveries per second, p50/p99 delivery latency and the server's resident
// memory (from /proc, given its pid).
//
//   zenvora-room-load --port P --data DIR [--clients 2000] [--rate 2]
//                     [--seconds 20] [--warmup 3] [--threads 2] [--server-pid PID]
//   zenvora-room-load --data DIR --clients N --players-out FILE
//
// The second form only signs the players in and writes them to FILE, one
// "user token" line each, for the neutral load (ws_load.mjs).
//
// Several nodes of a cluster on one store: --port P1,P2,... puts each room on
// the next node in turn (its members all on that node), and --server-pid
// PID1,PID2,... sums their CPU and memory.
// DIR is the server's data folder: the tool signs its players in there
// (accounts with session tokens), as the account backend would.
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/accounts/credentials.h"
#include "server/accounts/store.h"
#include "wire/room/room_codes.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Send and receive times both come from this process's monotonic clock, so their difference is a
// latency with no clock matching between machines.
std::int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

// Latencies in 10 µs buckets up to 1 s, then one overflow bucket.
struct Histogram {
  std::vector<std::uint64_t> buckets = std::vector<std::uint64_t>(100001, 0);
  std::uint64_t count = 0;
  void add(std::int64_t us) {
    // A latency of 1234 µs lands in bucket 123, a negative one in bucket 0, and 2 s in the
    // overflow bucket 100000.
    buckets[std::min<std::int64_t>(std::max<std::int64_t>(us, 0) / 10, 100000)]++;
    ++count;
  }
  void merge(const Histogram& o) {
    for (std::size_t i = 0; i < buckets.size(); ++i) buckets[i] += o.buckets[i];
    count += o.count;
  }
  // Walks the buckets until more than p of the samples are passed and returns that bucket's lower
  // edge, in steps of 0.01 ms. With 200 samples, p = 0.5 picks the 101st smallest. An empty
  // histogram never passes the test and gives 1000, the same value as the overflow bucket.
  double percentileMs(double p) const {
    std::uint64_t want = static_cast<std::uint64_t>(p * static_cast<double>(count)), seen = 0;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
      seen += buckets[i];
      if (seen > want) return static_cast<double>(i) * 0.01;
    }
    return 1000;
  }
};

struct Shared {
  std::vector<int> ports;
  std::atomic<bool> measuring{false}, sending{false}, stopping{false};
  std::atomic<int> connected{0}, inRoom{0}, failed{0};
};

class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(asio::io_context& io, Shared& shared, Histogram& hist, std::uint64_t& deliveries,
         std::string user, std::string token)
      : ws_(io),
        timer_(io),
        shared_(shared),
        hist_(hist),
        deliveries_(deliveries),
        user_(std::move(user)),
        token_(std::move(token)) {}

  void setPort(int port) { port_ = port; }

  // Connects and opens the session; then create (leader) or join roomId.
  void start(std::function<void()> opened) {
    opened_ = std::move(opened);
    auto self = shared_from_this();
    beast::get_lowest_layer(ws_).async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)),
        [self](beast::error_code ec) {
          if (ec) return self->fail();
          beast::error_code ignored;
          beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true), ignored);
          self->ws_.async_handshake("127.0.0.1", "/", [self](beast::error_code e) {
            if (e) return self->fail();
            Json j = {{"op", "connect"},
                      {"version", 1},
                      {"appKey", zv::wire::room::kDefaultAppKey},
                      {"user", self->user_},
                      {"auth", self->token_},
                      {"recovery", 0}};
            self->send(j.dump());
            self->read();
          });
        });
  }
  void create(int seats, std::function<void(std::string)> made) {
    made_ = std::move(made);
    seats_ = seats;
    op({{"op", "createRoom"},
        {"name", "bench"},
        {"owner", "bench"},
        {"maxUsers", seats},
        {"properties", Json::object()}});
  }
  void enter(const std::string& roomId) {
    room_ = roomId;
    op({{"op", "joinRoom"}, {"roomId", roomId}});
    op({{"op", "subscribeRoom"}, {"roomId", roomId}});
  }
  // Sends one chat every period, starting at a random phase.
  void chatEvery(std::chrono::microseconds period, std::chrono::microseconds phase) {
    period_ = period;
    timer_.expires_after(phase);
    tick();
  }

 private:
  void tick() {
    timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (ec || self->shared_.stopping) return;
      if (self->shared_.sending)
        self->op({{"op", "chat"},
                  {"message", "{\"TAG\":\"MESSAGE\",\"T\":\"" + std::to_string(nowUs()) +
                                  "\",\"VALUE\":\"hello\"}"}});
      self->timer_.expires_at(self->timer_.expiry() + self->period_);
      self->tick();
    });
  }
  void fail() {
    if (!dead_) ++shared_.failed;
    dead_ = true;
  }
  void op(Json j) {
    Json f;
    f["seq"] = ++seq_;
    for (auto& [k, v] : j.items()) f[k] = v;
    send(f.dump());
  }
  void send(std::string text) {
    out_.push_back(std::move(text));
    if (!writing_) write();
  }
  void write() {
    if (out_.empty() || dead_) return;
    writing_ = true;
    ws_.async_write(asio::buffer(out_.front()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      self->writing_ = false;
                      self->out_.pop_front();
                      if (ec) return self->fail();
                      self->write();
                    });
  }
  void read() {
    ws_.async_read(buf_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->fail();
      self->onFrame(beast::buffers_to_string(self->buf_.data()));
      self->buf_.consume(self->buf_.size());
      self->read();
    });
  }
  void onFrame(const std::string& text) {
    auto j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return;
    const std::string op = j.value("op", "");
    if (op == "connect") {
      if (j.value("result", -1) != 0) return fail();
      ++shared_.connected;
      if (opened_) opened_();
      return;
    }
    if (op == "ack") return;
    if (j.contains("seq")) {
      received_ = j["seq"].get<std::int64_t>();
      if (++unacked_ >= 32) {
        unacked_ = 0;
        send(Json{{"op", "ack"}, {"received", received_}}.dump());
      }
    }
    if (op == "chat" && j.contains("message")) {
      const auto m = j["message"].get<std::string>();
      auto at = m.find("\"T\":\"");
      if (at != std::string::npos && shared_.measuring) {
        std::int64_t sent = 0;
        std::from_chars(m.data() + at + 5, m.data() + m.size(), sent);
        hist_.add(nowUs() - sent);
        ++deliveries_;
      }
    } else if (op == "createRoom" && made_ && j.value("result", -1) != 0 && ++createTries_ < 50) {
      // A node that has just joined a cluster makes no table until it holds
      // room ids: ask again shortly.
      timer_.expires_after(std::chrono::milliseconds(200));
      timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (!ec) self->create(self->seats_, std::move(self->made_));
      });
    } else if (op == "createRoom" && made_) {
      made_(j.value("roomId", ""));
    } else if (op == "subscribeRoom" && j.value("result", -1) == 0) {
      ++shared_.inRoom;
    }
  }

  ws::stream<beast::tcp_stream> ws_;
  asio::steady_timer timer_;
  Shared& shared_;
  Histogram& hist_;
  std::uint64_t& deliveries_;
  std::string user_, token_, room_;
  int port_ = 0, seats_ = 0, createTries_ = 0;
  std::function<void()> opened_;
  std::function<void(std::string)> made_;
  beast::flat_buffer buf_;
  std::deque<std::string> out_;
  bool writing_ = false, dead_ = false;
  std::int64_t seq_ = 0, received_ = 0;
  int unacked_ = 0;
  std::chrono::microseconds period_{0};
};

// Resident memory in KiB, or -1 when the process or the field cannot be found.
long rssKiB(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// CPU time (user + system) a process has used so far, in seconds; -1 when
// it cannot be read. Fields 14 and 15 of /proc/PID/stat, in clock ticks.
double cpuSeconds(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto end = stat.rfind(')');  // the command name may hold spaces
  if (end == std::string::npos) return -1;
  // Skips the parenthesis and the space after it, so the stream begins at field 3. The loop then
  // drops fields 3 to 13, leaving 14 and 15 to be read.
  std::istringstream fields(stat.substr(end + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;
  long long user = 0, system = 0;
  if (!(fields >> user >> system)) return -1;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// "a,b,c" as its parts.
std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= list.size()) {
    const auto comma = list.find(',', from);
    parts.push_back(list.substr(from, comma == std::string::npos ? comma : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt{{"--clients", "2000"}, {"--rate", "2"},
                                         {"--seconds", "20"},   {"--warmup", "3"},
                                         {"--threads", "2"},    {"--server-pid", "0"}};
  for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
  if ((!opt.count("--port") && !opt.count("--players-out")) || !opt.count("--data")) {
    std::cerr
        << "usage: zenvora-room-load --port P --data DIR [--clients N] [--rate PER_S]\n"
           "       [--seconds S] [--warmup S] [--threads N] [--server-pid PID]\n"
           "       (--port P1,P2,... spreads the rooms over nodes; --server-pid PID1,PID2,...)\n"
           "       zenvora-room-load --data DIR --clients N --players-out FILE\n";
    return 2;
  }
  const int clients = std::stoi(opt["--clients"]);
  const double rate = std::stod(opt["--rate"]);
  const int threads = std::max(1, std::stoi(opt["--threads"]));
  Shared shared;
  if (opt.count("--port"))
    for (const auto& p : split(opt["--port"])) shared.ports.push_back(std::stoi(p));
  std::vector<std::string> serverPids = split(opt["--server-pid"]);
  std::erase(serverPids, "0");
  // The servers' memory before any client connects: what the clients add is
  // told apart from what the processes hold anyway.
  auto serversRss = [&] {
    long sum = serverPids.empty() ? -1 : 0;
    for (const auto& p : serverPids) sum += rssKiB(std::stoi(p));
    return sum;
  };
  const long idleRss = serversRss();

  // Players signed in as the account backend would: an account and a token each.
  std::vector<std::pair<std::string, std::string>> players;
  {
    zv::server::Store store(zv::server::Store::fileIn(opt["--data"]));
    const std::string stamp = std::to_string(nowUs() % 100000000);
    for (int i = 0; i < clients; ++i) {
      zv::server::Account a;
      zv::server::NewAccount in{"Load", "7" + stamp + std::to_string(100000 + i), "x", "", ""};
      if (store.createAccount(in, a) != zv::server::Store::CreateResult::Created) return 1;
      std::string token = zv::server::newSessionToken();
      store.setTokenHash(a.id, zv::server::sha256Hex(token));
      players.emplace_back(std::to_string(a.id), token);
    }
  }
  if (opt.count("--players-out")) {
    std::ofstream out(opt["--players-out"]);
    for (const auto& [user, token] : players) out << user << ' ' << token << '\n';
    return out ? 0 : 1;
  }

  std::vector<std::unique_ptr<asio::io_context>> ios;
  std::vector<Histogram> hists(threads);
  std::vector<std::uint64_t> deliveries(threads, 0);
  for (int t = 0; t < threads; ++t) ios.push_back(std::make_unique<asio::io_context>());
  std::vector<std::shared_ptr<Client>> all;
  for (int i = 0; i < clients; ++i) {
    int t = i % threads;
    all.push_back(std::make_shared<Client>(*ios[t], shared, hists[t], deliveries[t],
                                           players[i].first, players[i].second));
  }
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  for (auto& io : ios) work.push_back(asio::make_work_guard(*io));
  std::vector<std::thread> pool;
  for (auto& io : ios) pool.emplace_back([&io] { io->run(); });

  // Groups: rooms of 4 for the first half of the clients, of 6 for the rest.
  // Each group's leader creates the room once connected; the others join it.
  int i = 0;
  std::size_t rooms = 0;
  while (i < clients) {
    int seats = i < clients / 2 ? 4 : 6;
    int end = std::min(clients, i + seats);
    auto members =
        std::make_shared<std::vector<std::shared_ptr<Client>>>(all.begin() + i, all.begin() + end);
    for (auto& m : *members) m->setPort(shared.ports[rooms % shared.ports.size()]);
    ++rooms;
    auto leader = (*members)[0];
    asio::post(ios[i % threads]->get_executor(), [leader, members, seats] {
      leader->start([leader, members, seats] {
        leader->create(seats, [members](std::string id) {
          (*members)[0]->enter(id);
          for (std::size_t k = 1; k < members->size(); ++k) {
            auto m = (*members)[k];
            m->start([m, id] { m->enter(id); });
          }
        });
      });
    });
    i = end;
  }
  auto until = Clock::now() + std::chrono::seconds(60);
  while (shared.inRoom + shared.failed < clients && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  const auto period = std::chrono::microseconds(static_cast<std::int64_t>(1e6 / rate));
  for (int k = 0; k < clients; ++k) {
    auto c = all[k];
    auto phase = std::chrono::microseconds(period.count() * k / clients);
    asio::post(ios[k % threads]->get_executor(),
               [c, period, phase] { c->chatEvery(period, phase); });
  }
  shared.sending = true;
  std::this_thread::sleep_for(std::chrono::seconds(std::stoi(opt["--warmup"])));
  auto serversCpu = [&] {
    double sum = 0;
    for (const auto& p : serverPids) sum += cpuSeconds(p);
    return serverPids.empty() ? -1.0 : sum;
  };
  const double serverCpu0 = serversCpu(), ownCpu0 = cpuSeconds("self");
  shared.measuring = true;
  auto started = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(std::stoi(opt["--seconds"])));
  shared.measuring = false;
  double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
  const long rss = serversRss();
  const double serverCpu = serverPids.empty() ? -1 : serversCpu() - serverCpu0;
  const double ownCpu = cpuSeconds("self") - ownCpu0;
  shared.sending = false;
  shared.stopping = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  work.clear();
  for (auto& io : ios) io->stop();
  for (auto& t : pool) t.join();

  Histogram total;
  std::uint64_t delivered = 0;
  for (int t = 0; t < threads; ++t) {
    total.merge(hists[t]);
    delivered += deliveries[t];
  }
  Json out;
  out["server"] = "zenvora";
  out["clients"] = clients;
  out["nodes"] = shared.ports.size();
  out["connected"] = shared.inRoom.load();
  out["failed"] = shared.failed.load();
  out["deliveries_per_s"] = static_cast<double>(delivered) / elapsed;
  out["p50_ms"] = total.percentileMs(0.50);
  out["p99_ms"] = total.percentileMs(0.99);
  out["server_rss_kib"] = rss;
  out["rss_per_client_kib"] =
      rss > 0 && shared.inRoom > 0 ? static_cast<double>(rss) / shared.inRoom : -1;
  out["server_idle_rss_kib"] = idleRss;
  out["rss_added_per_client_kib"] = rss > 0 && idleRss > 0 && shared.inRoom > 0
                                        ? static_cast<double>(rss - idleRss) / shared.inRoom
                                        : -1;
  // Where the time went: the server's CPU per delivery is the figure least
  // moved by other work on the machine; a load tool near its thread count in
  // cores is itself the bottleneck.
  out["server_cpu_percent"] = serverCpu >= 0 ? 100 * serverCpu / elapsed : -1;
  out["server_cpu_us_per_delivery"] =
      serverCpu >= 0 && delivered ? 1e6 * serverCpu / static_cast<double>(delivered) : -1;
  out["load_tool_cpu_percent"] = 100 * ownCpu / elapsed;
  std::cout << out.dump() << std::endl;
  return shared.inRoom == clients ? 0 : 1;
}
