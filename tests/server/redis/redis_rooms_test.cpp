// The Redis rooms of several nodes on one real redis-server: one table for a
// joinOrCreate race from two nodes, room ids unique across them, one live
// session per user, what a restart of Redis leaves (no second table, no
// second session), joinRoomWithProperties deciding as the one-process
// matchmaker does, and the lists of free rooms it walks following every
// change of a room.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "local_redis.h"
#include "server/redis/redis_rooms.h"
#include "server/redis/redis_scripts.h"

namespace zv::server::redis {
namespace {

using namespace std::chrono_literals;
using room::OpenRoom;
using room::RoomListing;
using room::SeatOffer;
using room::SeatRequest;
using testing::LocalRedis;

template <typename T>
T within(std::future<T>& f, std::chrono::milliseconds limit = 8000ms) {
  if (f.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "no answer in time";
    return T{};
  }
  return f.get();
}

// The directory of one node, as far as matchmaking sees it: rooms made on
// the node's ids and reported to it the way the room directory reports them.
struct FakeNode {
  std::shared_ptr<RedisRooms> rooms;
  std::string address;
  std::atomic<int> made{0};
  std::atomic<std::uint64_t> version{0};

  room::RoomMaker maker() {
    return [this](const SeatRequest& r) -> room::MadeRoom {
      const std::uint32_t id = rooms->newRoomId().value_or(0);
      if (id == 0) return {0, "no id"};
      ++made;
      rooms->roomChanged({id, r.name, r.owner, r.maxUsers, r.properties, {}}, ++version);
      return {id, ""};
    };
  }
  SeatOffer seat(const SeatRequest& r) {
    std::promise<SeatOffer> p;
    auto f = p.get_future();
    rooms->findOrReserve(r, maker(), [&p](SeatOffer o) { p.set_value(std::move(o)); });
    return within(f);
  }
  // A player took the reserved seat.
  void join(const room::Reservation& seat, int members) {
    rooms->occupancy(seat.roomId, members, ++version, seat.id);
  }
  std::vector<OpenRoom> open() {
    std::promise<std::vector<OpenRoom>> p;
    auto f = p.get_future();
    rooms->openRooms([&p](std::vector<OpenRoom> v) { p.set_value(std::move(v)); });
    return within(f);
  }
  std::optional<room::Whereabouts> where(const std::string& user) {
    std::promise<std::optional<room::Whereabouts>> p;
    auto f = p.get_future();
    rooms->where(user, [&p](std::optional<room::Whereabouts> w) { p.set_value(w); });
    return within(f);
  }
  std::int64_t online(const std::string& user, std::int64_t session) {
    std::promise<std::int64_t> p;
    auto f = p.get_future();
    rooms->online(user, session, [&p](std::int64_t r) { p.set_value(r); });
    return within(f);
  }
};

SeatRequest tableFor(const std::string& user, int seats = 8) {
  SeatRequest r;
  r.user = user;
  r.match = SeatRequest::Match::Equal;
  r.owner = "ludo";
  r.maxUsers = seats;
  r.name = "table";
  r.properties = {{"fee", "100"}, {"kind", "public"}};
  return r;
}

class RedisRoomsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (LocalRedis::program().empty())
      GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(redis_.start()) << "redis-server did not start";
  }

