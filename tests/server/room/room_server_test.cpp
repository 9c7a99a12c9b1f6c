// The room server over real loopback sockets: who may open a session, rooms
// and matchmaking, the authenticated sender, recovery of a cut connection,
// and the bad input a hostile client can send.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <thread>

#include "room_fixture.h"

namespace zv::server::room::testing {
namespace {

Json joinProps(const Json& props) {
  Json j;
  j["op"] = "joinRoomWithProperties";
  j["properties"] = props;
  return j;
}
Json create(int maxUsers, const Json& props, const std::string& name = "New Room") {
  Json j;
  j["op"] = "createRoom";
  j["name"] = name;
  j["owner"] = "ludo";
  j["maxUsers"] = maxUsers;
  j["properties"] = props;
  return j;
}
Json chat(const std::string& message) {
  Json j;
  j["op"] = "chat";
  j["message"] = message;
  return j;
}

// Creates a room and returns its id ("" on failure).
std::string createRoom(WsClient& c, int maxUsers, const Json& props = Json::object()) {
  // readOp skips other frames until the reply. The id is read only from a reply with result 0, as
  // a refusal need not carry one.
  c.op(create(maxUsers, props));
  auto r = c.readOp("createRoom");
  return r && (*r)["result"] == 0 ? (*r)["roomId"].get<std::string>() : "";
}
// Joins and subscribes room id.
bool enter(WsClient& c, const std::string& id) {
  // Joining takes a seat and subscribing brings the room's chat. The second request goes out even
  // if the first was refused, and both replies are read so that neither is left for a later read.
  // Frames before a reply are dropped, so chats handed to a late subscriber must follow the
  // subscribe reply to be seen.
  c.op(byId("joinRoom", id));
  auto j = c.readOp("joinRoom");
  c.op(byId("subscribeRoom", id));
  auto s = c.readOp("subscribeRoom");
  return j && (*j)["result"] == 0 && s && (*s)["result"] == 0;
}

TEST_F(RoomServerTest, OnlyTheTokensOwnUserWithTheRightKeyAndVersionOpensASession) {
  Player a = player(), b = player();
  auto mobile = store_->accountById(std::stoll(a.user))->username;
  struct Case {
    const char* what;
    std::string user, token, key;
    int version, result;
  } cases[] = {
      {"the account id with its token", a.user, a.token, "00000000000000000000", 2, 0},
      {"the account's user name with its token", mobile, a.token, "00000000000000000000", 2, 0},
      {"the older protocol version", a.user, a.token, "00000000000000000000", 1, 0},
      {"another player's id", b.user, a.token, "00000000000000000000", 2, 1},
      {"a token that is no session", a.user, "deadbeef", "00000000000000000000", 2, 1},
      {"no authentication data", a.user, "", "00000000000000000000", 2, 1},
      {"a wrong application key", a.user, a.token, "11111111111111111111", 2, 1},
      {"a protocol version not spoken yet", a.user, a.token, "00000000000000000000", 4, 4},
      {"a protocol version never spoken", a.user, a.token, "00000000000000000000", 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WsClient ws(port_);
    Json j;
    j["op"] = "connect";
    j["version"] = c.version;
    j["appKey"] = c.key;
    j["user"] = c.user;
    j["auth"] = c.token;
    j["recovery"] = 0;
    ws.send(j);
    auto r = ws.read();
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["result"], c.result);
    if (c.result == 0) {
      EXPECT_FALSE((*r)["session"].get<std::string>().empty());
    } else {
      EXPECT_TRUE(ws.closedByServer());
      EXPECT_TRUE(logged({"refused connect", (*r)["reason"].get<std::string>()}));
    }
  }
  // Nothing but connect or recover opens a session.
  WsClient ws(port_);
  ws.op(joinProps(Json::object()));
  auto r = ws.read();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["result"], 4);
  EXPECT_TRUE(ws.closedByServer());
}

TEST_F(RoomServerTest, RoomsAreFoundByEveryGivenPropertyAndNeverOverfilled) {
  auto owner = open(), second = open(), third = open();
  Json props = {{"GAME_TYPE", "1"}, {"ENTRY_FEE", "100"}, {"DOMAIN", "http://x/app"}};
  std::string first = createRoom(*owner, 2, props);
  std::string other = createRoom(*owner, 2, {{"GAME_TYPE", "1"}, {"ENTRY_FEE", "500"}});
  ASSERT_FALSE(first.empty());
  EXPECT_NE(other, first) << "ids are fresh";
  ASSERT_TRUE(enter(*owner, first));

  // A property that differs, or one the room lacks, does not match.
  second->op(joinProps({{"GAME_TYPE", "1"}, {"ENTRY_FEE", "200"}}));
  EXPECT_EQ((*second->readOp("joinRoomWithProperties"))["result"], 4);
  second->op(joinProps({{"GAME_TYPE", "1"}, {"ROOM_TYPE", "1"}}));
  EXPECT_EQ((*second->readOp("joinRoomWithProperties"))["result"], 4);
  // A subset of its properties does, and the owner hears of the newcomer.
  second->op(joinProps({{"ENTRY_FEE", "100"}}));
  auto joined = second->readOp("joinRoomWithProperties");
  EXPECT_EQ((*joined)["result"], 0);
  EXPECT_EQ((*joined)["roomId"], first);
  EXPECT_TRUE(owner->readOp("userJoined"));

  // Full: neither matchmaking nor the id lets a third in; unknown ids fail.
  third->op(joinProps({{"ENTRY_FEE", "100"}}));
  EXPECT_EQ((*third->readOp("joinRoomWithProperties"))["result"], 4);
  third->op(byId("joinRoom", first));
  EXPECT_EQ((*third->readOp("joinRoom"))["result"], 4);
  third->op(byId("joinRoom", "999999"));
  EXPECT_EQ((*third->readOp("joinRoom"))["result"], 4);
  // Chat of a room is for its members only.
  third->op(byId("subscribeRoom", first));
  EXPECT_EQ((*third->readOp("subscribeRoom"))["result"], 4);

  third->op(byId("getLiveRoomInfo", first));
  auto info = third->readOp("getLiveRoomInfo");
  ASSERT_EQ((*info)["result"], 0);
  EXPECT_EQ((*info)["room"]["maxUsers"], 2);
  EXPECT_EQ(nlohmann::json::parse((*info)["room"]["properties"].dump()),
            nlohmann::json::parse(props.dump()));
  EXPECT_EQ((*info)["room"]["users"].size(), 2u);
}

TEST_F(RoomServerTest, TwoHundredClientsJoiningAtOnceFillEveryRoomToItsSize) {
  RoomServerOptions o = small();
  o.unjoinedRoomsPerUser = 100;  // one maker sets out every table
  start(o);
  auto maker = open();
  Json props = {{"GAME_TYPE", "2"}, {"USER_LIMIT", "4"}};
  std::vector<std::string> ids;
  for (int i = 0; i < 52; ++i) ids.push_back(createRoom(*maker, 4, props));  // 208 seats
  constexpr int kClients = 200;
  std::vector<std::unique_ptr<WsClient>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(open());
  std::latch go(kClients);
  std::atomic<int> seated{0};
  std::vector<std::thread> threads;
  for (auto& c : clients)
    threads.emplace_back([&, c = c.get()] {
      go.arrive_and_wait();
      c->op(joinProps(props));
      auto r = c->readOp("joinRoomWithProperties");
      if (r && (*r)["result"] == 0) ++seated;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(seated, kClients);
  // Oldest first: the first fifty rooms are full, the rest still empty.
  auto looker = open();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    looker->op(byId("getLiveRoomInfo", ids[i]));
    auto info = looker->readOp("getLiveRoomInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["room"]["users"].size(), i < 50 ? 4u : 0u) << "room " << i;
  }
}

TEST_F(RoomServerTest, ChatComesFromTheAuthenticatedSenderWhateverItClaims) {
  Player pa, pb;
  auto a = open(0, &pa), b = open(0, &pb);
  std::string id = createRoom(*a, 4);
  ASSERT_TRUE(enter(*a, id));
  ASSERT_TRUE(enter(*b, id));
  // The false name is put in three places: inside the message text, and as the frame's own sender
  // and user fields.
  Json claim = chat(R"({"TAG":"MESSAGE","PLAYER":")" + pb.user + R"(","VALUE":"hi"})");
  claim["sender"] = pb.user;
  claim["user"] = pb.user;
  a->op(claim);
  // The sender gets its own chat back too, under the same checks.
  for (auto* c : {a.get(), b.get()}) {
    auto got = c->readOp("chat");
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["sender"], pa.user);
    EXPECT_EQ((*got)["message"], claim["message"]) << "the text is relayed unchanged";
  }
  // Outside a room a chat is refused.
  auto c = open();
  c->op(chat("alone"));
  // The refusal comes back under the op of the request, so waiting for "chat" finds it.
  EXPECT_EQ((*c->readOp("chat"))["result"], 4);
}

// A frame is read into a small buffer first and widened only for a longer
// one: frames on either side of that size, long after short and short after
// long, each arrive whole and in order.
TEST_F(RoomServerTest, ChatsShortAndLongArriveWholeAndInOrder) {
  auto a = open(), b = open();
  std::string id = createRoom(*a, 4);
  ASSERT_TRUE(enter(*a, id));
  ASSERT_TRUE(enter(*b, id));
  const std::vector<std::size_t> sizes{1,    400, 470, 480, 520,
                                       3000, 5,   600, 2};  // within the chat limits
  for (std::size_t k = 0; k < sizes.size(); ++k)
    a->op(chat(std::to_string(k) + ":" + std::string(sizes[k], 'a' + static_cast<char>(k))));
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    auto got = b->readOp("chat");
    ASSERT_TRUE(got) << "chat " << k;
    EXPECT_EQ((*got)["message"],
              std::to_string(k) + ":" + std::string(sizes[k], 'a' + static_cast<char>(k)));
  }
}

// Members come in on every I/O thread and move to their room's: nothing
// is lost or reordered on the way, and the ones elsewhere did move.
TEST_F(RoomServerTest, MembersFromEveryThreadMoveToTheirRoomAndHearEveryChatInOrder) {
  auto o = small();
  o.limits.ioThreads = 4;
  o.chat.burst = 100;  // each member sends its chats at once
  start(o);
  constexpr int kMembers = 8, kChats = 30;
  std::vector<std::unique_ptr<WsClient>> m;
  std::vector<Player> who(kMembers);
  for (int i = 0; i < kMembers; ++i) m.push_back(open(0, &who[i]));
  std::string id = createRoom(*m[0], kMembers);
  for (auto& c : m) ASSERT_TRUE(enter(*c, id));
  // Connections are dealt out in turn: all but the creator's thread's move.
  EXPECT_GE(server_->stats().movedToRoom, 6u);
  std::vector<std::thread> senders;
  for (int i = 0; i < kMembers; ++i)
    senders.emplace_back([&, i] {
      for (int k = 0; k < kChats; ++k) m[i]->op(chat(std::to_string(k)));
    });
  for (auto& t : senders) t.join();
  for (int i = 0; i < kMembers; ++i) {
    std::map<std::string, int> next;  // sender -> the chat expected next
    for (int n = 0; n < kMembers * kChats; ++n) {
      auto got = m[i]->readOp("chat");
      ASSERT_TRUE(got) << "member " << i << " after " << n << " chats";
      const std::string sender = (*got)["sender"];
      EXPECT_EQ((*got)["message"], std::to_string(next[sender]++)) << sender << " to " << i;
    }
    for (const auto& p : who) EXPECT_EQ(next[p.user], kChats);
  }
}

// Rooms are dealt out to the threads whoever makes them: two rooms made
// from one thread run on two, and the second's maker moves to it.
TEST_F(RoomServerTest, RoomsMadeFromOneThreadAreSpreadOverTheThreads) {
  auto a = open(), other = open(), b = open();  // a and b on one of the two threads
  (void)other;
  std::string first = createRoom(*a, 2), second = createRoom(*b, 2);
  ASSERT_TRUE(enter(*a, first));
  ASSERT_TRUE(enter(*b, second));
  EXPECT_EQ(server_->stats().movedToRoom, 1u);
}

// The server pings a quiet connection: one that answers stays, one that
// does not is dropped within the idle time and its session ends.
TEST_F(RoomServerTest, AQuietPeerThatAnswersPingsStaysAndOneThatDoesNotIsDropped) {
  auto o = small();
  o.keepAlive = 1000ms;
  start(o);
  Player pa = player(), pb = player();
  WsClient a(port_, 2500ms), b(port_);
  ASSERT_TRUE(b.connect(pb.user, pb.token, 0, "00000000000000000000", 2));
  ASSERT_TRUE(a.connect(pa.user, pa.token, 0, "00000000000000000000", 2));
  // a reads (and so answers pings) for 2.5 s; b reads nothing meanwhile.
  EXPECT_FALSE(a.closedByServer()) << dumpLog();
  EXPECT_TRUE(b.closedByServer());
  EXPECT_NE(dumpLog().find("of " + pb.user + " ended: connection lost: no answer to pings"),
            std::string::npos)
      << dumpLog();
  EXPECT_EQ(dumpLog().find("of " + pa.user + " ended: connection lost: no answer"),
            std::string::npos)
      << dumpLog();
}

// A token check runs on the store-read pool: while one hangs on a slow
// store, the one I/O thread still carries the frames of an open session.
TEST_F(RoomServerTest, ASlowTokenCheckHoldsUpNoOtherSessionsFrames) {
  std::promise<void> entered, release;
  auto released = release.get_future().share();
  auto check = tokenAuthenticator(*store_);
  Authenticator auth = [&, check](const std::string& user, const std::string& token) {
    if (user != "slow") return check(user, token);
    entered.set_value();
    released.wait();
    return static_cast<int>(Result::AuthError);
  };
  auto o = small();
  o.limits.ioThreads = 1;
  server_.reset();
  server_ = std::make_unique<RoomServer>(store_.get(), relayEverywhere(), o, auth);
  port_ = server_->start("127.0.0.1", 0);
  std::once_flag once;
  auto let = [&] { std::call_once(once, [&] { release.set_value(); }); };
  struct Guard {
    std::function<void()> f;
    ~Guard() { f(); }
  } guard{let};  // a failed check below never leaves the pool's thread hanging

  auto a = open();
  WsClient slow(port_);
  auto refused = std::async(std::launch::async, [&] { return slow.connect("slow", "x"); });
  entered.get_future().wait();
  EXPECT_FALSE(createRoom(*a, 4).empty()) << "the open session was answered meanwhile";
  let();
  auto r = refused.get();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["result"], 1) << "the slow check's own answer";
}

