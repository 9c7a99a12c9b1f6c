#include "server/room/round_recorder.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zv::server::room {
namespace {

TEST(RoundRecorder, AFinishedGameIsKeptUnderItsRoomIdWithEachSeatsNameNetAndCards) {
  zv::test::TempDir tmp;
  Store store(Store::fileIn(tmp.path() / "recorder"));
  GameRecord g;
  g.room = 4711;
  g.game = "teenpatti";
  g.number = 3;
  g.house = 2;
  // Asha staked 30 and was paid the pot less the commission; Ravi staked 20.
  g.seats = {{"5", 5, "won", 48, "Asha", 18, R"(["1","2","3"])"}, {"6", 6, "lost", 0, "", -20, ""}};
  storeRecorder(store)(g);

  auto r = store.round("teenpatti", "4711", 3, 6);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pot, 50);
  EXPECT_EQ(r->house, 2);
  ASSERT_EQ(r->players.size(), 2u);
  EXPECT_EQ(r->players[0].username, "Asha");
  EXPECT_EQ(r->players[0].coin, 18);
  EXPECT_EQ(r->players[0].card, R"(["1","2","3"])");
  EXPECT_TRUE(r->players[0].winner);
  EXPECT_EQ(r->players[1].username, "6");  // no shown name: the user name
  EXPECT_EQ(r->players[1].coin, -20);
  EXPECT_FALSE(r->players[1].winner);
  EXPECT_FALSE(store.round("ludo", "4711", 3, 6));  // kept under its own game
}

}  // namespace
}  // namespace zv::server::room
