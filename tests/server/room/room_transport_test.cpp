// The room connection's one writer (server/room/room_transport.h) over real
// loopback sockets: frames queued for a reader whose socket is full go out
// whole, in order, with the WebSocket layer's pongs and close between
// frames, never inside one, and across a move to another thread.
#include <gtest/gtest.h>

#include <string>

#include "room_fixture.h"

namespace zv::server::room::testing {
namespace transport_cases {

constexpr int kChats = 80;                // within the flood limit's burst
constexpr std::size_t kChatBytes = 3000;  // 240 KB in all: far past a 4 KiB socket

Json chatOf(int k) {
  Json j;
  j["op"] = "chat";
  std::string text = std::to_string(k) + ":";
  j["message"] = text + std::string(kChatBytes - text.size(), 'x');
  return j;
}
std::string roomOf(WsClient& c, int maxUsers) {
  c.op({{"op", "createRoom"},
        {"name", "R"},
        {"owner", "ludo"},
        {"maxUsers", maxUsers},
        {"properties", Json::object()}});
  auto r = c.readOp("createRoom");
  return r && (*r)["result"] == 0 ? (*r)["roomId"].get<std::string>() : "";
}
bool joined(WsClient& c, const std::string& id) {
  c.op(byId("joinRoom", id));
  auto j = c.readOp("joinRoom");
  c.op(byId("subscribeRoom", id));
  auto s = c.readOp("subscribeRoom");
  return j && (*j)["result"] == 0 && s && (*s)["result"] == 0;
}

// Reads a slow reader's frames: each numbered one right after the last,
// every chat whole. Stops at the close, or once `chats` chats came and then
// a frame with op `until` (when given).
struct Reading {
  int chats = 0, pings = 0;
  bool inOrder = true, whole = true;
  std::int64_t lastSeq = 0;
};
Reading readAll(WsClient& c, int chats, const std::string& until = "", int pingEvery = 0) {
  Reading r;
  for (int n = 0;; ++n) {
    if (pingEvery > 0 && n % pingEvery == 0 && c.ping()) ++r.pings;
    auto f = c.read();
    if (!f) return r;
    if (f->contains("seq")) {
      const auto seq = (*f)["seq"].get<std::int64_t>();
      if (r.lastSeq != 0 && seq != r.lastSeq + 1) r.inOrder = false;
      r.lastSeq = seq;
    }
    if ((*f)["op"] == "chat" && f->contains("sender")) {
      const std::string m = (*f)["message"];
      if (m != chatOf(r.chats)["message"]) r.whole = false;
      ++r.chats;
    } else if (r.chats >= chats && (until.empty() || (*f)["op"] == until)) {
      return r;
    }
  }
}

class RoomTransportTest : public RoomServerTest {
 protected:
  void SetUp() override {
    auto o = small();
    o.maxFrameBytes = 16 * 1024;
    o.chat.maxBytes = 4096;
    o.chat.burst = o.chat.perSecond = 1000;
    o.chat.bytesBurst = o.chat.bytesPerSecond = 1 << 22;
    o.sendQueue = SendQueueLimits{10000, 1 << 24};
    o.ackDelay = 20ms;
    start(o);
  }
  // A sender and a slow reader in a room of their own; the sender's chats
  // are all sent (and wait at the server for the reader) on return.
  void burst(WsClient& sender, WsClient& reader, int maxUsers = 2) {
    id_ = roomOf(sender, maxUsers);
    ASSERT_TRUE(joined(sender, id_));
    ASSERT_TRUE(joined(reader, id_));
    for (int k = 0; k < kChats; ++k) ASSERT_TRUE(sender.op(chatOf(k)));
  }
  std::unique_ptr<WsClient> slowReader() {
    Player p = player();
    auto c = std::make_unique<WsClient>(port_, 5000ms, 4096);
    auto r = c->connect(p.user, p.token);
    EXPECT_TRUE(r && (*r)["result"] == 0);
    return c;
  }
  std::string id_;
};

TEST_F(RoomTransportTest, ABurstToASlowReaderThatPingsArrivesWholeInOrderWithEveryPong) {
  auto a = open();
  auto b = slowReader();
  burst(*a, *b);
  std::this_thread::sleep_for(200ms);  // the server's writes to b wait meanwhile
  b->op(byId("getLiveRoomInfo", id_));
  auto r = readAll(*b, kChats, "getLiveRoomInfo", 7);
  EXPECT_EQ(r.chats, kChats);
  EXPECT_TRUE(r.inOrder);
  EXPECT_TRUE(r.whole);
  // Every ping was answered, and its pong came between frames (a pong
  // inside one would have broken the frame it cut into).
  b->op(byId("getLiveRoomInfo", id_));
  ASSERT_TRUE(b->readOp("getLiveRoomInfo"));
  EXPECT_GT(r.pings, kChats / 7);
  EXPECT_EQ(b->pongs(), r.pings);
}

TEST_F(RoomTransportTest, AMemberMovingToItsNewRoomsThreadWithFramesWaitingLosesNone) {
  auto a = open(), c = open();
  auto b = slowReader();
  burst(*a, *b);
  // Rooms are dealt out in turn: the second one runs on the other thread.
  std::string other = roomOf(*c, 2);
  ASSERT_TRUE(joined(*c, other));
  // Every chat reached b's queue (a hears its own) before b moves on.
  for (int k = 0; k < kChats; ++k) ASSERT_TRUE(a->readOp("chat"));
  const auto moved = server_->stats().movedToRoom;
  ASSERT_TRUE(b->op(byId("joinRoom", other)));
  ASSERT_TRUE(b->op(byId("subscribeRoom", other)));
  std::this_thread::sleep_for(200ms);
  auto r = readAll(*b, kChats, "subscribeRoom");
  EXPECT_EQ(r.chats, kChats);
  EXPECT_TRUE(r.inOrder);
  EXPECT_TRUE(r.whole);
  EXPECT_GT(server_->stats().movedToRoom, moved);
  // On the new thread it goes on where it left off.
  c->op({{"op", "chat"}, {"message", "over here"}});
  auto got = b->readOp("chat");
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)["message"], "over here");
  EXPECT_EQ((*got)["seq"], r.lastSeq + 1);
}

TEST_F(RoomTransportTest, AServersCloseComesAfterTheFramesQueuedBeforeIt) {
  auto a = open();
  auto b = slowReader();
  burst(*a, *b);
  for (int i = 0; i < 150; ++i) b->op(byId("getLiveRoomInfo", id_));  // a flood: closed
  std::this_thread::sleep_for(200ms);
  auto r = readAll(*b, kChats + 1);  // to the close
  EXPECT_GT(r.chats, 0);
  EXPECT_TRUE(r.inOrder);
  EXPECT_TRUE(r.whole);
  EXPECT_NE(b->closeReason().find("flood"), std::string::npos) << b->closeReason();
}

}  // namespace transport_cases
}  // namespace zv::server::room::testing
