// Matchmaking: the in-process matchmaker's decisions on their own, and
// joinOrCreate over real sockets, six players asking at one moment included.
#include "server/room/matchmaker.h"

#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <set>
#include <thread>

#include "room_fixture.h"
#include "server/room/logic_choice.h"

namespace zv::server::room::testing {
namespace {

// ---- the matchmaker alone -------------------------------------------------------------

class MatchmakerTest : public ::testing::Test {
 protected:
  SeatOffer ask(const Properties& p, int maxUsers = 2, const std::string& owner = "ludo",
                bool mayCreate = true) {
    SeatRequest r;
    r.user = "u";
    r.owner = owner;
    r.maxUsers = maxUsers;
    r.properties = p;
    r.mayCreate = mayCreate;
    SeatOffer out;
    mm->findOrReserve(
        r,
        [this](const SeatRequest&) {
          ++made;
          return MadeRoom{nextId++, ""};
        },
        [&out](SeatOffer o) { out = o; });
    return out;
  }
  void open(std::uint32_t id, const Properties& p, int maxUsers = 2,
            const std::string& owner = "ludo") {
    OpenRoom r;
    r.id = id;
    r.owner = owner;
    r.maxUsers = maxUsers;
    r.properties = p;
    mm->opened(r);
  }
  std::vector<OpenRoom> rooms() {
    std::vector<OpenRoom> out;
    mm->openRooms([&out](std::vector<OpenRoom> r) { out = std::move(r); });
    return out;
  }

  std::unique_ptr<Matchmaker> mm = makeLocalMatchmaker(std::chrono::milliseconds(200));
  std::uint32_t nextId = 900000;
  int made = 0;
  const Properties x{{"ENTRY_FEE", "100"}, {"GAME_TYPE", "1"}};
  const Properties y{{"ENTRY_FEE", "500"}, {"GAME_TYPE", "1"}};
};

TEST_F(MatchmakerTest, TheOldestOpenRoomOfEqualOwnerSizeAndPropertiesIsOfferedUntilFull) {
  open(700001, y);     // other properties
  open(700002, x, 4);  // other size
  open(700003, x, 2, "teenpatti");
  Properties more = x;
  more["ROOM_TYPE"] = "1";
  open(700004, more);  // more properties
  open(700005, x);     // the match
  open(700006, x);     // a younger match
  auto a = ask(x), b = ask(x), c = ask(x), d = ask(x);
  EXPECT_EQ(a.seat.roomId, 700005u);
  EXPECT_EQ(b.seat.roomId, 700005u) << "the reservation holds the first seat";
  EXPECT_EQ(c.seat.roomId, 700006u);
  EXPECT_EQ(d.seat.roomId, 700006u);
  EXPECT_FALSE(a.created || b.created || c.created || d.created);
  EXPECT_EQ(made, 0);
  // Both full (reserved): the next one is made, and it takes the one after.
  auto e = ask(x), f = ask(x, 2, "ludo", false);
  EXPECT_TRUE(e.created);
  EXPECT_EQ(e.seat.roomId, 900000u);
  EXPECT_FALSE(f.created);
  EXPECT_EQ(f.seat.roomId, 900000u);
  EXPECT_EQ(made, 1);
  // Every seat taken and no leave to make a room: nothing matches.
  auto g = ask(x, 2, "ludo", false);
  EXPECT_EQ(g.result, Result::BadRequest);
  EXPECT_EQ(made, 1);
}

TEST_F(MatchmakerTest, ASeatComesFreeWhenItsReservationIsReleasedExpiresOrItsPlayerLeaves) {
  open(700001, x);
  auto a = ask(x), b = ask(x);
  ASSERT_EQ(b.seat.roomId, 700001u);
  // The join of a consumes its reservation: the seat is a member's now.
  mm->occupancy(700001, 1, 10, a.seat.id);
  mm->release(a.seat);  // after the join: nothing changes
  EXPECT_TRUE(ask(x).created) << "one member and one reservation fill the room";
  // b's join failed: its seat is free again.
  mm->release(b.seat);
  auto c = ask(x);
  EXPECT_EQ(c.seat.roomId, 700001u);
  // c never comes: its reservation expires.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(ask(x).seat.roomId, 700001u);
  // A late report of an older membership changes nothing; a newer one does.
  mm->occupancy(700001, 2, 5, 0);
  auto list = rooms();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].id, 700001u);
  EXPECT_EQ(list[0].members, 1);
  mm->occupancy(700001, 0, 11, 0);
  mm->closed(700001);
  for (const auto& r : rooms()) EXPECT_NE(r.id, 700001u);
}

TEST_F(MatchmakerTest, IncludesMatchingTakesAnyRoomWithTheGivenPropertiesButThePlayersOwn) {
  open(700001, x);
  open(700002, x, 4, "teenpatti");
  SeatRequest r;
  r.match = SeatRequest::Match::Includes;
  r.properties = {{"ENTRY_FEE", "100"}};
  r.mayCreate = false;
  r.currentRoom = 700001;
  SeatOffer out;
  mm->findOrReserve(r, nullptr, [&out](SeatOffer o) { out = o; });
  EXPECT_EQ(out.seat.roomId, 700002u);
}

