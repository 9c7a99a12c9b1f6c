// Work handed from other threads to the main loop, and work owned by components.
#include <gtest/gtest.h>

#include <thread>

#include "platform/main_loop_queue.h"
#include "probe.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

TEST(MainLoopQueue, EachItemRunsOnItsOwnAndAFailureIsLoggedWithWhatItWas) {
  Log log;
  MainLoopQueue q;
  std::vector<int> ran;
  q.post("first", [&] { ran.push_back(1); });
  q.post("HTTP reply 7", [] { throw std::runtime_error("bad reply"); });
  q.post("third", [&] { ran.push_back(3); });
  // A failing item counts as run, so the result is 3 although only two items recorded themselves.
  // The exception stays inside the drain and the text given to post becomes the start of the log
  // message.
  EXPECT_EQ(q.drain(&log), 3u);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  auto entries = log.take(LogLevel::Error);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "HTTP reply 7 failed: bad reply");
}

TEST(MainLoopQueue, ItemsPostedWhileDrainingWaitForTheNextDrain) {
  MainLoopQueue q;
  int runs = 0;
  // The function posts itself again on every run. A drain that went on until the queue was empty
  // would never return, so it must stop at the items that were there when it began.
  std::function<void()> again = [&] {
    ++runs;
    q.post("again", again);
  };
  q.post("again", again);
  // A null log is accepted here, as no item fails.
  EXPECT_EQ(q.drain(nullptr), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(q.size(), 1u);
}

TEST(MainLoopQueue, ItemsFromManyThreadsAllArriveInEachThreadsOrder) {
  MainLoopQueue q;
  int woken = 0;
  std::mutex m;
  // The count is kept under a mutex because posts come from four threads at once and the wakeup
  // may run on any of them.
  q.setWakeup([&] {
    std::lock_guard l(m);
    ++woken;
  });
  // Needs no lock: the posted items append to it, and they run only inside drain, on this thread.
  std::vector<std::vector<int>> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) q.post("n", [&seen, t, i] { seen[t].push_back(i); });
    });
  // Draining runs alongside the posting threads and ends after 4 * 500 = 2000 items. Order is
  // promised only within one thread, so each thread has its own list to check.
  std::size_t total = 0;
  while (total < 2000) total += q.drain(nullptr);
  // Joining first makes it sound to read woken without the mutex. The total shows one wakeup per
  // post, not one per batch.
  for (auto& th : threads) th.join();
  for (auto& s : seen) {
    ASSERT_EQ(s.size(), 500u);
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
  }
  EXPECT_EQ(woken, 2000);
}

class OwnedWork : public EngineFixture {
 protected:
  // Probe is registered before the base SetUp and before the layout that names it by type, so
  // opening the scene can create it.
  void SetUp() override {
    registry.component<Probe>();
    EngineFixture::SetUp();
    layout("W", R"({"nodes":[{"name":"A","components":[{"type":"Probe"}]},
                             {"name":"B","components":[{"type":"Probe"}]}]})");
    ASSERT_FALSE(engine().openScene("W"));
  }
  Probe& probe(const std::string& n) { return *node(n).getComponent<Probe>(); }
};

// Both replies are delivered in the same frame. The exception from A's callback is logged and B's
// callback still gets its body.
TEST_F(OwnedWork, ACallbackThatThrowsDoesNotKeepOtherRepliesOfTheSameFrame) {
  std::vector<std::string> got;
  probe("A").own(engine().http().postForm("u", {{"TAG", "LOGIN"}}, [](const HttpResponse&) {
    throw std::runtime_error("screen fault");
  }));
  probe("B").own(engine().http().postForm("u", {{"TAG", "GET_COIN"}},
                                          [&](const HttpResponse& r) { got.push_back(r.body); }));
  host->fakeHttp()->reply("LOGIN", "{}");
  host->fakeHttp()->reply("GET_COIN", "coins");
  // Empties the log so that the count below covers only the frame under test.
  host->log().take();
  host->frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"coins"}));
  auto errors = host->log().take(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("screen fault"), std::string::npos);
}