  std::unique_ptr<FakeNode> node(const std::string& address) {
    RedisRoomsOptions o;
    o.address = redis_.address();
    o.cluster = "test";
    o.timeout = 300ms;
    o.heartbeat = 50ms;
    o.lease = 600ms;
    o.settle = 1000ms;  // longer than a node's way back after a restart
    o.answerWithin = 4000ms;
    o.log = [this](const std::string& l) {
      std::lock_guard lock(logMu_);
      log_.push_back(l);
    };
    auto n = std::make_unique<FakeNode>();
    n->rooms = std::make_shared<RedisRooms>(o);
    n->address = address;
    n->rooms->setAddress(address);
    return n;
  }
  // Whether a log line holds part, within two seconds.
  bool logged(const std::string& part) {
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard lock(logMu_);
        for (const auto& l : log_)
          if (l.find(part) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  std::string get(const std::string& key) {
    RedisLink link(redis_.address(), 500ms);
    return link.command({"GET", key}).text;
  }
  // Whether room id is in the sorted set (a list matchmaking walks) key.
  bool inList(const std::string& key, std::uint32_t id) {
    RedisLink link(redis_.address(), 500ms);
    return !link.command({"ZSCORE", key, std::to_string(id)}).nil();
  }
  // Waits up to two seconds for inList(key, id) to be want.
  bool becomes(const std::string& key, std::uint32_t id, bool want) {
    for (int i = 0; i < 100 && inList(key, id) != want; ++i) std::this_thread::sleep_for(20ms);
    return inList(key, id) == want;
  }

  LocalRedis redis_;
  std::mutex logMu_;
  std::vector<std::string> log_;
};

TEST_F(RedisRoomsTest, AJoinOrCreateRaceFromTwoNodesMakesOneTable) {
  auto a = node("127.0.0.1:1001"), b = node("127.0.0.1:1002");
  std::vector<SeatOffer> offers(8);
  std::vector<std::thread> players;
  for (int i = 0; i < 8; ++i)
    players.emplace_back(
        [&, i] { offers[i] = (i % 2 ? *b : *a).seat(tableFor("p" + std::to_string(i))); });
  for (auto& t : players) t.join();

  EXPECT_EQ(a->made + b->made, 1);
  const std::string maker = a->made == 1 ? a->address : b->address;
  std::set<std::uint64_t> holds;
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(offers[i].result, room::Result::Success) << offers[i].reason;
    EXPECT_EQ(offers[i].seat.roomId, offers[0].seat.roomId);
    holds.insert(offers[i].seat.id);
    const std::string& here = (i % 2 ? b : a)->address;
    EXPECT_EQ(offers[i].elsewhere, here == maker ? "" : maker) << i;
  }
  EXPECT_EQ(holds.size(), 8u);
  EXPECT_EQ(std::count_if(offers.begin(), offers.end(), [](auto& o) { return o.created; }), 1);

  // Every seat of it is kept: the ninth player gets a table of its own.
  auto ninth = a->seat(tableFor("p8"));
  ASSERT_EQ(ninth.result, room::Result::Success);
  EXPECT_NE(ninth.seat.roomId, offers[0].seat.roomId);
  EXPECT_TRUE(ninth.created);
  EXPECT_EQ(a->made + b->made, 2);
}

// A full table leaves the list a joinOrCreate searches (which would
// otherwise grow with every table that plays), and a freed seat puts it back.
TEST_F(RedisRoomsTest, AFullTableLeavesTheSearchedListAndAFreedSeatBringsItBack) {
  auto a = node("127.0.0.1:1001");
  RedisLink link(redis_.address(), 500ms);
  auto listed = [&] {
    std::int64_t n = 0;
    for (const auto& key : link.command({"KEYS", "test:open:*"}).items)
      n += link.command({"ZCARD", key.text}).integer;
    return n;
  };
  auto until = [&](std::int64_t want) {
    for (int i = 0; i < 100 && listed() != want; ++i) std::this_thread::sleep_for(20ms);
    return listed();
  };
  auto first = a->seat(tableFor("p0", 2));
  ASSERT_EQ(first.result, room::Result::Success) << first.reason;
  a->join(first.seat, 1);
  auto second = a->seat(tableFor("p1", 2));
  ASSERT_EQ(second.result, room::Result::Success);
  ASSERT_EQ(second.seat.roomId, first.seat.roomId);
  EXPECT_EQ(until(1), 1);
  a->join(second.seat, 2);
  EXPECT_EQ(until(0), 0) << "a full table is not searched";

  a->rooms->occupancy(first.seat.roomId, 1, ++a->version, 0);  // p1 left
  EXPECT_EQ(until(1), 1);
  auto third = a->seat(tableFor("p2", 2));
  ASSERT_EQ(third.result, room::Result::Success);
  EXPECT_EQ(third.seat.roomId, first.seat.roomId) << "the freed seat is found";
  EXPECT_EQ(a->made, 1);
}

TEST_F(RedisRoomsTest, RoomIdsAreUniqueAcrossNodesAndOneNodesCodeIsNotAnothers) {
  auto a = node("127.0.0.1:1001"), b = node("127.0.0.1:1002");
  std::set<std::uint32_t> ids;
  std::map<std::uint32_t, std::string> owner;
  for (auto* n : {a.get(), b.get()}) {
    int taken = 0;
    for (int i = 0; i < 2000 && taken < 30; ++i) {
      auto id = n->rooms->newRoomId();
      ASSERT_TRUE(id.has_value());
      if (*id == 0) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      ++taken;
      EXPECT_TRUE(ids.insert(*id).second) << *id << " given twice";
      owner[*id] = n->rooms->node();
    }
    EXPECT_EQ(taken, 30);
  }
  for (auto& [id, node] : owner) EXPECT_EQ(get("test:id:" + std::to_string(id)), node);

  // A private table of a: b cannot open a room of the same code.
  const auto code = std::find_if(owner.begin(), owner.end(), [&](auto& o) {
                      return o.second == a->rooms->node();
                    })->first;
  a->rooms->opened({code, "ludo", 4, {{"private", "1"}}, 0, 0});
  b->rooms->opened({code, "ludo", 4, {{"private", "1"}}, 0, 0});
  EXPECT_TRUE(logged("another node's"));
  RedisLink link(redis_.address(), 500ms);
  EXPECT_EQ(link.command({"HGET", "test:room:" + std::to_string(code), "node"}).text,
            a->rooms->node());
  auto listed = b->open();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, code);
}

