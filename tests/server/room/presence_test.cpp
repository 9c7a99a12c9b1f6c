// Presence in one process: one live session per user, who is in which room,
// and the room listings, with late reports of an older state ignored.
#include "server/room/presence.h"

#include <gtest/gtest.h>

namespace zv::server::room::testing {
namespace {

class PresenceTest : public ::testing::Test {
 protected:
  std::int64_t online(const std::string& user, std::int64_t session) {
    std::int64_t replaced = -1;
    p->online(user, session, [&](std::int64_t r) { replaced = r; });
    return replaced;
  }
  std::optional<Whereabouts> where(const std::string& user) {
    std::optional<Whereabouts> out;
    p->where(user, [&](std::optional<Whereabouts> w) { out = w; });
    return out;
  }
  std::vector<RoomListing> rooms() {
    std::vector<RoomListing> out;
    p->rooms([&](std::vector<RoomListing> r) { out = std::move(r); });
    return out;
  }
  static RoomListing room(std::uint32_t id, std::vector<std::string> users) {
    RoomListing r;
    r.id = id;
    r.owner = "ludo";
    r.maxUsers = 2;
    r.users = std::move(users);
    return r;
  }

  std::unique_ptr<Presence> p = makeLocalPresence();
};

TEST_F(PresenceTest, ANewSessionOfAUserReplacesTheOlderWhichCannotTakeItsPlaceBack) {
  EXPECT_EQ(online("17", 100), 0);
  EXPECT_EQ(online("17", 200), 100) << "the older one is to end";
  p->offline("17", 100);  // the replaced session ends after the new one began
  ASSERT_TRUE(where("17"));
  EXPECT_EQ(where("17")->session, 200);
  p->offline("17", 200);
  EXPECT_FALSE(where("17"));
}

TEST_F(PresenceTest, RoomsListTheirMembersAndLateReportsOfAnOlderStateAreIgnored) {
  online("17", 1);
  online("23", 2);
  p->roomChanged(room(500001, {}), 1);
  p->roomChanged(room(600001, {"23"}), 2);
  p->roomChanged(room(500001, {"17", "23"}), 4);
  p->roomChanged(room(500001, {"17"}), 3);  // older than what is known
  auto list = rooms();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, 500001u) << "oldest first";
  EXPECT_EQ(list[0].users, (std::vector<std::string>{"17", "23"}));
  EXPECT_EQ(where("17")->roomId, 500001u);
  // 23 moved from 600001 to 500001; the older room's report came last.
  p->roomChanged(room(600001, {}), 5);
  EXPECT_EQ(where("23")->roomId, 500001u);
  // Closed: gone, and a late report from before its close does not bring it back.
  p->roomClosed(500001, 6);
  p->roomChanged(room(500001, {"17"}), 5);
  list = rooms();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, 600001u);
  EXPECT_EQ(where("17")->roomId, 0u);
  // A new room that draws the same id later is listed again.
  p->roomChanged(room(500001, {"17"}), 7);
  EXPECT_EQ(rooms().size(), 2u);
}

}  // namespace
}  // namespace zv::server::room::testing