// The relay hands a member who subscribes late each other member's latest
// chat, oldest first, once: not its own, not a departed member's, and
// nothing twice when it was already subscribed as the chat went out.
TEST_F(RoomServerTest, ALateSubscriberHearsEachOthersLatestChatOnceOldestFirst) {
  Player pa, pb, pc, pd;
  auto a = open(0, &pa), b = open(0, &pb), c = open(0, &pc), d = open(0, &pd);
  // Gives the next chat as "sender:message", or "nothing" when none comes, so one comparison
  // checks both parts.
  auto said = [](WsClient& w) {
    auto got = w.readOp("chat");
    return got ? (*got)["sender"].get<std::string>() + ":" + (*got)["message"].get<std::string>()
               : std::string("nothing");
  };
  std::string id = createRoom(*a, 4);
  ASSERT_TRUE(enter(*a, id));
  a->op(chat("a1"));
  a->op(chat("a2"));
  EXPECT_EQ(said(*a), pa.user + ":a1");
  EXPECT_EQ(said(*a), pa.user + ":a2");
  ASSERT_TRUE(enter(*b, id));
  // Only a2 is handed on; it took the place of a1 as a's latest.
  EXPECT_EQ(said(*b), pa.user + ":a2");
  b->op(chat("b1"));
  // The next chat b reads is its own, so a2 was handed over once and not repeated.
  EXPECT_EQ(said(*b), pb.user + ":b1");
  EXPECT_EQ(said(*a), pb.user + ":b1");
  ASSERT_TRUE(enter(*c, id));
  EXPECT_EQ(said(*c), pa.user + ":a2");
  EXPECT_EQ(said(*c), pb.user + ":b1");
  b->op(Json{{"op", "disconnect"}});
  // Waits until the server has taken b out of the room. Without this, d could subscribe while b
  // still counts as a member.
  ASSERT_TRUE(c->readOp("userLeft"));
  ASSERT_TRUE(enter(*d, id));
  a->op(chat("a3"));
  EXPECT_EQ(said(*d), pa.user + ":a2") << "b left: its chat is not handed on";
  // Coming directly after a2, this shows that b1 was not handed over in between.
  EXPECT_EQ(said(*d), pa.user + ":a3");
  EXPECT_EQ(said(*c), pa.user + ":a3") << "nothing twice for a member already in";
}