TEST_F(RedisRoomsTest, AUsersNewSessionOnAnotherNodeEndsTheOlderOne) {
  auto a = node("127.0.0.1:1001"), b = node("127.0.0.1:1002");
  std::promise<std::int64_t> endedOnA;
  a->rooms->onReplaced([&](std::int64_t s) { endedOnA.set_value(s); });

  EXPECT_EQ(a->online("ann", 11), 0);
  EXPECT_EQ(b->online("ann", 22), 0);  // the older one is on a, which ends it
  auto f = endedOnA.get_future();
  EXPECT_EQ(within(f, 3000ms), 11);
  auto w = b->where("ann");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->session, 22);
  // On one node the replaced session comes back to the caller, as in process.
  EXPECT_EQ(b->online("ann", 23), 22);
  // The ended session's late offline leaves the newer one alone.
  a->rooms->offline("ann", 11);
  w = a->where("ann");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->session, 23);
  a->rooms->onReplaced(nullptr);
}

TEST_F(RedisRoomsTest, ANodeThatLeavesTakesItsRoomsAndSessionsWithIt) {
  auto a = node("127.0.0.1:1001"), b = node("127.0.0.1:1002");
  auto offer = a->seat(tableFor("ann", 4));
  ASSERT_EQ(offer.result, room::Result::Success);
  a->join(offer.seat, 1);
  EXPECT_EQ(a->online("ann", 5), 0);
  ASSERT_EQ(b->open().size(), 1u);

  a->rooms->stop();
  EXPECT_TRUE(b->open().empty());
  EXPECT_FALSE(b->where("ann").has_value());
  // The same wish now makes a table on b.
  auto again = b->seat(tableFor("bob", 4));
  EXPECT_TRUE(again.created);
  EXPECT_EQ(again.elsewhere, "");
}

