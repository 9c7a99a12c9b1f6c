// The room server under the abuse one client can send over loopback:
// sockets that never open a session, a member flooding its room with chat,
// sessions making rooms that nobody joins, and the smaller faults (the
// keep-alive, acknowledgements counted as floods). Each case is bounded in
// count and time and judged by counts and generous bounds; the figures it
// measured are printed.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "room_abuse_member.h"
#include "room_fixture.h"
#include "server/room/room_admin.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zv::server::room::testing {
namespace {

using abuse::AckingMember;
using abuse::Clock;
using abuse::loopbackAddresses;
using abuse::Seen;
using abuse::SilentCrowd;

// Raises the descriptor limit for crowds of sockets; whether it allows n.
bool descriptorsFor(rlim_t n) {
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::max(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 8192));
  ::setrlimit(RLIMIT_NOFILE, &files);
  return files.rlim_cur >= n;
}

// Heap in use by this process (server and clients), MiB: what stays
// allocated, not what a sanitizer holds back after a free.
double heapMiB() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1 << 20);
#else
  const auto m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1 << 20);
#endif
}

// Under ThreadSanitizer a round trip costs ten times its usual time and
// swings with whatever else runs: pace figures, and how much a flood gets
// done in a given time, say nothing there.
#if defined(__SANITIZE_THREAD__)
constexpr bool kPaceMeasurable = false;
#else
constexpr bool kPaceMeasurable = true;
#endif

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * p))];
}

// A relay server letting in any user name (sessions here are many and
// cheap), with the limits under test at their defaults.
class RoomAbuseTest : public ::testing::Test {
 protected:
  RoomServerOptions defaults() {
    RoomServerOptions o;
    o.limits.ioThreads = 2;
    o.limits.stopGrace = 500ms;
    o.roomsFile = roomsFileIn(dir_.path(), "test");
    o.log = [](const std::string&) {};
    return o;
  }
  void start(RoomServerOptions o) {
    server_ =
        std::make_unique<RoomServer>(nullptr, relayEverywhere(), std::move(o),
                                     [](const std::string&, const std::string&) { return 0; });
    port_ = server_->start("127.0.0.1", 0);
  }
  // Members of one room of size seats, all subscribed; empty on a failure.
  std::vector<std::unique_ptr<AckingMember>> room(const std::string& prefix, int members, int seats,
                                                  AckingMember::Options o = {}) {
    std::vector<std::unique_ptr<AckingMember>> out;
    for (int i = 0; i < members; ++i) {
      out.push_back(std::make_unique<AckingMember>(port_, prefix + std::to_string(i), o));
      if (!out.back()->open()) return {};
    }
    WsClient maker(port_);
    if (!maker.connect(prefix + "-maker", "token")) return {};
    maker.op({{"op", "createRoom"},
              {"name", "New Room"},
              {"owner", "ludo"},
              {"maxUsers", seats},
              {"properties", Json::object()}});
    auto made = maker.readOp("createRoom");
    if (!made || (*made)["result"] != 0) return {};
    const std::string id = (*made)["roomId"];
    for (auto& m : out) {
      m->op(byId("joinRoom", id));
      m->op(byId("subscribeRoom", id));
      if (!m->waitFor([](const Seen& s) { return s.replies.count("subscribeRoom") > 0; }, 5s))
        return {};
    }
    return out;
  }

  zv::test::TempDir dir_;
  std::unique_ptr<RoomServer> server_;
  int port_ = 0;
};

// Opens a session with recovery, cuts its connection and recovers it, each
// step within a second (under ThreadSanitizer, whose slowness swings with
// the machine's load, within five: there it is the admission that counts);
// whether both went so.
bool connectAndRecover(int port, const std::string& user) {
  constexpr auto step = kPaceMeasurable ? 1000ms : 5000ms;
  auto t0 = Clock::now();
  std::string session;
  {
    WsClient c(port, step);
    if (!c.ok()) return false;
    auto r = c.connect(user, "token", 30);
    if (!r || (*r)["result"] != 0 || Clock::now() - t0 > step) return false;
    session = (*r)["session"];
    c.cut();
  }
  auto t1 = Clock::now();
  WsClient again(port, step);
  if (!again.ok()) return false;
  Json j = {{"op", "recover"}, {"version", 2},    {"appKey", "00000000000000000000"},
            {"user", user},    {"auth", "token"}, {"session", session},
            {"received", 0}};
  if (!again.send(j)) return false;
  auto back = again.read();
  return back && (*back)["result"] == 8 && Clock::now() - t1 <= step;
}

