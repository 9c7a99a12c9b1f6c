// Pictures by name: drawn once, replaced by a good PNG, kept drawn when the
// PNG is broken, let go when unused or over the budget, and drawn ahead on
// the drawing thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sdl/picture_store.h"
#include "support/temp_dir.h"

namespace zv::sdl {
namespace {

// The store is declared last because it is built from the log and the folder's path; it is
// therefore also destroyed first, while both still exist.
class PictureStoreTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the shared art caches are emptied while
  // the store is still there.
  void TearDown() override { art::releaseCaches(); }
  Log log;
  test::TempDir pictures;
  PictureStore store{log, artPictures(pictures.path())};
};

TEST_F(PictureStoreTest, APictureIsDrawnOnceAndKeepsItsNineSliceBorder) {
  const StoredPicture* panel = store.get("Common/panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->placeholder);
  EXPECT_EQ(panel->slice, art::nativeSize("Common/panel").slice);
  // Compares addresses, not contents: a second drawing under the same name would be a different
  // object.
  EXPECT_EQ(store.get("Common/panel"), panel) << "the same picture, not drawn again";
  EXPECT_EQ(store.count(), 1u);
  EXPECT_TRUE(log.take(LogLevel::Warn).empty());
}

TEST_F(PictureStoreTest, AGoodPngReplacesTheDrawingAndABrokenOneIsLoggedAndIgnored) {
  // Every byte is 255, so the pixels are really opaque white. The test goes by the 8-pixel width,
  // which shows that the file was used.
  art::Image red;
  red.width = red.height = 8;
  red.rgba.assign(8 * 8 * 4, 255);
  std::string error;
  const auto file = art::overridePath(pictures.path(), "LudoImage/cell");
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(art::savePng(red, file, error)) << error;
  pictures.write("LudoImage/safe_cell.png", "this is not a PNG");

  const StoredPicture* cell = store.get("LudoImage/cell");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->image.width, 8);
  const StoredPicture* safe = store.get("LudoImage/safe_cell");
  ASSERT_NE(safe, nullptr);
  EXPECT_FALSE(safe->placeholder) << "drawn instead";
  EXPECT_EQ(safe->image.width, art::nativeSize("LudoImage/safe_cell").width);
  // One warning for the two files: the good PNG must log nothing, and the broken one must be
  // named.
  const auto warnings = log.take(LogLevel::Warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("safe_cell"), std::string::npos) << warnings[0].message;
}

TEST_F(PictureStoreTest, PicturesUnusedForAWhileAreLetGoAndComeBackWhenNeeded) {
  store.beginFrame(0);
  // Keeps the id and not the pointer, since the loop below makes the store let this picture go. A
  // picture resolved again under the same name gets another id.
  const std::uint64_t first = store.get("Common/coin")->id;
  store.get("Common/badge");
  for (std::int64_t f = 1; f <= 240; ++f) {
    // The second argument is how many frames a picture may go unused. The coin was last asked for
    // in frame 0 and is gone well before frame 240, while the badge is renewed in each frame.
    store.beginFrame(f, 100);
    store.get("Common/badge");  // still on the screen
  }
  EXPECT_EQ(store.count(), 1u);
  EXPECT_NE(store.get("Common/coin")->id, first) << "resolved again";
  EXPECT_EQ(store.count(), 2u);
}

// The fixture's store is given no way to fetch, so an address yields null and not a placeholder.
// Two requests leave one warning, so a scene asking again in each frame does not flood the log.
TEST_F(PictureStoreTest, AnAddressWithoutPictureFetchingIsNotDrawn) {
  EXPECT_EQ(store.get("https://pictures.example/a.png"), nullptr);
  EXPECT_EQ(store.get("https://pictures.example/a.png"), nullptr);
  EXPECT_EQ(log.take(LogLevel::Warn).size(), 1u);
}

// A source of 32 x 32 squares (4 KiB each) that counts its calls and where
// they ran; "slow" waits until released.
struct CountingSource {
  // Guards the counters and flags below, which the test's thread and the store's drawing thread
  // both use.
  std::mutex m;
  std::condition_variable cv;
  int calls = 0;
  bool offMain = false;
  bool slowStarted = false, released = false;
  // The thread that builds the source counts as the main one; a call from any other sets offMain.
  std::thread::id main = std::this_thread::get_id();
  SourcePicture operator()(const std::string& name) {
    std::unique_lock lock(m);
    ++calls;
    if (std::this_thread::get_id() != main) offMain = true;
    if (name == "slow") {
      slowStarted = true;
      cv.notify_all();
      // Waiting gives up the mutex, so another thread can take it and set released. The predicate
      // covers a release that came before the wait.
      cv.wait(lock, [&] { return released; });
    }
    SourcePicture p;
    p.image.width = p.image.height = 32;
    p.image.rgba.assign(32 * 32 * 4, 200);
    return p;
  }
  PictureSource source() {
    // Captures this and copies nothing, so the source must outlive the store. Each test declares
    // it before the store, which makes it die after it.
    return [this](const std::string& n) { return (*this)(n); };
  }
};

TEST(PictureStoreAhead, APictureAskedForAheadIsDrawnOffTheMainLoopAndReadyWhenWanted) {
  Log log;
  CountingSource src;
  PictureStore store(log, src.source());
  store.prefetch("a");
  store.prefetch("a");  // asked twice, drawn once
  // Waiting finishes the drawing, but the result joins the store at the next beginFrame, so both
  // calls are needed before count() is read.
  store.waitIdle();
  store.beginFrame(1);
  EXPECT_EQ(store.count(), 1u) << "taken in at the start of the frame";
  ASSERT_NE(store.get("a"), nullptr);
  std::lock_guard lock(src.m);
  EXPECT_EQ(src.calls, 1);
  EXPECT_TRUE(src.offMain);
}

TEST(PictureStoreAhead, APictureWantedWhileTheDrawingThreadDrawsItIsTakenNotDrawnAgain) {
  Log log;
  CountingSource src;
  PictureStore store(log, src.source());
  store.prefetch("slow");
  // get("slow") blocks the test's thread until the picture is drawn, so a second thread has to
  // release it. It first waits for slowStarted, so the release comes while the drawing is under
  // way.
  std::thread release([&] {
    std::unique_lock lock(src.m);
    src.cv.wait(lock, [&] { return src.slowStarted; });
    src.released = true;
    src.cv.notify_all();
  });
  const StoredPicture* p = store.get("slow");
  release.join();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->image.width, 32);
  // Lets any result still on its way arrive, to show that it is not added as a second picture.
  store.waitIdle();
  store.beginFrame(1);
  EXPECT_EQ(store.count(), 1u);
  std::lock_guard lock(src.m);
  EXPECT_EQ(src.calls, 1);
}