TEST_F(RoomServerTest, ACutConnectionRecoversWithEverythingSentMeanwhile) {
  Player pa;
  // The 30 is how long, in seconds, a's session may wait to be recovered; b asks for none.
  auto a = open(30, &pa), b = open();
  std::string id = createRoom(*a, 2);
  ASSERT_TRUE(enter(*a, id));
  ASSERT_TRUE(enter(*b, id));
  auto session = (*a).readOp("userJoined");  // b came in after a subscribed
  ASSERT_TRUE(session);
  // The number of the last frame a has read. Recovery names it so that the server sends only what
  // came after.
  std::int64_t seen = (*session)["seq"];

  a->cut();
  // The chats below must be sent after the server has noticed the cut, so that they are queued for
  // a and not written to a dead connection.
  auto paused = b->readOp("userPaused");
  ASSERT_TRUE(paused);
  EXPECT_EQ((*paused)["user"], pa.user);
  for (int i = 0; i < 5; ++i) b->op(chat("m" + std::to_string(i)));
  // When b has its own five back, the server has relayed them, so the copies for a are waiting.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(b->readOp("chat"));  // relayed: a's are queued

  WsClient again(port_);
  Json r;
  r["op"] = "recover";
  r["version"] = 1;
  r["appKey"] = "00000000000000000000";
  r["user"] = pa.user;
  r["auth"] = pa.token;
  // The session id from the first connect is what ties this new connection to the old session; the
  // user and token are checked again beside it.
  r["session"] = sessionOf(pa.user);
  r["received"] = seen;
  again.send(r);
  auto back = again.read();
  ASSERT_TRUE(back);
  // A recovered session is answered with 8, not the 0 of a fresh one.
  EXPECT_EQ((*back)["result"], 8);
  for (int i = 0; i < 5; ++i) {
    auto m = again.readOp("chat");
    ASSERT_TRUE(m) << i;
    EXPECT_EQ((*m)["message"], "m" + std::to_string(i)) << "in order, none lost";
    // The numbering goes on without a gap: m0 has seen + 1 and m4 has seen + 5.
    EXPECT_EQ((*m)["seq"], seen + 1 + i);
  }
  EXPECT_TRUE(b->readOp("userResumed"));
}