// 200 players, four at a time, each connecting and recovering; how many did
// both within a second.
int playersConnectingAndRecovering(int port) {
  constexpr int kPlayers = 200, kThreads = 4;
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = t; i < kPlayers; i += kThreads)
        if (connectAndRecover(port, "player" + std::to_string(i))) ++ok;
    });
  for (auto& t : threads) t.join();
  return ok.load();
}

TEST_F(RoomAbuseTest,
       PlayersConnectAndRecoverWhileAThousandSocketsFromOneAddressNeverOpenASession) {
  if (!descriptorsFor(4096)) GTEST_SKIP() << "needs 4096 descriptors";
  RoomServerOptions o = defaults();
  o.limits.maxConnections = 1000;  // the cap the crowd could fill on its own
  start(o);
  SilentCrowd crowd(port_, "127.0.0.2", 1000);
  std::this_thread::sleep_for(1s);  // under way: the crowd has opened all it can
  const std::size_t crowdHeld = server_->openConnections();
  constexpr int kPlayers = 200;
  const int ok = playersConnectingAndRecovering(port_);
  const auto stats = server_->stats();
  std::printf(
      "players who connected and recovered within a second: %d of %d; the crowd opened "
      "%zu sockets and held %zu of the server's connections, %llu refused\n",
      ok, kPlayers, crowd.opened(), crowdHeld,
      static_cast<unsigned long long>(stats.openingRefusals));
  EXPECT_GE(ok, kPlayers * 99 / 100);
  EXPECT_GT(stats.openingRefusals, 0u) << "the crowd's sockets over the budget are counted";
  EXPECT_LE(crowdHeld, o.openingsPerAddress) << "one address holds its share, no more";
}

TEST_F(RoomAbuseTest, PlayersConnectAndRecoverWhileSilentSocketsFromManyAddressesFillTheBudget) {
  if (!descriptorsFor(4096)) GTEST_SKIP() << "needs 4096 descriptors";
  // Sockets re-opened as soon as they are cut, together more than the whole
  // budget: 24 addresses each over its own share, or 600 of one socket each
  // (as many places as a player's address holds).
  const struct { int addresses, each; } crowds[] = {{24, 40}, {600, 1}};
  for (const auto& shape : crowds) {
    RoomServerOptions o = defaults();
    o.limits.maxConnections = 1000;  // a budget of 500 waiting connections
    start(o);
    SilentCrowd crowd(port_, loopbackAddresses(1, shape.addresses), shape.addresses * shape.each);
    std::this_thread::sleep_for(1500ms);
    const std::size_t crowdHeld = server_->openConnections();
    EXPECT_GE(crowdHeld, 490u) << "the crowd fills the budget";
    const auto before = server_->stats();
    const int ok = playersConnectingAndRecovering(port_);
    const auto stats = server_->stats();
    std::printf(
        "players who connected and recovered within a second: %d of 200; the crowd of %d "
        "addresses x %d opened %zu sockets and held %zu, %llu closed to make room and %llu "
        "refused meanwhile\n",
        ok, shape.addresses, shape.each, crowd.opened(), crowdHeld,
        static_cast<unsigned long long>(stats.openingEvictions - before.openingEvictions),
        static_cast<unsigned long long>(stats.openingRefusals - before.openingRefusals));
    EXPECT_GE(ok, 200 * 99 / 100) << shape.addresses << " addresses";
    // Players found the budget full and made room (or took a place another
    // player's session had just given back).
    EXPECT_GT(stats.openingEvictions - before.openingEvictions, 0u) << shape.addresses;
    server_.reset();
  }
}

