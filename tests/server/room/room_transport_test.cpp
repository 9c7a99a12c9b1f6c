// The room connection's one writer (server/room/room_transport.h) over real
// loopback sockets: frames queued for a reader whose socket is full go out
// whole, in order, with the WebSocket layer's pongs and close between
// frames, never inside one, and across a move to another thread.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <future>
#include <string>
#include <thread>

#include "room_fixture.h"
#include "server/room/room_transport.h"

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

// The transport alone, under a WebSocket stream, on a socket that takes 4 KiB
// at a time: every write of a long queue goes out in parts.
// A client's frame is acknowledged by what the server sends next (each
// numbered frame says what it has received); one that nothing answers gets
// an acknowledgement of its own after the delay, and an answered one none.
TEST_F(RoomTransportTest,
       AFrameNothingAnswersIsAcknowledgedAfterTheDelayAndAnAnsweredOneByItsAnswer) {
  auto quiet = open(), member = open();
  const std::string id = roomOf(*quiet, 2);
  quiet->op(byId("joinRoom", id));  // in the room, but not hearing its chat
  ASSERT_TRUE(quiet->readOp("joinRoom"));
  ASSERT_TRUE(quiet->op({{"op", "chat"}, {"message", "unheard"}}));
  auto ack = quiet->readAny();
  ASSERT_TRUE(ack);
  EXPECT_EQ((*ack)["op"], "ack");
  EXPECT_EQ((*ack)["received"], 3);  // createRoom, joinRoom, chat

  ASSERT_TRUE(joined(*member, id));
  ASSERT_TRUE(member->op({{"op", "chat"}, {"message", "heard"}}));
  auto echo = member->readOp("chat");  // the room's latest chat first, to a new subscriber
  while (echo && (*echo)["message"] != "heard") echo = member->readOp("chat");
  ASSERT_TRUE(echo);
  EXPECT_EQ((*echo)["received"], 3);   // joinRoom, subscribeRoom, chat
  std::this_thread::sleep_for(200ms);  // ten times the delay: an ack would be here
  member->op(byId("getLiveRoomInfo", id));
  auto next = member->readAny();
  ASSERT_TRUE(next);
  EXPECT_EQ((*next)["op"], "getLiveRoomInfo") << next->dump();
}

TEST(RoomTransportAlone, FramesWrittenInPartsArriveWholeAndInOrderWithPongsBetweenAndTheClose) {
  namespace asio = boost::asio;
  namespace ws = boost::beast::websocket;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  asio::io_context clientIo;
  ws::stream<asio::ip::tcp::socket> client(clientIo);
  client.next_layer().open(asio::ip::tcp::v4());
  client.next_layer().set_option(asio::socket_base::receive_buffer_size(4096));
  client.next_layer().connect(acceptor.local_endpoint());
  auto accepted = acceptor.accept();
  accepted.set_option(asio::socket_base::send_buffer_size(4096));
  ws::stream<RoomTransport> server(std::move(accepted));
  RoomTransport& t = server.next_layer();
  std::function<void()> pump = [&] {
    while (!t.idle() && !t.writing())
      if (!t.write([&](boost::beast::error_code ec) {
            if (!ec) pump();
          }))
        return;
  };
  t.onQueued([&] { pump(); });
  boost::beast::flat_buffer in;
  std::promise<boost::beast::error_code> ended;
  std::function<void()> readOn = [&] {
    server.async_read(in, [&](boost::beast::error_code ec, std::size_t) {
      in.consume(in.size());
      if (ec) return ended.set_value(ec);
      readOn();
    });
  };
  // 100 frames at first, and 10 more after the pong of each ping (queued
  // while the earlier ones are still going out).
  const std::string filler(3000, 'x');
  int queued = 0;
  auto more = [&](int frames) {
    for (int i = 0; i < frames; ++i, ++queued) {
      std::string prefix = "{\"n\":" + std::to_string(queued) + ",";
      t.queueText(prefix, std::make_shared<const std::string>("{\"x\":\"" + filler + "\"}"), 1);
    }
    pump();
  };
  server.control_callback([&](ws::frame_type kind, auto) {
    if (kind == ws::frame_type::ping) asio::post(io, [&] { more(10); });
  });
  server.async_accept([&](boost::beast::error_code ec) {
    ASSERT_FALSE(ec);
    more(100);
    EXPECT_TRUE(t.writing()) << "the socket took it all: nothing was written in parts";
    readOn();
  });
  std::thread loop([&] { io.run(); });

  client.handshake("127.0.0.1", "/");
  int pongs = 0, pings = 0;
  client.control_callback([&](ws::frame_type kind, auto) {
    if (kind == ws::frame_type::pong) ++pongs;
  });
  boost::beast::flat_buffer got;
  constexpr int kPings = 20;
  for (int n = 0; n < 100 + 10 * kPings; ++n) {
    if (n % 10 == 0 && pings < kPings) {
      client.ping({});
      ++pings;
    }
    boost::beast::error_code ec;
    client.read(got, ec);
    ASSERT_FALSE(ec) << "frame " << n << ": " << ec.message();
    auto j = Json::parse(boost::beast::buffers_to_string(got.data()), nullptr, false);
    got.consume(got.size());
    ASSERT_TRUE(j.is_object()) << "frame " << n << " is not whole";
    EXPECT_EQ(j["n"], n);
    EXPECT_EQ(j["x"], filler);
  }
  EXPECT_EQ(pongs, kPings);
  client.close(ws::close_code::normal);  // answered through the queue
  auto f = ended.get_future();
  ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(f.get(), ws::error::closed);
  loop.join();
}

}  // namespace transport_cases
}  // namespace zv::server::room::testing
