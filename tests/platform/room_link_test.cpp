// The room link: session, state, recovery with its queued replay, and work
// owned by the component the link belongs to.
#include <gtest/gtest.h>

#include "platform/headless/fakes.h"
#include "platform/room_link.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

// Drives a room link by hand against the fake room service: a component owns the link, listens to
// it and writes each callback as one line of text. The fixture opens the link before each test; a
// test then injects service results, lets a frame run, and compares the lines heard with the calls
// the service recorded. Both records are emptied when taken, so each check covers what happened
// since the last take.
class Linked : public Component, public RoomLinkListener {
  ZV_COMPONENT(Linked)
 public:
  // The component is both owner and listener. The numbers are the recovery allowance in seconds
  // (30), the retry pause in seconds (5) and the most messages queued while recovering (3); the
  // times and counts in the tests follow from them.
  RoomLink link{*this, *this, RoomLinkOptions{30, 5, 3}};
  std::vector<std::string> heard;
  void onLinkState(LinkState s) override { heard.push_back(std::string(linkStateName(s))); }
  void onConnectDone(int result) override { heard.push_back("connect " + std::to_string(result)); }
  void onChatReceived(const std::string&, const std::string& m) override {
    heard.push_back("chat " + m);
  }
  // The suffix appears only when the flag is set, so an expected line without it also checks that
  // the room was not reported as created.
  void onJoinOrCreateDone(int result, const std::string& roomId, bool created) override {
    heard.push_back("joinOrCreate " + std::to_string(result) + " " + roomId +
                    (created ? " created" : ""));
  }
  void onJoinRoomDone(int result, const std::string& roomId) override {
    heard.push_back("joinRoom " + std::to_string(result) + " " + roomId);
  }
};

class RoomLinkState : public EngineFixture {
 protected:
  // The component type is registered before the scene that names it is opened. Every test starts
  // with the link connecting, "connecting" already heard and the opening calls still recorded, so
  // tests that check later calls take these first.
  void SetUp() override {
    registry.component<Linked>();
    EngineFixture::SetUp();
    layout("W", R"({"nodes":[{"name":"A","components":[{"type":"Linked"}]}]})");
    ASSERT_FALSE(engine().openScene("W"));
    linked().link.open({"key", "127.0.0.1", 12349}, "u7", "");
  }
  // Looked up afresh on each call, so after a scene is reopened this is the new component, not the
  // destroyed one.
  Linked& linked() { return *node("A").getComponent<Linked>(); }
  FakeRoomService& room() { return *host->fakeRoom(); }
  // A result is injected first and a frame run after it, so expectations can follow directly.
  void answer(int code) {
    ASSERT_FALSE(room().result("connect", code, ""));
    host->frames(1);
  }
  std::vector<std::string> heard() { return std::exchange(linked().heard, {}); }
  void deliver(const std::string& op, int code, const std::string& arg) {
    ASSERT_FALSE(room().result(op, code, arg));
    host->frames(1);
  }
};

TEST_F(RoomLinkState, OpeningSetsTheAllowanceThenConnectsAndTheStateFollowsEachResult) {
  EXPECT_EQ(room().takeCalls(),
            (std::vector<std::string>{"initialize key 127.0.0.1 12349", "setRecoveryAllowance 30",
                                      "connect u7"}));
  answer(RoomResult::Success);
  EXPECT_TRUE(linked().link.connected());
  EXPECT_EQ(heard(), (std::vector<std::string>{"connecting", "connected", "connect 0"}))
      << "the state changes before the screen hears the result";
  answer(RoomResult::ConnectionError);
  EXPECT_EQ(heard(), (std::vector<std::string>{"failed", "connect 5"}));
  linked().link.close();
  EXPECT_EQ(room().takeCalls(), std::vector<std::string>{"disconnect"});
  answer(RoomResult::Success);
  EXPECT_EQ(heard(), std::vector<std::string>{"closed"}) << "answers after closing are not heard";
  linked().link.close();
  EXPECT_TRUE(room().takeCalls().empty()) << "closing twice disconnects once";
}