TEST(PictureStoreAhead, PicturesAskedForAheadStayWhileTheSceneMayShowThem) {
  Log log;
  CountingSource src;
  PictureStore store(log, src.source());
  store.get("shown");
  store.get("panel");
  // The panel is asked for every 30 frames, well inside the limit of 100, so a prefetch must count
  // as use even when the picture is already there. "shown" is not asked for again and goes.
  for (std::int64_t f = 1; f <= 600; ++f) {
    store.beginFrame(f, 100);
    if (f % 30 == 0) store.prefetch("panel");  // a hidden panel's picture, asked for again
  }
  EXPECT_EQ(store.count(), 1u) << "the picture nobody wanted any more went";
  ASSERT_NE(store.get("panel"), nullptr);
  std::lock_guard lock(src.m);
  EXPECT_EQ(src.calls, 2) << "the panel was drawn once and kept";
}

TEST(PictureStoreBudget, BeyondTheBudgetTheLeastRecentlyUsedGoButNeverOnesOnScreenLately) {
  Log log;
  CountingSource src;
  // Each square takes 32 x 32 x 4 = 4096 bytes, so the budget is 12288 and a fourth square exceeds
  // it.
  PictureStore store(log, src.source(), nullptr, 3 * 4096);  // three squares
  std::int64_t f = 0;
  for (const char* name : {"a", "b", "c", "d"}) {
    // The wide steps make the earlier pictures old enough to be let go: a is last used at frame
    // 200, b at 400, c at 600 and d at 800. At frame 801 one square has to go, and a is the
    // oldest.
    f += 200;
    store.beginFrame(f);
    store.get(name);
  }
  store.beginFrame(++f);
  EXPECT_EQ(store.count(), 3u);
  EXPECT_LE(store.bytes(), store.budget());
  EXPECT_EQ(src.calls, 4);
  store.get("b");
  EXPECT_EQ(src.calls, 4) << "b stayed: only a, the least recently used, went";
  // Five pictures all on screen: over the budget, and none is let go.
  for (const char* name : {"a", "b", "c", "d", "e"}) store.get(name);
  // All five were used in the frame just before, so 20480 bytes stay against a budget of 12288:
  // what was on screen lately outranks the budget.
  store.beginFrame(++f);
  EXPECT_EQ(store.count(), 5u);
  EXPECT_GT(store.bytes(), store.budget());
}

}  // namespace
}  // namespace zv::sdl
