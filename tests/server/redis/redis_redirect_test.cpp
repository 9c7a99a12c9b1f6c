// Redirects between two room servers on one Redis, as the room protocol's
// version 3 speaks them: a join whose room is on the other node gets that
// node's address and a pass, and the pass seats its user alone there, once,
// within its life.
#include <thread>

#include "two_nodes.h"

namespace zv::server::redis {
namespace {

using namespace std::chrono_literals;
using room::testing::Json;
using room::testing::WsClient;

class RedirectTest : public testing::TwoNodes {
 protected:
  void adjust(RedisRoomsOptions& o) override { o.passLife = 400ms; }

  std::unique_ptr<WsClient> player(const Node& n, const std::string& user) {
    auto c = std::make_unique<WsClient>(n.port);
    auto r = c->connect(user, "t-" + user, 0, "00000000000000000000", 3);
    EXPECT_TRUE(r && (*r)["result"] == 0) << (r ? r->dump() : "no reply");
    return c;
  }
  static Json wish(int seats) {
    return {{"op", "joinOrCreate"},
            {"owner", "ludo"},
            {"maxUsers", seats},
            {"properties", {{"fee", "100"}}}};
  }
  static Json joinWith(const std::string& room, const std::string& pass) {
    return {{"op", "joinRoom"}, {"roomId", room}, {"pass", pass}};
  }
  // p's answer to op.
  Json ask(WsClient& p, const Json& j) {
    EXPECT_TRUE(p.op(j));
    auto r = p.readOp(j["op"]);
    EXPECT_TRUE(r) << dumpLog();
    return r ? *r : Json();
  }
  // ann's table on a (of seats), then bob's joinOrCreate on b: the redirect.
  Json tableOnAThenBobOnB(int seats) {
    ann_ = player(a_, "ann");
    // Tables are made once the cluster has settled.
    std::this_thread::sleep_for(400ms);
    auto made = ask(*ann_, wish(seats));
    EXPECT_EQ(made["result"], 0) << made.dump();
    table_ = made.value("roomId", "");
    bob_ = player(b_, "bob");
    return ask(*bob_, wish(seats));
  }

