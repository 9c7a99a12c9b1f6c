// The matchmaking scripts the nodes run on Redis, over 1,000 to 100,000
// rooms registered the way a node registers them (kPutRoom), on a
// redis-server of the bench's own (loopback, nothing on disk; it inherits
// the bench's CPU affinity). Redis runs one script at a time, so what
// counts is how long one call holds it: redis_us is Redis's own time per
// call (INFO commandstats, usec of EVALSHA over its calls); the time column
// is the bench's wall time per call, its round trip included.
//
//   redis_match_bench [--benchmark_filter=...]
//
// The cases:
//   PropertiesAllFull       joinRoomWithProperties when every room of the
//                           game has the wish's property and is full: none
//   PropertiesNewestFree    the same with the newest room free: its seat
//   PropertiesTwoKeysMiss   every room free, half with a=1, half with b=2,
//                           the wish a=1 and b=2: none (the properties index
//                           walks the smaller half)
//   JoinOrCreateAllFull     joinOrCreate when every room of its match key is
//                           full (and it may not create): none
//   OperatorsList           one call of the operators' list of rooms (a
//                           page of 256 rooms; all of them before pages)
//   BeatClearingADeadNode   a node's heartbeat that clears 256 free rooms of
//                           a node whose lease ran out
//   RoomsFileList/N/0       what one write of a node's rooms file read when it
//                           listed the whole cluster (RedisRooms::rooms: every
//                           page), N rooms registered by one node;
//   RoomsFileList/N/1       what it reads now, that node's own rooms
//                           (RedisRooms::ownRooms, from its memory); scripts
//                           and redis_us are the scripts run and Redis's time
//                           per write
#include <benchmark/benchmark.h>

#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/redis/local_redis.h"
#include "server/redis/redis_link.h"
#include "server/redis/redis_rooms.h"
#include "server/redis/redis_scripts.h"

namespace {

using namespace zv::server::redis;
namespace s = scripts;

const std::string kNode = "bench";

struct Redis {
  testing::LocalRedis server;
  std::unique_ptr<RedisLink> link;
  std::map<std::string, bool> filled;  // prefixes made

  Redis() {
    if (!server.start()) throw std::runtime_error("redis-server did not start");
    link = std::make_unique<RedisLink>(server.address(), std::chrono::milliseconds(30000));
  }
  RedisValue run(const std::string& script, const std::vector<std::string>& args) {
    auto v = link->script(script, args);
    if (!v.ok()) throw std::runtime_error(v.text);
    return v;
  }
  // usec of EVALSHA so far.
  std::pair<double, double> evalStats() {
    auto info = link->command({"INFO", "commandstats"}).text;
    auto at = info.find("cmdstat_evalsha:calls=");
    if (at == std::string::npos) return {0, 0};
    double calls = std::stod(info.substr(at + 22));
    auto u = info.find("usec=", at);
    return {calls, std::stod(info.substr(u + 5))};
  }
};

Redis& redis() {
  static Redis r;
  return r;
}

// A room as a node registers it: ARGV of kPutRoom.
void putRoom(Redis& r, const std::string& prefix, int id, const std::string& props,
             const std::string& match, int max, int members) {
  std::string users = "[";
  for (int i = 0; i < members; ++i) users += (i ? ",\"u" : "\"u") + std::to_string(i) + "\"";
  users += "]";
  r.run(s::kPutRoom, {prefix, kNode, std::to_string(id), "ludo", std::to_string(max), props, match,
                      "table", users, std::to_string(members)});
}

// The rooms of one case, made once per prefix.
template <typename Fill>
std::string rooms(const std::string& name, int n, Fill fill) {
  Redis& r = redis();
  const std::string prefix = name + ":" + std::to_string(n) + ":";
  if (!r.filled[prefix]) {
    r.run(s::kHeartbeat, {prefix, kNode, "127.0.0.1:1", "36000000"});
    for (int i = 0; i < n; ++i) fill(r, prefix, 100000 + i, i);
    r.filled[prefix] = true;
  }
  return prefix;
}

const std::string kLudoProps = R"({"ROOM_TYPE":"ludo2","fee":"100"})";

// ARGV of kSeat: equal, match, wish, current room, may create, hold ms.
std::vector<std::string> seatArgs(const std::string& prefix, bool equal, const std::string& match,
                                  const std::string& wish, const std::string& holdMs = "10000") {
  return {prefix, kNode, equal ? "1" : "0", match, wish, "0", "0", holdMs, "0", "bench:1", "2500"};
}

// Runs script once per iteration and reports Redis's time per call; want is
// the first item of a right answer.
void measure(benchmark::State& state, const std::string& script,
             const std::vector<std::string>& args, const std::string& want) {
  Redis& r = redis();
  auto first = r.run(script, args);
  if (!want.empty() && first.str(0) != want) {
    state.SkipWithError(("answered " + first.str(0) + ", not " + want).c_str());
    return;
  }
  const auto before = r.evalStats();
  for (auto _ : state) {
    auto v = r.link->script(script, args);
    benchmark::DoNotOptimize(v);
  }
  const auto after = r.evalStats();
  const double calls = after.first - before.first;
  state.counters["redis_us"] = calls > 0 ? (after.second - before.second) / calls : 0;
}

void PropertiesAllFull(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto p = rooms("full", n, [](Redis& r, const std::string& prefix, int id, int) {
    putRoom(r, prefix, id, kLudoProps, "m", 2, 2);
  });
  measure(state, s::kSeat, seatArgs(p, false, "", R"({"ROOM_TYPE":"ludo2"})"), "none");
}

void PropertiesNewestFree(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto p = rooms("newest", n, [n](Redis& r, const std::string& prefix, int id, int i) {
    // The free one has seats for every call's hold, each kept 1 ms.
    if (i == n - 1)
      putRoom(r, prefix, id, kLudoProps, "m", 1000000000, 1);
    else
      putRoom(r, prefix, id, kLudoProps, "m", 2, 2);
  });
  measure(state, s::kSeat, seatArgs(p, false, "", R"({"ROOM_TYPE":"ludo2"})", "1"), "seat");
}

void PropertiesTwoKeysMiss(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto p = rooms("twokeys", n, [](Redis& r, const std::string& prefix, int id, int i) {
    putRoom(r, prefix, id, i % 2 ? R"({"a":"1","b":"0"})" : R"({"a":"0","b":"2"})", "m", 4, 1);
  });
  measure(state, s::kSeat, seatArgs(p, false, "", R"({"a":"1","b":"2"})"), "none");
}

void JoinOrCreateAllFull(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto p = rooms("equal", n, [](Redis& r, const std::string& prefix, int id, int) {
    putRoom(r, prefix, id, kLudoProps, "m", 2, 2);
  });
  measure(state, s::kSeat, seatArgs(p, true, "m", kLudoProps), "none");
}

void OperatorsList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto p = rooms("full", n, [](Redis& r, const std::string& prefix, int id, int) {
    putRoom(r, prefix, id, kLudoProps, "m", 2, 2);
  });
  measure(state, s::kRooms, {p, "0", "256"}, "");
}

