// The table in virtual time, on a room in memory: seating while the store
// is slow (a member's account is read before it takes its seat, what it
// says meanwhile waits for the seat, one who leaves meanwhile is never
// seated) and the pace of chat.
#include <map>

#include "ludo_room_fixture.h"

namespace zv::server::ludo::testing {
namespace {

class LudoTableRoomTest : public LudoRoomTest {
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

TEST_F(LudoTableRoomTest, WhatAMemberSaysWhileItsAccountIsReadWaitsForItsSeat) {
  room_->holdCompletions();
  a->enter();
  a->say({{"TAG", "COLOR_SELECTION"}, {"COLOR", "2"}});
  EXPECT_EQ(room_->waiting(a->id()), 0u) << "not seated before its account is read";
  room_->releaseCompletions();
  EXPECT_EQ(table(*a), (std::map<std::string, std::string>{{a->id(), "2"}}))
      << "seated, then its colour taken";
  EXPECT_FALSE(logged({"refused from " + a->id()})) << dumpLog();
}

TEST_F(LudoTableRoomTest, AMemberWhoLeavesWhileItsAccountIsReadIsNeverSeatedAndFreesTheSeat) {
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

TEST_F(LudoTableRoomTest, ChatIsRelayedUnderItsSenderWithItsValueChecked) {
  store_->setSetting(kLudoTurnSeconds, "30");  // the match waits while they chat
  a->confirmColors = b->confirmColors = true;
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  auto say = [](LudoPlayer& c, const char* tag, const std::string& player,
                const std::string& value) {
    c.say({{"TAG", tag}, {"PLAYER", player}, {"VALUE", value}});
  };
  say(*a, "MESSAGE", a->id(), "Well played!");
  auto m = b->next("MESSAGE");
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, Json({{"TAG", "MESSAGE"}, {"PLAYER", a->id()}, {"VALUE", "Well played!"}}));
  EXPECT_EQ(b->sender, a->id()) << "relayed under the authenticated sender";
  // Each refused: another's name, names that are no emoji, lines too long or
  // with control characters. Then one that passes, seen next by b.
  say(*a, "MESSAGE", b->id(), "I am b");
  say(*a, "SMILEY", a->id(), "Emoji/E_47");
  say(*a, "SMILEY", a->id(), "Emoji/E_07");
  say(*a, "SMILEY", a->id(), "../../etc/passwd");
  say(*a, "MESSAGE", a->id(), std::string(201, 'x'));
  say(*a, "MESSAGE", a->id(), "line\nbreak");
  say(*a, "SMILEY", a->id(), "Emoji/E_46");
  auto next = b->next("SMILEY");
  ASSERT_TRUE(next);
  EXPECT_EQ((*next)["VALUE"], "Emoji/E_46");
  EXPECT_EQ(b->count("MESSAGE") + b->count("SMILEY"), 2);
  // A burst: five pass, the rest wait for the pace of a person.
  for (int i = 0; i < 10; ++i) say(*b, "MESSAGE", b->id(), "spam " + std::to_string(i));
  say(*b, "MESSAGE", b->id(), "");  // refused too, and after all of them
  ASSERT_TRUE(logged({"refused from " + b->id(), "MESSAGE with a value that cannot be shown"}));
  room_->advance(1100ms);
  say(*a, "MESSAGE", a->id(), "end");
  int spam = 0;
  for (auto x = a->next("MESSAGE"); x && (*x)["VALUE"] != "end"; x = a->next("MESSAGE"))
    spam += (*x)["PLAYER"] == b->id();
  EXPECT_GE(spam, 5);
  EXPECT_LT(spam, 10);
  EXPECT_EQ(spam, 5) << "in virtual time the burst is exactly five";
  EXPECT_TRUE(logged({"refused from " + b->id(), "faster than the table can read"}));
}

}  // namespace
}  // namespace zv::server::ludo::testing
