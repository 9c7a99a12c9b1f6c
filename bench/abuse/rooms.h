#pragma once
// The room port's scenarios of zenvora-abuse, on a server of its own started
// with the relay logic: a silent crowd of 1,000 sockets from 127.0.0.2 while
// players connect and recover (room-openings), the same from many addresses
// (room-openings-many: 200 addresses of 40 sockets; room-openings-single:
// 6,000 addresses of one socket; each more than the whole budget of a
// server of 10,000 connections), one member's chat against
// the others' sessions (room-chat), and ten sessions making rooms as fast as
// the flood limit allows (room-making). The members are the room tests'
// acknowledging clients (tests/server/room/room_abuse_member.h).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client.h"
#include "server/room/room_abuse_member.h"

namespace zv::abuse {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

using server::room::abuse::AckingMember;
using server::room::abuse::Seen;
using server::room::abuse::SilentCrowd;

// CPU seconds the process has used (user and system).
inline double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 15 && in >> field; ++i)
    if (i == 14 || i == 15) ticks += std::atof(field.c_str());
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct RoomPlayer {
  std::string user, token;
};

// Connects (with a recovery allowance), cuts and recovers, each step within
// a second.
inline bool connectAndRecover(int port, const RoomPlayer& p) {
  AckingMember::Options o;
  o.auth = p.token;
  o.recovery = 30;
  auto t0 = Clock::now();
  std::string session;
  {
    AckingMember first(port, p.user, o);
    if (!first.open() || Clock::now() - t0 > 1s) return false;
    session = first.session();
    first.cut();
  }
  o.recover = session;
  auto t1 = Clock::now();
  AckingMember back(port, p.user, o);
  return back.open() && Clock::now() - t1 <= 1s;
}

// A silent crowd (sockets from the addresses in turn) while players connect
// and recover, one every 100 ms; what the server counted meanwhile.
inline void roomOpenings(pid_t server, int port, const std::vector<RoomPlayer>& players,
                         double seconds, const char* scenario, std::vector<std::string> from,
                         int sockets, const std::function<std::string()>& counted) {
  const std::size_t addresses = from.size();
  SilentCrowd crowd(port, std::move(from), sockets);
  // Under way: all dialled (50 a round of 20 ms), and a second more.
  std::this_thread::sleep_for(1s + sockets / 50 * 20ms);
  const std::string before = counted();
  const double cpu0 = cpuSeconds(server);
  int ok = 0, tries = 0;
  auto end = Clock::now() +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (std::size_t i = 0; Clock::now() < end; ++i, ++tries) {
    if (connectAndRecover(port, players[i % players.size()])) ++ok;
    std::this_thread::sleep_for(100ms);
  }
  std::printf(
      "| %s | %d of %d players connected and recovered within a second | the crowd of %zu "
      "sockets from %zu address%s opened %zu; server figures %s -> %s; server CPU %.1f s |\n",
      scenario, ok, tries, static_cast<std::size_t>(sockets), addresses, addresses > 1 ? "es" : "",
      crowd.opened(), before.c_str(), counted().c_str(), cpuSeconds(server) - cpu0);
}

// A room of the players' members, all subscribed; empty on a failure.
inline std::vector<std::unique_ptr<AckingMember>> relayRoom(
    int port, const std::vector<RoomPlayer>& players) {
  std::vector<std::unique_ptr<AckingMember>> out;
  for (const auto& p : players) {
    AckingMember::Options o;
    o.auth = p.token;
    out.push_back(std::make_unique<AckingMember>(port, p.user, o));
    if (!out.back()->open()) return {};
  }
  out[0]->op({{"op", "createRoom"},
              {"name", "New Room"},
              {"owner", "relay"},
              {"maxUsers", static_cast<int>(players.size())},
              {"properties", Json::object()}});
  if (!out[0]->waitFor([](const Seen& s) { return !s.roomId.empty(); }, 5s)) return {};
  const std::string id = out[0]->seen().roomId;
  for (auto& m : out) {
    m->op({{"op", "joinRoom"}, {"roomId", id}});
    m->op({{"op", "subscribeRoom"}, {"roomId", id}});
    if (!m->waitFor([](const Seen& s) { return s.replies.count("subscribeRoom") > 0; }, 5s))
      return {};
  }
  return out;
}