// A player who upgraded and has not sent connect yet, while a flood of
// fresh sockets far larger than the budget arrives: the flood closes older
// connections, never his, and his session opens when he speaks.
TEST_F(RoomAbuseTest, AFloodOfFreshSocketsCannotCloseAPlayerInTheMiddleOfHisHandshake) {
  if (!descriptorsFor(4096)) GTEST_SKIP() << "needs 4096 descriptors";
  struct Case {
    const char* what;
    int holders, holderAddresses;
    bool holdersReopen;
    int flood, floodAddresses;
    std::uint64_t closedAtLeast;  // by the flood
  };
  const Case cases[] = {
      {"a crowd of 20 addresses holds the budget; a flood from 24 more", 640, 20, true, 768, 24,
       200},
      {"500 addresses of one stale socket each hold it; a flood from 600 more", 500, 500, false,
       600, 600, 400},
  };
  for (const auto& c : cases) {
    RoomServerOptions o = defaults();
    o.limits.maxConnections = 1000;  // a budget of 500
    // Longer than the player's pause even on a slow (sanitised) build.
    o.openingEvictAfter = 2000ms;
    start(o);
    SilentCrowd holders(port_, loopbackAddresses(1, c.holderAddresses), c.holders, 1000,
                        c.holdersReopen);
    std::this_thread::sleep_for(2500ms);  // the budget is full, and all of it stale
    WsClient player(port_);
    ASSERT_TRUE(player.ok()) << c.what;
    const auto t0 = Clock::now();
    const auto before = server_->stats();
    SilentCrowd flood(port_, loopbackAddresses(10, c.floodAddresses), c.flood, 1000, false);
    // Until the whole flood is out and the server took it in (bounded below
    // the age the player could be closed at).
    while (flood.opened() < static_cast<std::size_t>(c.flood) && Clock::now() - t0 < 1300ms)
      std::this_thread::sleep_for(10ms);
    for (auto last = before.openingEvictions; Clock::now() - t0 < 1500ms;) {
      std::this_thread::sleep_for(100ms);
      const auto now = server_->stats().openingEvictions;
      if (now == last) break;
      last = now;
    }
    const auto evicted = server_->stats().openingEvictions - before.openingEvictions;
    auto r = player.connect("player", "token");
    const double pausedMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::printf("%s: %llu closed to make room for the flood; the player paused %.0f ms, %s\n",
                c.what, static_cast<unsigned long long>(evicted), pausedMs,
                r && (*r)["result"] == 0 ? "his session opened" : "his connection was closed");
    EXPECT_TRUE(r && (*r)["result"] == 0) << c.what << ": " << (r ? r->dump() : "closed");
    // Under ThreadSanitizer the server takes in only part of the flood
    // before the player must speak: that some were closed is what it shows.
    EXPECT_GE(evicted, kPaceMeasurable ? c.closedAtLeast : 1)
        << c.what << ": the flood closed older connections";
    server_.reset();
  }
}