TEST_F(OwnedWork, ARequestOfADestroyedComponentIsCancelledAndNeverCallsBack) {
  bool called = false;
  probe("A").own(engine().http().postForm("u", {{"TAG", "LOGIN"}}, [&](const HttpResponse&) {
    called = true;
  }));
  EXPECT_EQ(probe("A").ownedPending(), 1u);
  EXPECT_EQ(host->fakeHttp()->pendingCount(), 1u);
  // Destroying the node releases the work its component owns. The request is gone before any frame
  // runs, so the reply scripted next finds nobody waiting.
  node("A").destroy();
  EXPECT_EQ(host->fakeHttp()->pendingCount(), 0u) << "the request is cancelled at once";
  host->fakeHttp()->reply("LOGIN", "{}");
  host->frames(2);
  EXPECT_FALSE(called);
  // A reply already queued when its owner goes is dropped as well.
  probe("B").own(engine().http().postForm("u", {{"TAG", "LOGIN"}}, [&](const HttpResponse&) {
    called = true;
  }));
  // No new reply is scripted here: the LOGIN reply from above was kept for the next request with
  // that tag and answered this one at once. The callback is now only waiting in the queue, which
  // is the later stage at which a cancel must still work.
  EXPECT_EQ(host->mainQueue().size(), 1u) << "the scripted reply went to the queue";
  node("B").destroy();
  host->frames(1);
  EXPECT_FALSE(called);
}

TEST_F(OwnedWork, AnUnkeptHandleCancelsAtOnceAndFinishedWorkIsLetGo) {
  int calls = 0;
  (void)engine().http().postForm("u", {{"TAG", "X"}}, [&](const HttpResponse&) { ++calls; });
  // The handle returned by postForm was a temporary, and its destruction cancels the request.
  // Callers have to keep the handle, for instance through own.
  EXPECT_EQ(host->fakeHttp()->pendingCount(), 0u);
  Probe& a = probe("A");
  for (int i = 0; i < 3; ++i) {
    a.own(engine().http().postForm("u", {{"TAG", "Y"}}, [&](const HttpResponse&) { ++calls; }));
    host->fakeHttp()->reply("Y", "{}");
    host->frames(1);
  }
  EXPECT_EQ(calls, 3);
  // Three requests have finished on one component and none is still held, so a long-lived owner
  // does not pile up old handles.
  EXPECT_EQ(a.ownedPending(), 0u);
}

struct Heard : RoomListener {
  std::vector<std::string> chats;
  void onChatReceived(const std::string&, const std::string& m) override { chats.push_back(m); }
};

TEST_F(OwnedWork, ARoomListenerHearsOnlyWhileItsHandleIsKept) {
  Heard a, b;
  FakeRoomService& room = *host->fakeRoom();
  // The handles are declared after the listeners and so are destroyed before them, which keeps the
  // room from holding a dead listener even if the test ends early.
  AsyncHandle ha = room.listen(a);
  AsyncHandle hb = room.listen(b);
  // A second handle for the same listener does not add a second listener, so the count is 2 and
  // messages arrive once.
  AsyncHandle again = room.listen(a);
  EXPECT_EQ(room.listenerCount(), 2u);
  room.receive("s", "one");
  host->frames(1);
  // Released between the two messages: b keeps what it has heard and misses "two".
  hb.release();
  room.receive("s", "two");
  host->frames(1);
  EXPECT_EQ(a.chats, (std::vector<std::string>{"one", "two"})) << "listening twice hears once";
  EXPECT_EQ(b.chats, (std::vector<std::string>{"one"}));
  ha.release();
  again.release();
  EXPECT_EQ(room.listenerCount(), 0u);
}

}  // namespace
}  // namespace zv::test