TEST_F(RoomServerTest, ASessionNotRecoveredInTimeLeavesItsRoomAndCannotComeBack) {
  Player pa;
  auto a = open(1, &pa), b = open();
  std::string id = createRoom(*a, 2);
  ASSERT_TRUE(enter(*a, id));
  ASSERT_TRUE(enter(*b, id));
  std::string session = sessionOf(pa.user);
  a->cut();
  EXPECT_TRUE(b->readOp("userPaused"));
  // The read waits up to five seconds, well beyond the one second a asked for.
  auto left = b->readOp("userLeft");
  ASSERT_TRUE(left) << "after the one-second allowance";
  EXPECT_EQ((*left)["user"], pa.user);

  WsClient again(port_);
  Json r;
  r["op"] = "recover";
  r["version"] = 1;
  r["appKey"] = "00000000000000000000";
  r["user"] = pa.user;
  r["auth"] = pa.token;
  r["session"] = session;
  r["received"] = 0;
  again.send(r);
  auto back = again.read();
  ASSERT_TRUE(back);
  // The user and token are still good; it is the session that has ended, which has its own result,
  // and the connection is closed instead of starting a new session.
  EXPECT_EQ((*back)["result"], 5);
  EXPECT_TRUE(again.closedByServer());
}

TEST_F(RoomServerTest, SocketsThatNeverOpenASessionAreClosedInTimeInOneLogLine) {
  RoomServerOptions o = small();
  o.openingTimeout = 300ms;
  start(o);
  std::vector<std::unique_ptr<WsClient>> silent;
  for (int i = 0; i < 20; ++i) silent.push_back(std::make_unique<WsClient>(port_, 3000ms));
  for (auto& s : silent) EXPECT_TRUE(s->closedByServer()) << "the opening time is over";
  EXPECT_TRUE(logged({"1 connection closed before a session", "opening time"})) << dumpLog();
  EXPECT_EQ(linesWith("before a session"), 1u) << "the others wait for the next line\n"
                                               << dumpLog();
  // A player is still let in, and a session's close keeps its own line.
  auto bad = open();
  bad->sendBinary("\x01");
  EXPECT_TRUE(bad->closedByServer());
  EXPECT_TRUE(logged({"closed", "binary frame"})) << dumpLog();
}