TEST_F(RoomAbuseTest, AMemberFloodingAtItsLimitNeverEndsAnotherMembersSession) {
  start(defaults());
  auto members = room("m", 6, 6);
  ASSERT_EQ(members.size(), 6u);
  AckingMember& flooder = *members[0];
  const auto t0 = Clock::now();
  // Chats larger than a member may send, then a burst of small ones, then
  // large ones as fast as the flood limit lets frames in.
  for (int i = 0; i < 5; ++i) flooder.chat(std::string(15000, 'x'));
  for (int i = 0; i < 90; ++i) flooder.chat("burst " + std::to_string(i));
  for (int i = 0; i < 80; ++i) {
    flooder.chat(std::string(4000, 'y'));
    std::this_thread::sleep_for(25ms);  // 40 frames a second, under the flood limit
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // Every member is still there: a last chat from another member reaches all.
  members[1]->chat("still here");
  for (auto& m : members)
    EXPECT_TRUE(
        m->waitFor([&](const Seen& s) { return s.chatsFrom.count(members[1]->user()); }, 5s))
        << m->user() << " hears the last chat";
  const ChatLimits limits;
  const int allowed = static_cast<int>(limits.burst + limits.perSecond * (seconds + 1));
  for (auto& m : members) {
    Seen s = m->seen();
    EXPECT_FALSE(s.closed) << m->user() << ": " << s.closeReason;
    const int heard = s.chatsFrom.count(flooder.user()) ? s.chatsFrom[flooder.user()] : 0;
    EXPECT_GE(heard, static_cast<int>(limits.burst)) << m->user() << " hears the allowed chats";
    EXPECT_LE(heard, allowed) << m->user();
  }
  Seen f = flooder.seen();
  std::printf("flooder sent 175 chats in %.1f s: %d refused; each member heard %d of them\n",
              seconds, f.failures["chat"], members[1]->seen().chatsFrom[flooder.user()]);
  EXPECT_GE(f.failures["chat"], 5 + 90 - static_cast<int>(limits.burst))
      << "the sender over its limit is the one refused";
  EXPECT_GE(server_->stats().chatRefusals, static_cast<std::uint64_t>(f.failures["chat"]));
}

TEST_F(RoomAbuseTest, SessionsMakingRoomsAsFastAsAllowedLeaveMemoryAndAGoodSessionsPaceAlone) {
  RoomServerOptions o = defaults();
  start(o);
  auto good = room("good", 1, 2);
  ASSERT_EQ(good.size(), 1u);
  AckingMember& g = *good[0];
  // Round trips of a chat relayed back to its sender, paced under its limit.
  auto roundTrips = [&](int n) {
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
      const int before = g.seen().chatsFrom[g.user()];
      const auto t = Clock::now();
      g.chat("ping");
      auto more = [&](const Seen& s) {
        auto it = s.chatsFrom.find(g.user());
        return it != s.chatsFrom.end() && it->second > before;
      };
      if (!g.waitFor(more, 5s))
        ms.push_back(5000);
      else
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
      std::this_thread::sleep_for(100ms);
    }
    return ms;
  };
  // Ten sessions, idle first, then each asking for a room every 24 ms (under
  // the flood limit): half with 32 properties of 400 bytes, half with small ones.
  constexpr int kMakers = 10;
  std::vector<std::unique_ptr<AckingMember>> makers;
  for (int i = 0; i < kMakers; ++i) {
    makers.push_back(std::make_unique<AckingMember>(port_, "maker" + std::to_string(i)));
    ASSERT_TRUE(makers.back()->open());
  }
  roundTrips(5);  // warm
  const double idleP99 = percentile(roundTrips(40), 0.99);
  const double idleMiB = heapMiB();

  Json big = Json::object(), small = {{"GAME_TYPE", "1"}, {"ENTRY_FEE", "100"}};
  for (int k = 0; k < 32; ++k) big["P" + std::to_string(k)] = std::string(400, 'p');
  std::atomic<bool> stop{false};
  std::thread asking([&] {
    while (!stop) {
      for (int i = 0; i < kMakers; ++i)
        makers[static_cast<std::size_t>(i)]->op({{"op", "createRoom"},
                                                 {"name", "New Room"},
                                                 {"owner", "ludo"},
                                                 {"maxUsers", 2},
                                                 {"properties", i % 2 ? small : big}});
      std::this_thread::sleep_for(24ms);
    }
  });
  std::this_thread::sleep_for(500ms);
  const double busyP99 = percentile(roundTrips(40), 0.99);
  stop = true;
  asking.join();
  const double busyMiB = heapMiB();
  const auto stats = server_->stats();
  std::size_t made = 0;
  for (auto& m : makers) {
    Seen s = m->seen();
    EXPECT_FALSE(s.closed) << m->user() << ": " << s.closeReason;
    made += static_cast<std::size_t>(s.replies["createRoom"]);
  }
  std::this_thread::sleep_for(2500ms);  // the rooms file is written at most every 2 s
  const auto fileBytes = std::filesystem::file_size(o.roomsFile);
  std::printf(
      "idle: p99 %.2f ms, heap %.1f MiB; making rooms: p99 %.2f ms, heap %.1f MiB; %zu rooms made, "
      "%llu refused, %zu live, rooms file %ju bytes\n",
      idleP99, idleMiB, busyP99, busyMiB, made, static_cast<unsigned long long>(stats.roomRefusals),
      server_->rooms(), static_cast<std::uintmax_t>(fileBytes));
  // Only the small-property makers get rooms, as many as one may hold unjoined.
  EXPECT_EQ(made, static_cast<std::size_t>(kMakers / 2 * o.unjoinedRoomsPerUser));
  EXPECT_LE(server_->rooms(), made + 1);
  EXPECT_GT(stats.roomRefusals, 100u);
  EXPECT_LT(fileBytes, 64u * 1024);
  // The heap of a few idle sessions is small: twice it, and a few MiB of
  // buffers that grow with the frames.
  EXPECT_LE(busyMiB, 2 * idleMiB + 4);
  // Pace on a shared machine: twice the idle figure, with room for a stall.
  if (kPaceMeasurable) {
    EXPECT_LE(busyP99, 2 * idleP99 + 50);
  }
  // The operators see the refusals.
  std::ostringstream out, err;
  ASSERT_EQ(runRoomsAdmin({"--data", dir_.path().string(), "stats"}, out, err), 0) << err.str();
  auto line = Json::parse(out.str());
  ASSERT_EQ(line["stats"].size(), 1u);
  EXPECT_GT(line["stats"][0]["roomRefusals"].get<int>(), 100);
}