TEST_F(RedisRoomsTest, AfterARestartOfRedisNodesRegisterAgainWithNoSecondTableOrSession) {
  auto a = node("127.0.0.1:1001"), b = node("127.0.0.1:1002");
  std::atomic<int> endedOnA{0};
  std::atomic<std::int64_t> lastEnded{0};
  a->rooms->onReplaced([&](std::int64_t s) {
    lastEnded = s;
    ++endedOnA;
  });
  auto first = a->seat(tableFor("ann", 4));
  ASSERT_TRUE(first.created);
  a->join(first.seat, 1);
  EXPECT_EQ(a->online("ann", 5), 0);
  EXPECT_EQ(a->online("cat", 7), 0);

  ASSERT_TRUE(redis_.restart());
  // bob wants the same table at once: he waits for a to bring it back.
  auto second = b->seat(tableFor("bob", 4));
  ASSERT_EQ(second.result, room::Result::Success) << second.reason;
  EXPECT_EQ(second.seat.roomId, first.seat.roomId);
  EXPECT_EQ(second.elsewhere, a->address);
  EXPECT_EQ(a->made + b->made, 1);
  // ann signs in on b: her session on a ends, once.
  EXPECT_EQ(b->online("ann", 6), 0);
  for (int i = 0; i < 150 && endedOnA == 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(endedOnA, 1);
  EXPECT_EQ(lastEnded, 5);
  auto cat = b->where("cat");
  ASSERT_TRUE(cat.has_value());
  EXPECT_EQ(cat->session, 7);
  auto open = b->open();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].members, 1);
  a->rooms->onReplaced(nullptr);
}