TEST_F(RoomServerTest, BadInputIsRefusedOrDisconnectedWithItsReasonWhileOthersCarryOn) {
  // Two bystanders chatting in a room of their own throughout.
  auto x = open(), y = open();
  std::string id = createRoom(*x, 2);
  ASSERT_TRUE(enter(*x, id));
  ASSERT_TRUE(enter(*y, id));

  struct Case {
    const char* what;
    std::function<void(WsClient&)> send;
    const char* reason;               // logged (and the close reason); "" = refused, kept open
    const char* closeSays = nullptr;  // the close reason, when it is not the logged one
  } cases[] = {
      {"bad JSON", [](WsClient& c) { c.sendText("{\"op\":\"chat\","); }, "not a JSON object"},
      {"not an object", [](WsClient& c) { c.sendText("[1,2,3]"); }, "not a JSON object"},
      {"a binary frame", [](WsClient& c) { c.sendBinary("\x01\x02"); }, "binary frame"},
      {"an oversized frame",
       [](WsClient& c) {
         c.sendText("{\"op\":\"chat\",\"message\":\"" + std::string(5000, 'a') + "\"}");
       },
       "larger than the limit"},
      {"no sequence number", [](WsClient& c) { c.send(chat("x")); }, "no sequence number"},
      {"frames out of order",
       [](WsClient& c) {
         Json j = chat("x");
         j["seq"] = 7;
         c.send(j);
       },
       "out of order"},
      {"an unmasked frame", [](WsClient& c) { c.sendRaw("\x81\x05hello"); }, "protocol error"},
      {"text that is not UTF-8", [](WsClient& c) { c.sendText("{\"op\":\"\xff\xfe\"}"); },
       "protocol error", "not valid UTF-8"},
      {"a flood",
       [](WsClient& c) {
         for (int i = 0; i < 150; ++i) c.op(byId("getLiveRoomInfo", "1"));
       },
       "flood"},
      {"an unknown operation",
       [](WsClient& c) {
         c.op({{"op", "teleport"}});
       },
       ""},
      {"a bad room id", [](WsClient& c) { c.op(byId("joinRoom", "01x")); }, ""},
      {"a property that is not text",
       [](WsClient& c) {
         c.op(joinProps({{"ENTRY_FEE", 100}}));
       },
       ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bad = open();
    c.send(*bad);
    if (*c.reason) {
      EXPECT_TRUE(bad->closedByServer());
      EXPECT_NE(bad->closeReason().find(c.closeSays ? c.closeSays : c.reason), std::string::npos)
          << bad->closeReason();
      EXPECT_TRUE(logged({"closed", c.reason})) << dumpLog();
    } else {
      auto r = bad->read();
      ASSERT_TRUE(r);
      EXPECT_EQ((*r)["result"], 4);
      EXPECT_TRUE(logged({"refused", (*r)["reason"].get<std::string>()}));
      bad->op(byId("getLiveRoomInfo", id));
      auto still = bad->readOp("getLiveRoomInfo");
      ASSERT_TRUE(still) << "a refusal keeps the connection";
      EXPECT_EQ((*still)["result"], 0);
    }
    x->op(chat("still here " + std::to_string(n)));
    auto got = y->readOp("chat");
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["message"], "still here " + std::to_string(n++));
  }
}

