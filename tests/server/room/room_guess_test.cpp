// Room ids that cannot be guessed: the code of a private table is its room
// id, so ids are drawn at random, and a session that keeps naming rooms that
// do not exist is refused for a while.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "room_fixture.h"
#include "server/room/room_admin.h"

namespace zv::server::room::testing {
namespace {

// A relay server that lets in any user name (sessions here are cheap and
// many), with its operators' list in a temporary folder.
class RoomGuessTest : public ::testing::Test {
 protected:
  void start(std::chrono::seconds pause = std::chrono::seconds(60)) {
    RoomServerOptions o;
    o.limits.ioThreads = 2;
    o.limits.maxConnections = 10000;
    o.limits.stopGrace = 500ms;
    // The owners' blocking clients read nothing while the guessers run, so
    // they answer no ping: on a slow machine the guessing outlasts the
    // default idle time and their connections would be dropped.
    o.keepAlive = 120s;
    o.unknownRoomPause = pause;
    o.roomsFile = roomsIn(dir_.path(), "test");
    o.roomsFileEvery = 200ms;
    o.log = [](const std::string&) {};
    server_ = std::make_unique<RoomServer>(
        nullptr, relayEverywhere(), o, [](const std::string&, const std::string&) { return 0; });
    port_ = server_->start("127.0.0.1", 0);
  }
  static std::filesystem::path roomsIn(const std::filesystem::path& dir, const std::string& kind) {
    return roomsFileIn(dir, kind);
  }
  std::unique_ptr<WsClient> session(const std::string& user, int version = 2) {
    auto c = std::make_unique<WsClient>(port_);
    auto r = c->connect(user, "token", 0, "00000000000000000000", version);
    EXPECT_TRUE(r && (*r)["result"] == 0) << user;
    return c;
  }
  // A private table of two made and joined by user's session c.
  std::string table(WsClient& c) {
    c.op({{"op", "createRoom"},
          {"name", "New Room"},
          {"owner", "ludo"},
          {"maxUsers", 2},
          {"properties", {{"ROOM_TYPE", "2"}}}});
    auto r = c.readOp("createRoom");
    if (!r || (*r)["result"] != 0) return "";
    std::string id = (*r)["roomId"];
    c.op(byId("joinRoom", id));
    auto j = c.readOp("joinRoom");
    return j && (*j)["result"] == 0 ? id : "";
  }

  zv::test::TempDir dir_;
  std::unique_ptr<RoomServer> server_;
  int port_ = 0;
};

TEST_F(RoomGuessTest, TenThousandGuessedIdsFindNoneOfTenPrivateTables) {
  start();
  std::vector<std::unique_ptr<WsClient>> owners;
  std::set<std::string> ids;
  for (int i = 0; i < 10; ++i) {
    owners.push_back(session("owner" + std::to_string(i)));
    std::string id = table(*owners.back());
    ASSERT_FALSE(id.empty());
    const long long n = std::stoll(id);
    EXPECT_GE(n, 100000) << "six digits at least";
    EXPECT_LE(n, 2147483647) << "a signed 32-bit integer";
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 10u);
  // The guesser knows its own table's code and tries the codes around it,
  // five to a fresh session (as many as a session may miss), each way of
  // naming a room in turn.
  auto mine = session("guesser");
  const long long own = std::stoll(table(*mine));
  constexpr int kGuesses = 10000, kPerSession = 5, kThreads = 8;
  std::atomic<int> next{0}, answered{0}, found{0}, refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      static const char* kOps[] = {"joinRoom", "subscribeRoom", "getLiveRoomInfo"};
      for (int s = 0;; ++s) {
        const int first = next.fetch_add(kPerSession);
        if (first >= kGuesses) return;
        auto c = session("g" + std::to_string(t) + "-" + std::to_string(s));
        for (int k = first; k < first + kPerSession && k < kGuesses; ++k) {
          const long long step = k / 2 + 1;
          const std::string guess = std::to_string(k % 2 ? own + step : own - step);
          const char* op = kOps[k % 3];
          c->op(byId(op, guess));
          auto r = c->readOp(op);
          if (!r) continue;
          ++answered;
          if ((*r)["result"] == 0) ++found;
          if ((*r)["result"] == 6) ++refused;
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(answered, kGuesses);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(refused, 0) << "no session missed more than it may";
  EXPECT_EQ(server_->stats().unknownRooms, static_cast<std::uint64_t>(kGuesses))
      << "every guess named a room that does not exist";
  // The tables are all still there for their owners.
  for (const auto& id : ids) {
    owners[0]->op(byId("getLiveRoomInfo", id));
    auto info = owners[0]->readOp("getLiveRoomInfo");
    EXPECT_TRUE(info && (*info)["result"] == 0);
  }
}

TEST_F(RoomGuessTest, ASessionThatKeepsGuessingIsRefusedAfterItsFirstFewMissesForAWhile) {
  start(std::chrono::seconds(1));
  auto owner = session("owner");
  const std::string real = table(*owner);
  ASSERT_FALSE(real.empty());
  auto guesser = session("guesser");
  auto ask = [](WsClient& c, const char* op, const std::string& id) {
    c.op(byId(op, id));
    return c.readOp(op).value_or(Json());
  };
  for (int i = 1; i <= 5; ++i) {
    auto r = ask(*guesser, "joinRoom", std::to_string(100000 + i));
    EXPECT_EQ(r["result"], 4) << "miss " << i;
    EXPECT_EQ(r["reason"], "no such room");
  }
  auto r = ask(*guesser, "getLiveRoomInfo", "100006");
  EXPECT_EQ(r["result"], 6) << "the sixth miss within a minute";
  EXPECT_NE(r["reason"].get<std::string>().find("refused for"), std::string::npos);
  // While refused even a real table's code is refused, by every way of naming it.
  for (const char* op : {"joinRoom", "subscribeRoom", "getLiveRoomInfo"})
    EXPECT_EQ(ask(*guesser, op, real)["result"], 6) << op;
  // Other sessions are not held up; a version 1 session is refused with 4.
  EXPECT_EQ(ask(*session("other"), "getLiveRoomInfo", real)["result"], 0);
  auto old = session("old", 1);
  for (int i = 1; i <= 5; ++i) ask(*old, "joinRoom", std::to_string(200000 + i));
  auto oldRefused = ask(*old, "joinRoom", "200006");
  EXPECT_EQ(oldRefused["result"], 4);
  EXPECT_NE(oldRefused["reason"].get<std::string>().find("refused for"), std::string::npos);
  // The refusals are counted, for the operators too.
  auto stats = server_->stats();
  EXPECT_EQ(stats.unknownRooms, 12u);
  EXPECT_EQ(stats.guessRefusals, 5u);
  std::this_thread::sleep_for(400ms);  // the list is rewritten within 200 ms
  std::ostringstream out, err;
  ASSERT_EQ(runRoomsAdmin({"--data", dir_.path().string(), "stats"}, out, err), 0) << err.str();
  auto line = Json::parse(out.str());
  ASSERT_EQ(line["stats"].size(), 1u);
  EXPECT_EQ(line["stats"][0]["guessRefusals"], 5);
  EXPECT_EQ(line["stats"][0]["unknownRooms"], 12);
  // After the pause the session may name rooms again.
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(ask(*guesser, "joinRoom", real)["result"], 0);
}

}  // namespace
}  // namespace zv::server::room::testing