TEST_F(RoomAbuseTest, AQuietSessionOutlastsTheHttpIdleTimeAndAcknowledgingOftenIsNoFlood) {
  RoomServerOptions o = defaults();
  o.limits.idleTimeout = 300ms;  // the HTTP core's: no business of the room ports
  start(o);
  // Five members chat at their limit; the sixth acknowledges every frame and
  // chats as well: more frames than the flood limit, but most are acks.
  auto members = room("q", 6, 6, {1, 1000ms});
  ASSERT_EQ(members.size(), 6u);
  // A client that reads nothing for a while (no pong either, as on a slow
  // network) is still there after more than the HTTP idle time.
  WsClient slow(port_);
  ASSERT_TRUE(slow.connect("slow", "token"));
  std::this_thread::sleep_for(1s);
  slow.op({{"op", "getLiveRoomInfo"}, {"roomId", "100000"}});
  EXPECT_TRUE(slow.readOp("getLiveRoomInfo")) << "the quiet connection was kept";
  const ChatLimits limits;
  const auto t0 = Clock::now();
  int sent = 0;
  const auto paced = std::chrono::milliseconds(static_cast<int>(1000 / limits.perSecond) + 5);
  while (Clock::now() - t0 < 3s) {
    for (auto& m : members) m->chat("c");
    ++sent;
    std::this_thread::sleep_for(sent < limits.burst ? 10ms : paced);
  }
  members[0]->chat("last");
  for (auto& m : members) {
    EXPECT_TRUE(
        m->waitFor([&](const Seen& s) { return s.chatsFrom.count(members[0]->user()); }, 5s));
    Seen s = m->seen();
    EXPECT_FALSE(s.closed) << m->user() << ": " << s.closeReason;
    EXPECT_EQ(s.failures["chat"], 0) << m->user() << " stayed within its chat limit";
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  int heard = 0;
  for (auto& [sender, n] : members[5]->seen().chatsFrom) heard += n;
  std::printf("the eager member acknowledged each of %d frames and sent %d chats in %.1f s\n",
              heard, sent, seconds);
  EXPECT_GT(heard + sent, o.floodBurst + o.floodPerSecond * seconds)
      << "more frames than the flood limit would let in";

  // An acknowledgement of nothing new still counts: a stream of them is a flood.
  WsClient repeats(port_);
  ASSERT_TRUE(repeats.connect("repeater", "token"));
  for (int i = 0; i < 300; ++i)
    if (!repeats.send(Json({{"op", "ack"}, {"received", 0}}))) break;
  EXPECT_TRUE(repeats.closedByServer());
  EXPECT_EQ(repeats.closeReason(), "too many frames (flood)");
}

}  // namespace
}  // namespace zv::server::room::testing