void BeatClearingADeadNode(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto p = rooms("purge", n, [](Redis& r, const std::string& prefix, int id, int) {
    putRoom(r, prefix, id, kLudoProps, "m", 2, 2);
  });
  Redis& r = redis();
  double usec = 0;
  int next = 900000;
  for (auto _ : state) {
    state.PauseTiming();
    // 256 free rooms of a node that never beats (dead from the start).
    for (int i = 0; i < 256; ++i) {
      r.run(s::kPutRoom,
            {p, "gone", std::to_string(next++), "ludo", "2", kLudoProps, "m", "table", "[]", "0"});
    }
    const auto before = r.evalStats();
    state.ResumeTiming();
    r.run(s::kHeartbeat, {p, kNode, "127.0.0.1:1", "36000000", "256"});
    state.PauseTiming();
    usec += r.evalStats().second - before.second;
    if (r.link->command({"SCARD", p + "noderooms:gone"}).integer != 0)
      state.SkipWithError("the dead node's rooms were not cleared");
    state.ResumeTiming();
  }
  state.counters["redis_us"] = usec / static_cast<double>(state.iterations());
}

void RoomsFileList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool own = state.range(1) == 1;
  Redis& r = redis();
  RedisRoomsOptions o;
  o.address = r.server.address();
  static int runs = 0;  // each run a cluster of its own: no rooms of an earlier node
  o.cluster = "file" + std::to_string(++runs);
  o.timeout = std::chrono::milliseconds(30000);
  o.answerWithin = std::chrono::milliseconds(600000);
  // No beat during the measurement: only the list's own calls are counted.
  o.heartbeat = std::chrono::milliseconds(3600000);
  o.lease = std::chrono::milliseconds(7200000);
  o.log = [](const std::string&) {};
  RedisRooms node(o);
  node.setAddress("127.0.0.1:1");
  std::uint64_t version = 0;
  for (int i = 0; i < n; ++i) {
    const auto id = static_cast<std::uint32_t>(200000 + i);
    node.roomChanged({id, "table", "ludo", 2, {{"ROOM_TYPE", "ludo2"}, {"fee", "100"}}, {"a", "b"}},
                     ++version);
  }
  // Every room written (one write each) before the list is read.
  for (int tries = 0; tries < 6000; ++tries) {
    if (r.link->command({"ZCARD", o.cluster + ":rooms"}).integer == n) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto list = [&] {
    std::promise<std::size_t> got;
    auto done = [&got](std::vector<zv::server::room::RoomListing> v) { got.set_value(v.size()); };
    if (own)
      node.ownRooms(done);
    else
      node.rooms(done);
    return got.get_future().get();
  };
  if (list() != static_cast<std::size_t>(n)) {
    state.SkipWithError("the list is not every room");
    node.stop();
    return;
  }
  // The node reaches Redis through its scripts alone (the list's pages).
  const auto before = r.evalStats();
  for (auto _ : state) benchmark::DoNotOptimize(list());
  const auto after = r.evalStats();
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["scripts"] = (after.first - before.first) / iterations;
  state.counters["redis_us"] = (after.second - before.second) / iterations;
  node.stop();
}

#define ROOMS(b) \
  BENCHMARK(b)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond)
ROOMS(PropertiesAllFull);
ROOMS(PropertiesNewestFree);
ROOMS(PropertiesTwoKeysMiss);
ROOMS(JoinOrCreateAllFull);
ROOMS(OperatorsList);
ROOMS(BeatClearingADeadNode);
BENCHMARK(RoomsFileList)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