// ---- joinOrCreate over the wire -------------------------------------------------------

Json joinOrCreate(const Json& props, int maxUsers = 2, const std::string& owner = "ludo") {
  return {{"op", "joinOrCreate"},
          {"name", "New Room"},
          {"owner", owner},
          {"maxUsers", maxUsers},
          {"properties", props}};
}

const Json kLudoTable = {{"DOMAIN", "http://127.0.0.1:8080/app/ludo/index.php"},
                         {"ENTRY_FEE", "100"},
                         {"GAME_TYPE", "1"},
                         {"GOTI_LIMIT", "4"},
                         {"ROOM_TYPE", "1"},
                         {"USER_LIMIT", "2"}};

class JoinOrCreateTest : public RoomServerTest {};

TEST_F(JoinOrCreateTest, JoinsAnOpenRoomOrMakesOneAndVersionOneSessionsKeepTheirOperations) {
  auto a = open(), b = open(), c = open();
  // A room made the version 1 way is open to joinOrCreate.
  a->op({{"op", "createRoom"},
         {"name", "New Room"},
         {"owner", "ludo"},
         {"maxUsers", 2},
         {"properties", {{"K", "1"}}}});
  auto made = a->readOp("createRoom");
  ASSERT_TRUE(made && (*made)["result"] == 0);
  b->op(joinOrCreate({{"K", "1"}}));
  auto joined = b->readOp("joinOrCreate");
  ASSERT_TRUE(joined);
  EXPECT_EQ((*joined)["result"], 0);
  EXPECT_EQ((*joined)["roomId"], (*made)["roomId"]);
  EXPECT_EQ((*joined)["created"], false);
  // Asking again from the room it is in gives the same room.
  b->op(joinOrCreate({{"K", "1"}}));
  EXPECT_EQ((*b->readOp("joinOrCreate"))["roomId"], (*made)["roomId"]);
  // Fewer properties are not equal ones: a room is made and joined.
  c->op(joinOrCreate(Json::object()));
  auto fresh = c->readOp("joinOrCreate");
  ASSERT_TRUE(fresh);
  EXPECT_EQ((*fresh)["result"], 0);
  EXPECT_EQ((*fresh)["created"], true);
  EXPECT_NE((*fresh)["roomId"], (*made)["roomId"]);
  c->op({{"op", "getLiveRoomInfo"}, {"roomId", (*fresh)["roomId"]}});
  auto info = c->readOp("getLiveRoomInfo");
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)["room"]["name"], "New Room");
  EXPECT_EQ((*info)["room"]["users"].size(), 1u);
  // Bad values are refused; a version 1 session has no such operation.
  c->op({{"op", "joinOrCreate"}, {"owner", ""}, {"maxUsers", 2}, {"properties", Json::object()}});
  EXPECT_EQ((*c->readOp("joinOrCreate"))["result"], 4);
  auto old = open(0, nullptr, 1);
  old->op(joinOrCreate({{"K", "1"}}));
  auto refused = old->readOp("joinOrCreate");
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["result"], 4);
  old->op({{"op", "joinRoomWithProperties"}, {"properties", {{"K", "1"}}}});
  auto found = old->readOp("joinRoomWithProperties");
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)["result"], 0) << "its matchmaking still seats it";
  EXPECT_EQ((*found)["roomId"], (*made)["roomId"]);
}

// Six players press Play for a two-seat public Ludo table at one moment, fifty
// times over: every time exactly three tables of two, none left empty.
TEST_F(JoinOrCreateTest, SixPlayersAskingAtOnceForATwoSeatLudoTableFillExactlyThreeTables) {
  start(small(), chooseLogic("auto"));
  constexpr int kPlayers = 6;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<WsClient>> clients;
    for (int i = 0; i < kPlayers; ++i) clients.push_back(open());
    std::latch go(kPlayers);
    std::vector<std::optional<Json>> replies(kPlayers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i)
      threads.emplace_back([&, i] {
        go.arrive_and_wait();
        clients[i]->op(joinOrCreate(kLudoTable));
        replies[i] = clients[i]->readOp("joinOrCreate");
      });
    for (auto& t : threads) t.join();
    std::map<std::string, int> seated;
    int created = 0;
    for (const auto& r : replies) {
      ASSERT_TRUE(r && (*r)["result"] == 0) << (r ? r->dump() : "no reply");
      ++seated[(*r)["roomId"].get<std::string>()];
      if ((*r)["created"] == true) ++created;
    }
    EXPECT_EQ(seated.size(), 3u);
    for (const auto& [id, n] : seated) EXPECT_EQ(n, 2) << "room " << id;
    EXPECT_EQ(created, 3);
    EXPECT_EQ(server_->rooms(), 3u) << "no room was made that nobody sits at";
    for (auto& c : clients) c->op({{"op", "disconnect"}});
    for (auto& c : clients) EXPECT_TRUE(c->closedByServer());
    for (int i = 0; i < 200 && server_->rooms() > 0; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(server_->rooms(), 0u);
  }
}

}  // namespace
}  // namespace zv::server::room::testing