TEST_F(RoomLinkState, MessagesSentWhileRecoveringGoOutInOrderOnceRecovered) {
  answer(RoomResult::Success);
  room().takeCalls();
  linked().link.send("one");
  answer(RoomResult::LostRecoverable);
  EXPECT_EQ(room().takeCalls(), (std::vector<std::string>{"sendChat", "recoverConnection"}));
  // Three places for four non-empty texts: "two", "three" and "four" are kept and "five" is
  // dropped.
  for (const char* m : {"two", "", "three", "four", "five"}) linked().link.send(m);
  EXPECT_EQ(linked().link.queued(), 3u) << "empty texts are dropped, and the queue is bounded";
  host->advance(5.5);
  EXPECT_EQ(room().takeCalls(), std::vector<std::string>{"recoverConnection"})
      << "asked again after the retry pause";
  answer(RoomResult::Recovered);
  EXPECT_EQ(room().takeSent(), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(linked().link.queued(), 0u);
  // With the 5.5 seconds before, this is 35.5 since the loss, past the allowance of 30. A timer
  // left running would fail the link or add another recoverConnection to the calls.
  host->advance(30);
  EXPECT_TRUE(linked().link.connected()) << "the allowance ended with the recovery";
  EXPECT_EQ(room().takeCalls(), (std::vector<std::string>{"sendChat", "sendChat", "sendChat"}));
}

TEST_F(RoomLinkState, ARecoveryThatFailsOrOutlastsTheAllowanceDropsTheQueue) {
  answer(RoomResult::Success);
  answer(RoomResult::LostRecoverable);
  linked().link.send("lost");
  answer(RoomResult::ConnectionError);
  EXPECT_EQ(linked().link.state(), LinkState::Failed);
  EXPECT_EQ(linked().link.queued(), 0u);

  answer(RoomResult::Success);
  answer(RoomResult::LostRecoverable);
  linked().link.send("late");
  heard();
  host->advance(31);
  EXPECT_EQ(heard(), std::vector<std::string>{"failed"});
  answer(RoomResult::Recovered);
  // The sent texts were not taken earlier in this test, so this covers "lost" as well as "late".
  EXPECT_TRUE(room().takeSent().empty()) << "nothing queued survives the allowance";
}

TEST_F(RoomLinkState, ARedirectIsFollowedWithTheSameUserAndTheScreenHearsOneJoin) {
  answer(RoomResult::Success);
  heard();
  room().takeCalls();
  deliver("redirect", 0, "joinOrCreate 58 10.0.0.2:12350 p4ss");
  EXPECT_EQ(room().takeCalls(),
            (std::vector<std::string>{"initialize key 10.0.0.2 12350", "setRecoveryAllowance 30",
                                      "connect u7"}));
  answer(RoomResult::Success);
  EXPECT_EQ(room().takeCalls(), std::vector<std::string>{"joinRoom 58 pass p4ss"});
  deliver("join", 0, "58");
  EXPECT_EQ(heard(), std::vector<std::string>{"joinOrCreate 0 58"})
      << "no second connect, no state change: one answer to the screen's joinOrCreate";
  EXPECT_TRUE(linked().link.connected());

  // Recovery after a loss goes to the room's node: the service was moved there.
  answer(RoomResult::LostRecoverable);
  EXPECT_EQ(room().takeCalls(), std::vector<std::string>{"recoverConnection"});
  EXPECT_EQ(linked().link.state(), LinkState::Recovering);
}

TEST_F(RoomLinkState, RedirectsInARowAreFollowedTwiceAndAnUnreachableNodeFailsTheJoin) {
  answer(RoomResult::Success);
  heard();
  // Each hop connects but its join is never answered, so the redirects count as being in a row.
  for (int hop = 0; hop < 2; ++hop) {
    deliver("redirect", 0, "joinOrCreate 58 10.0.0.2:12350 p4ss created");
    answer(RoomResult::Success);
  }
  room().takeCalls();
  // This redirect names joinRoom, yet the answer below is for joinOrCreate, the operation the
  // first redirect carried.
  deliver("redirect", 0, "joinRoom 58 10.0.0.3:12350 again");
  EXPECT_TRUE(room().takeCalls().empty()) << "the third in a row is not followed";
  EXPECT_EQ(heard(), std::vector<std::string>{"joinOrCreate 4 58"})
      << "the screen's own operation is answered, once";

  // Followed again, since the failed join ended the earlier row. The join's failure is heard
  // before the state change and the connect result.
  deliver("redirect", 0, "joinRoom 77 10.0.0.4:12350 p4ss");
  answer(RoomResult::ConnectionError);
  EXPECT_EQ(heard(), (std::vector<std::string>{"joinRoom 5 77", "failed", "connect 5"}));
}

TEST_F(RoomLinkState, NothingOfTheLinkRunsOnceItsOwnerIsDestroyed) {
  answer(RoomResult::Success);
  answer(RoomResult::LostRecoverable);
  EXPECT_EQ(room().listenerCount(), 1u);
  EXPECT_GT(linked().ownedPending(), 0u);
  room().takeCalls();
  room().receive("room", "late");
  ASSERT_FALSE(engine().openScene("W"));  // a fresh scene: the old owner goes
  EXPECT_EQ(room().listenerCount(), 0u);
  linked().heard.clear();
  // 40 seconds outlasts both the 5 second retry and the 30 second allowance that were pending at
  // the loss.
  host->advance(40);
  EXPECT_TRUE(room().takeCalls().empty()) << "no retry or allowance timer outlived its owner";
  EXPECT_TRUE(linked().heard.empty());
}

}  // namespace
}  // namespace zv::test