// One member of six sends what the fault needed; how many of the other
// five sessions the server ended.
inline void roomChat(int port, const std::vector<RoomPlayer>& players) {
  struct Burst {
    const char* what;
    int chats;
    std::size_t bytes;
  } bursts[] = {{"5 chats of 15,000 bytes", 5, 15000}, {"95 chats of 700 bytes", 95, 700}};
  for (const auto& b : bursts) {
    for (int run = 0; run < 3; ++run) {
      std::vector<RoomPlayer> six(players.begin(), players.begin() + 6);
      auto members = relayRoom(port, six);
      if (members.empty()) {
        std::printf("| room-chat | %s: could not seat six members |\n", b.what);
        return;
      }
      for (int i = 0; i < b.chats; ++i) members[0]->chat(std::string(b.bytes, 'x'));
      std::this_thread::sleep_for(3s);
      int ended = 0, refused = members[0]->seen().failures["chat"];
      for (std::size_t i = 1; i < members.size(); ++i) ended += members[i]->seen().closed;
      std::printf(
          "| room-chat | %s, run %d: %d of 5 other sessions ended, %d chats refused to "
          "the sender |\n",
          b.what, run + 1, ended, refused);
      std::fflush(stdout);
    }
  }
}

// Ten sessions asking for a room of 32 properties of 400 bytes every 24 ms;
// a good session's chat round trips before and during, the server's memory,
// CPU and rooms file.
inline void roomMaking(pid_t server, int port, const std::filesystem::path& roomsFile,
                       const std::vector<RoomPlayer>& players, double seconds) {
  std::vector<RoomPlayer> one(players.begin(), players.begin() + 1);
  auto good = relayRoom(port, one);
  if (good.empty()) return;
  AckingMember& g = *good[0];
  auto roundTrips = [&](double forSeconds) {
    std::vector<double> ms;
    auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(forSeconds));
    while (Clock::now() < end) {
      const int before = g.seen().chatsFrom[g.user()];
      const auto t = Clock::now();
      g.chat("ping");
      auto more = [&](const Seen& s) {
        auto it = s.chatsFrom.find(g.user());
        return it != s.chatsFrom.end() && it->second > before;
      };
      ms.push_back(g.waitFor(more, 5s)
                       ? std::chrono::duration<double, std::milli>(Clock::now() - t).count()
                       : 5000);
      std::this_thread::sleep_for(150ms);
    }
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  };
  std::vector<std::unique_ptr<AckingMember>> makers;
  for (std::size_t i = 1; i <= 10 && i < players.size(); ++i) {
    AckingMember::Options o;
    o.auth = players[i].token;
    makers.push_back(std::make_unique<AckingMember>(port, players[i].user, o));
  }
  const double idleP99 = roundTrips(3);
  resetPeak(server);
  const double idleMiB = peakMiB(server), cpu0 = cpuSeconds(server);
  Json props = Json::object();
  for (int k = 0; k < 32; ++k) props["P" + std::to_string(k)] = std::string(400, 'p');
  std::atomic<bool> stop{false};
  std::thread asking([&] {
    while (!stop) {
      for (auto& m : makers)
        m->op({{"op", "createRoom"},
               {"name", "New Room"},
               {"owner", "relay"},
               {"maxUsers", 2},
               {"properties", props}});
      std::this_thread::sleep_for(24ms);
    }
  });
  const double busyP99 = roundTrips(seconds);
  stop = true;
  asking.join();
  const double cpu = cpuSeconds(server) - cpu0;
  int made = 0, refused = 0;
  for (auto& m : makers) {
    made += m->seen().replies["createRoom"];
    refused += m->seen().failures["createRoom"];
  }
  std::error_code ec;
  const auto fileBytes = std::filesystem::file_size(roomsFile, ec);
  std::printf(
      "| room-making | %.0f s: %d rooms made, %d refused; server peak %.1f -> %.1f MiB, "
      "%.1f CPU s; rooms file %.1f KB; good session p99 %.2f -> %.2f ms |\n",
      seconds, made, refused, idleMiB, peakMiB(server), cpu,
      ec ? 0.0 : static_cast<double>(fileBytes) / 1e3, idleP99, busyP99);
}

}  // namespace zv::abuse