TEST_F(RedisRoomsTest, WhileRedisIsAwayMatchmakingFailsInTimeAndComesBackWithIt) {
  auto a = node("127.0.0.1:1001");
  redis_.stop();
  const auto start = std::chrono::steady_clock::now();
  auto offer = a->seat(tableFor("ann"));
  EXPECT_EQ(offer.result, room::Result::ConnectionError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
  ASSERT_TRUE(redis_.start());
  auto later = a->seat(tableFor("ann"));
  EXPECT_EQ(later.result, room::Result::Success) << later.reason;
}

// The lists a wish by properties walks: P free, and one per property
// (prop:LENGTH:KEY=VALUE).
const std::string kFree = "test:free";
const std::string kLudo2 = "test:prop:9:ROOM_TYPE=ludo2";

// Each wish in turn on the same rooms, on Redis and on the one-process
// matchmaker: the same room (the oldest that has every wished property,
// however many more it has, a free seat, and is not the player's own), or
// none. Every seat found stays reserved for the cases after it.
TEST_F(RedisRoomsTest, JoinRoomWithPropertiesDecidesAsTheOneProcessMatchmakerDoes) {
  auto a = node("127.0.0.1:1001");
  auto local = room::makeLocalMatchmaker();
  const std::vector<OpenRoom> rooms = {
      {500001, "ludo", 2, {{"ROOM_TYPE", "ludo2"}, {"fee", "100"}}, 0, 0},
      {500002, "ludo", 2, {{"ROOM_TYPE", "ludo2"}, {"fee", "100"}}, 2, 0},  // full
      {500003, "teenpatti", 6, {{"GAME_TYPE", "tp"}, {"boot", "10"}, {"x", "y"}}, 1, 0},
      {500004, "ludo", 4, {{"ROOM_TYPE", "ludo4"}, {"fee", "100"}}, 1, 0},
      {500005, "ludo", 4, {{"ROOM_TYPE", "ludo2"}, {"fee", "200"}}, 0, 0},
      {500006, "ludo", 3, {}, 2, 0},
      {500007, "ludo", 2, {{"a", "b=c"}}, 1, 0},
  };
  for (const auto& r : rooms) {
    a->rooms->opened(r);
    local->opened(r);
  }
  struct Case {
    room::Properties wish;
    std::uint32_t current;
    std::uint32_t want;  // 0: none
  };
  const std::vector<Case> cases = {
      {{{"ROOM_TYPE", "ludo2"}}, 0, 500001},
      {{{"ROOM_TYPE", "ludo2"}}, 0, 500001},  // its second seat
      {{{"ROOM_TYPE", "ludo2"}}, 0, 500005},  // 500001 is held, 500002 full
      {{{"fee", "100"}}, 0, 500004},
      {{{"fee", "100"}, {"ROOM_TYPE", "ludo4"}}, 0, 500004},
      {{{"fee", "10"}}, 0, 0},                             // no prefix of a value
      {{{"GAME_TYPE", "tp"}, {"boot", "10"}}, 0, 500003},  // a room with more
      {{{"GAME_TYPE", "tp"}, {"boot", "20"}}, 0, 0},
      {{{"nokey", "1"}}, 0, 0},
      {{{"a=b", "c"}}, 0, 0},
      {{{"a", "b=c"}}, 0, 500007},
      {{{"ROOM_TYPE", "ludo2"}}, 500005, 0},  // only the player's own is free
      {{}, 500003, 500004},                   // any free room but the own
      {{{"fee", "100"}, {"ROOM_TYPE", "ludo2"}}, 0, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SeatRequest r;
    r.user = "p" + std::to_string(i);
    r.currentRoom = cases[i].current;
    r.match = SeatRequest::Match::Includes;
    r.properties = cases[i].wish;
    r.mayCreate = false;
    SeatOffer there;
    local->findOrReserve(r, nullptr, [&](SeatOffer o) { there = std::move(o); });
    auto here = a->seat(r);
    EXPECT_EQ(here.result, there.result) << "case " << i;
    EXPECT_EQ(here.seat.roomId, there.seat.roomId) << "case " << i;
    EXPECT_EQ(here.seat.roomId, cases[i].want) << "case " << i;
    EXPECT_EQ(here.result, cases[i].want ? room::Result::Success : room::Result::BadRequest)
        << "case " << i;
  }
}

// A room is in the free lists while it has a free seat: a table filling up
// leaves them, a leave brings it back, new properties move it, a close
// takes it away, and a restart of Redis rebuilds them from what the nodes
// bring back.
TEST_F(RedisRoomsTest, TheFreeRoomListsFollowATableFillingLeavingChangingAndClosing) {
  auto a = node("127.0.0.1:1001");
  const std::uint32_t id = 500100, full = 500101;
  a->rooms->opened({id, "ludo", 2, {{"ROOM_TYPE", "ludo2"}}, 0, 0});
  a->rooms->opened({full, "ludo", 2, {{"ROOM_TYPE", "ludo2"}}, 2, 0});
  EXPECT_TRUE(becomes(kFree, id, true));
  EXPECT_TRUE(becomes(kLudo2, id, true));
  EXPECT_FALSE(inList(kFree, full));
  EXPECT_FALSE(inList(kLudo2, full));

  a->rooms->occupancy(id, 1, ++a->version, 0);
  a->rooms->occupancy(id, 2, ++a->version, 0);
  EXPECT_TRUE(becomes(kLudo2, id, false)) << "a full table is not walked";
  EXPECT_FALSE(inList(kFree, id));
  a->rooms->occupancy(id, 1, ++a->version, 0);  // a player left
  EXPECT_TRUE(becomes(kLudo2, id, true));
  EXPECT_TRUE(inList(kFree, id));

  // ann sits there: where finds her room.
  a->rooms->roomChanged({id, "t", "ludo", 2, {{"ROOM_TYPE", "ludo4"}}, {"ann"}}, ++a->version);
  EXPECT_TRUE(becomes(kLudo2, id, false)) << "its old property's list";
  EXPECT_TRUE(inList("test:prop:9:ROOM_TYPE=ludo4", id));
  EXPECT_EQ(a->online("ann", 3), 0);
  auto w = a->where("ann");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->roomId, id);

  ASSERT_TRUE(redis_.restart());
  EXPECT_TRUE(becomes("test:prop:9:ROOM_TYPE=ludo4", id, true)) << "brought back";
  EXPECT_TRUE(inList(kFree, id));
  EXPECT_TRUE(becomes(kLudo2, full, false));
  EXPECT_FALSE(inList(kFree, full));
  EXPECT_TRUE(inList("test:rooms", full));

  a->rooms->closed(id);
  EXPECT_TRUE(becomes(kFree, id, false));
  EXPECT_FALSE(inList("test:prop:9:ROOM_TYPE=ludo4", id));
  EXPECT_FALSE(inList("test:rooms", id));
}

// The rooms of a node whose lease ran out (a node that died: it beats no
// more) or that stopped leave the free lists at another node's next beats,
// with no wish having to meet them.
TEST_F(RedisRoomsTest, ADeadOrStoppedNodesRoomsLeaveTheFreeListsAtTheOtherNodesBeats) {
  auto a = node("127.0.0.1:1001");
  RedisLink link(redis_.address(), 500ms);
  const std::string ghost = "ghost";
  ASSERT_TRUE(link.script(scripts::kHeartbeat, {"test:", ghost, "127.0.0.1:9", "300", "0"}).ok());
  for (std::uint32_t id : {500200u, 500201u, 500202u})
    ASSERT_EQ(link.script(scripts::kPutRoom, {"test:", ghost, std::to_string(id), "ludo", "2",
                                              R"({"ROOM_TYPE":"ludo2"})", "m", "t", "[]", "0"})
                  .integer,
              1);
  EXPECT_TRUE(inList(kLudo2, 500200));
  EXPECT_TRUE(becomes(kLudo2, 500200, false)) << "the lease of 300 ms ran out";
  for (std::uint32_t id : {500201u, 500202u}) {
    EXPECT_FALSE(inList(kLudo2, id));
    EXPECT_FALSE(inList(kFree, id));
    EXPECT_FALSE(inList("test:rooms", id));
  }
  EXPECT_EQ(link.command({"EXISTS", "test:noderooms:" + ghost}).integer, 0);
  EXPECT_TRUE(link.command({"ZSCORE", "test:nodes", ghost}).nil()) << "the node is forgotten";

  auto b = node("127.0.0.1:1002");
  b->rooms->opened({500203, "ludo", 2, {{"ROOM_TYPE", "ludo2"}}, 0, 0});
  EXPECT_TRUE(becomes(kLudo2, 500203, true));
  b->rooms->stop();
  EXPECT_TRUE(becomes(kLudo2, 500203, false));
  EXPECT_FALSE(inList(kFree, 500203));
}

// The operators' list is read in pages of a bounded size, and comes back
// whole, oldest first.
TEST_F(RedisRoomsTest, TheOperatorsListIsReadInBoundedPagesAndComesBackWhole) {
  auto a = node("127.0.0.1:1001");
  const int n = 1100;
  for (int i = 0; i < n; ++i)
    a->rooms->opened({static_cast<std::uint32_t>(600000 + i), "ludo", 4, {{"i", "x"}}, i % 5, 0});
  auto all = a->open();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(all[i].id, static_cast<std::uint32_t>(600000 + i));
    EXPECT_EQ(all[i].members, i % 5);
  }
  std::promise<std::vector<RoomListing>> listed;
  a->rooms->rooms([&](std::vector<RoomListing> v) { listed.set_value(std::move(v)); });
  auto f = listed.get_future();
  EXPECT_EQ(within(f).size(), static_cast<std::size_t>(n));

  RedisLink link(redis_.address(), 500ms);
  auto page = link.script(scripts::kRooms, {"test:", "0", "5000"});
  ASSERT_TRUE(page.ok()) << page.text;
  EXPECT_EQ(page.items.size(), 1 + 9 * 1024u) << "one call reads at most 1024 rooms";
  auto rest = link.script(scripts::kRooms, {"test:", page.str(0), "5000"});
  ASSERT_EQ(rest.items.size(), 1 + 9 * 76u);
  EXPECT_EQ(rest.str(1), "601024");
  EXPECT_EQ(rest.str(0), "") << "the last page";
}

}  // namespace
}  // namespace zv::server::redis
