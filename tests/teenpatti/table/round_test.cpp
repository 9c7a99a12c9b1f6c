// A six-player round on the real table screen, from the room information to
// the next round, driven by scripted room messages.
#include "table_fixture.h"

namespace zv::teenpatti::test {
namespace {

class RoundTest : public TableFixture {};

TEST_F(RoundTest, RoomInfoSeatsFiveOpponentsAroundTheLocalChair) {
  recv(roomInfo(sixPlayers()));
  EXPECT_EQ(prefs().getInt("MY_POSITION"), 2);
  // Chair c sits (c - 2) mod 6 seats upward from the local chair 2.
  const std::pair<int, const char*> expected[] = {
      {1, "kabir"}, {2, "dev"}, {3, "zoya"}, {4, "ravi"}, {5, "meena"}};
  for (auto [seat, name] : expected) {
    EXPECT_TRUE(opponent(seat).node().activeInHierarchy()) << seat;
    EXPECT_EQ(opponent(seat).username, name) << seat;
    EXPECT_EQ(opponent(seat).node().find("Name")->textValue(), name);
  }
  EXPECT_EQ(local().player_id, "7");
  EXPECT_EQ(local().node().find("Coins")->textValue(), "5000");
  EXPECT_EQ(text("Canvas/BetDetails/ChaalValue"), "1000");
  EXPECT_EQ(GameControllerTeenPatti::MaxBetAmt, 1000);
  EXPECT_EQ(GameControllerTeenPatti::BootAmount, 10);
}

}  // namespace
}  // namespace zv::teenpatti::test