  std::unique_ptr<WsClient> ann_, bob_;
  std::string table_;
};

TEST_F(RedirectTest, AJoinOrCreateWhoseTableIsOnTheOtherNodeIsSentThereAndThePassSeatsItsUser) {
  auto sent = tableOnAThenBobOnB(2);
  ASSERT_EQ(sent["result"], room::Result::Redirect) << sent.dump();
  EXPECT_EQ(sent["roomId"], table_);
  EXPECT_EQ(sent["address"], a_.address());
  EXPECT_EQ(sent["created"], false);
  EXPECT_EQ(sent["passLife"], 400);
  const std::string pass = sent["pass"];
  EXPECT_GE(pass.size(), 32u);

  // Meanwhile the seat is kept: the same wish on a makes a second table.
  auto cat = player(a_, "cat");
  auto other = ask(*cat, wish(2));
  ASSERT_EQ(other["result"], 0) << other.dump();
  EXPECT_NE(other["roomId"], table_);

  auto there = player(a_, "bob");  // bob's session on b ends with it
  EXPECT_TRUE(bob_->closedByServer());
  auto joined = ask(*there, joinWith(table_, pass));
  EXPECT_EQ(joined["result"], 0) << joined.dump();
  EXPECT_EQ(joined["roomId"], table_);
  auto twice = ask(*there, joinWith(table_, pass));
  EXPECT_EQ(twice["result"], 4) << "a pass is taken once";

  // Matchmaking by included properties is sent on the same way: to cat's table.
  auto dan = player(b_, "dan");
  auto byProps = ask(*dan, {{"op", "joinRoomWithProperties"}, {"properties", {{"fee", "100"}}}});
  EXPECT_EQ(byProps["result"], room::Result::Redirect) << byProps.dump();
  EXPECT_EQ(byProps["roomId"], other["roomId"]);
  EXPECT_EQ(byProps["address"], a_.address());
}

TEST_F(RedirectTest, APassIsRefusedToAnotherUserForgedOrAfterItsLifeWhenItsSeatGoesBack) {
  auto sent = tableOnAThenBobOnB(3);
  ASSERT_EQ(sent["result"], room::Result::Redirect) << sent.dump();
  const std::string pass = sent["pass"];

  auto eve = player(a_, "eve");
  for (const auto& [why, tried] : std::vector<std::pair<std::string, std::string>>{
           {"another user's pass", pass}, {"a forged pass", std::string(32, 'f')}}) {
    auto r = ask(*eve, joinWith(table_, tried));
    EXPECT_EQ(r["result"], 4) << why;
    EXPECT_EQ(r.value("reason", ""), "the seat reservation is not valid") << why;
  }
  auto bob = player(a_, "bob");
  EXPECT_EQ(ask(*bob, joinWith("100000", pass))["result"], 4) << "the pass names another room";
  auto joined = ask(*bob, joinWith(table_, pass));
  EXPECT_EQ(joined["result"], 0) << "the refusals left the pass to its user: " << joined.dump();

  auto cat = player(b_, "cat");
  auto late = ask(*cat, wish(3));
  ASSERT_EQ(late["result"], room::Result::Redirect) << late.dump();
  std::this_thread::sleep_for(600ms);
  auto catOnA = player(a_, "cat");
  auto expired = ask(*catOnA, joinWith(table_, late["pass"]));
  EXPECT_EQ(expired["result"], 4) << expired.dump();
  EXPECT_EQ(expired.value("reason", ""), "the seat reservation is not valid");
  // The seat it kept went back with it: the last seat of ann's table.
  auto dan = player(a_, "dan");
  auto last = ask(*dan, wish(3));
  EXPECT_EQ(last["result"], 0) << last.dump();
  EXPECT_EQ(last.value("roomId", ""), table_);
}

TEST_F(RedirectTest, APrivateCodeIsJoinedThroughTheOtherNodeAndAnUnknownOneIsNoSuchRoom) {
  ann_ = player(a_, "ann");
  std::this_thread::sleep_for(400ms);
  auto made = ask(*ann_, {{"op", "createRoom"},
                          {"name", "private"},
                          {"owner", "ludo"},
                          {"maxUsers", 2},
                          {"properties", {{"private", "1"}}}});
  ASSERT_EQ(made["result"], 0) << made.dump();
  const std::string code = made["roomId"];
  ASSERT_EQ(ask(*ann_, {{"op", "joinRoom"}, {"roomId", code}})["result"], 0);
  // Let a's listing of the room reach Redis.
  std::this_thread::sleep_for(200ms);

  bob_ = player(b_, "bob");
  auto sent = ask(*bob_, {{"op", "joinRoom"}, {"roomId", code}});
  ASSERT_EQ(sent["result"], room::Result::Redirect) << sent.dump() << dumpLog();
  EXPECT_EQ(sent["address"], a_.address());
  EXPECT_FALSE(sent.contains("created"));
  auto there = player(a_, "bob");
  auto joined = ask(*there, joinWith(code, sent["pass"]));
  EXPECT_EQ(joined["result"], 0) << joined.dump();

  auto cat = player(b_, "cat");
  auto unknown = ask(*cat, {{"op", "joinRoom"}, {"roomId", "100001"}});
  EXPECT_EQ(unknown["result"], 4);
  EXPECT_EQ(unknown.value("reason", ""), "no such room");
  // The room is full now (ann and bob), once a has told Redis: no pass
  // for a third.
  std::this_thread::sleep_for(200ms);
  auto full = ask(*cat, {{"op", "joinRoom"}, {"roomId", code}});
  EXPECT_EQ(full["result"], 4) << full.dump();
}

}  // namespace
}  // namespace zv::server::redis