TEST_F(RoomServerTest, ASecondConnectOfTheSameUserEndsTheFirstSession) {
  Player p;
  // With a recovery time of 30 s the first session could be kept waiting, yet a new connect must
  // end it at once.
  auto first = open(30, &p);
  std::string id = createRoom(*first, 2);
  ASSERT_TRUE(enter(*first, id));
  WsClient second(port_);
  auto r = second.connect(p.user, p.token);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["result"], 0);
  EXPECT_TRUE(first->closedByServer());
  second.op(byId("getLiveRoomInfo", id));
  auto info = second.readOp("getLiveRoomInfo");
  // Three outcomes are accepted: no reply, a room already removed, or one still there without
  // users. What must not be found is the old session in its seat.
  EXPECT_TRUE(!info || (*info)["result"] == 4 || (*info)["room"]["users"].empty())
      << "the old session left its room";
}

TEST_F(RoomServerTest, EmptyRoomsAreRemovedAndTheOperatorsListFollows) {
  RoomServerOptions o = small();
  o.emptyRoomGrace = 300ms;
  o.roomsFile = dir_.path() / "rooms-test.json";
  o.roomsFileEvery = 200ms;
  start(o);
  auto a = open();
  std::string kept = createRoom(*a, 2, {{"K", "1"}});
  std::string unused = createRoom(*a, 2);
  ASSERT_TRUE(enter(*a, kept));
  std::this_thread::sleep_for(800ms);  // past the grace and the file's coalescing
  EXPECT_EQ(server_->rooms(), 1u) << "the room nobody joined is gone";
  auto list = Json::parse(std::ifstream(o.roomsFile), nullptr, false);
  ASSERT_TRUE(list.is_object());
  ASSERT_EQ(list["rooms"].size(), 1u);
  EXPECT_EQ(list["rooms"][0]["id"], kept);
  EXPECT_EQ(
      std::filesystem::status(o.roomsFile).permissions() & std::filesystem::perms::others_read,
      std::filesystem::perms::none);
  a->op({{"op", "disconnect"}});
  EXPECT_TRUE(a->closedByServer());
  for (int i = 0; i < 100 && server_->rooms() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server_->rooms(), 0u) << "the last member left";
}

TEST_F(RoomServerTest, StoppingClosesEveryConnectionAndTheCapRefusesNewOnes) {
  RoomServerOptions o = small();
  o.limits.maxConnections = 2;
  start(o);
  // These two fill the cap of 2, so the third connection is one too many.
  auto a = open(), b = open();
  WsClient third(port_);
  // The refusal may show as a failed handshake or as a connection closed soon after; both are
  // accepted.
  EXPECT_TRUE(!third.ok() || third.closedByServer()) << "over the cap";
  EXPECT_TRUE(logged({"too many connections"}));
  server_->stop();
  EXPECT_TRUE(a->closedByServer());
  // The clients are told why through the close frame, not just cut off.
  EXPECT_EQ(a->closeReason(), "the server is stopping");
  EXPECT_TRUE(b->closedByServer());
  EXPECT_EQ(server_->openConnections(), 0u);
}

}  // namespace
}  // namespace zv::server::room::testing
