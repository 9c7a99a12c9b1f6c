// Seating while the store is slow, on a room in memory: a member's account
// is read before it takes its seat, what it says meanwhile waits for the
// seat, and one who leaves meanwhile is never seated.
#include <map>

#include "ludo_room_fixture.h"

namespace zv::server::ludo::testing {
namespace {

class LudoSeatingTest : public LudoRoomTest {
 protected:
  void SetUp() override {
    LudoRoomTest::SetUp();
    a = player();
    b = player();
    c = player();
    before = coins();
    open(tableProps(100, 2), 3);
    a->confirmColors = b->confirmColors = c->confirmColors = false;
  }
  void TearDown() override {
    room_->close();
    EXPECT_EQ(coins(), before) << "coins created or lost";
    LudoRoomTest::TearDown();
  }
  // The seated players of the last "ROOM_INFO" p has, with their colours.
  std::map<std::string, std::string> table(LudoPlayer& p) {
    std::map<std::string, std::string> out;
    while (room_->waiting(p.id())) {
      auto m = p.next();
      if (!m || (*m)["TAG"] != "ROOM_INFO") continue;
      out.clear();
      for (const auto& e : (*m)["ROOM_DATA"]) out[e["PLAYER_ID"]] = e["COLOR"];
    }
    return out;
  }

  std::unique_ptr<LudoPlayer> a, b, c;
  std::int64_t before = 0;
};

TEST_F(LudoSeatingTest, WhatAMemberSaysWhileItsAccountIsReadWaitsForItsSeat) {
  room_->holdCompletions();
  a->enter();
  a->say({{"TAG", "COLOR_SELECTION"}, {"COLOR", "2"}});
  EXPECT_EQ(room_->waiting(a->id()), 0u) << "not seated before its account is read";
  room_->releaseCompletions();
  EXPECT_EQ(table(*a), (std::map<std::string, std::string>{{a->id(), "2"}}))
      << "seated, then its colour taken";
  EXPECT_FALSE(logged({"refused from " + a->id()})) << dumpLog();
}

TEST_F(LudoSeatingTest, AMemberWhoLeavesWhileItsAccountIsReadIsNeverSeatedAndFreesTheSeat) {
  a->enter();
  room_->holdCompletions();
  b->enter();
  c->enter();  // the seat b's read keeps: c waits for the next table
  EXPECT_TRUE(logged({c->id() + " waits for the next table"}));
  room_->leave(b->id());
  room_->releaseCompletions();
  auto seated = table(*a);
  EXPECT_EQ(seated.count(b->id()), 0u) << "b left before its seat was decided";
  EXPECT_EQ(seated.count(c->id()), 1u) << "c takes the seat b freed";
  ASSERT_TRUE(c->next("START_DEAL")) << "unconfirmed colours start the match after a turn";
  EXPECT_EQ(balance(*c), 900);
}

}  // namespace
}  // namespace zv::server::ludo::testing
