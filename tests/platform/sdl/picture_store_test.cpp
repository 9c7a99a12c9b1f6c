// Pictures by name: drawn once, replaced by a good PNG, kept drawn when the
// PNG is broken, and let go when unused.
#include <gtest/gtest.h>

#include "platform/sdl/picture_store.h"
#include "support/temp_dir.h"

namespace zv::sdl {
namespace {

class PictureStoreTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(store.get("Common/panel"), panel) << "the same picture, not drawn again";
  EXPECT_EQ(store.count(), 1u);
  EXPECT_TRUE(log.take(LogLevel::Warn).empty());
}

TEST_F(PictureStoreTest, AGoodPngReplacesTheDrawingAndABrokenOneIsLoggedAndIgnored) {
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
  const auto warnings = log.take(LogLevel::Warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("safe_cell"), std::string::npos) << warnings[0].message;
}

TEST_F(PictureStoreTest, PicturesUnusedForAWhileAreLetGoAndComeBackWhenNeeded) {
  store.beginFrame(0);
  const std::uint64_t first = store.get("Common/coin")->id;
  store.get("Common/badge");
  for (std::int64_t f = 1; f <= 240; ++f) {
    store.beginFrame(f, 100);
    store.get("Common/badge");  // still on the screen
  }
  EXPECT_EQ(store.count(), 1u);
  EXPECT_NE(store.get("Common/coin")->id, first) << "resolved again";
  EXPECT_EQ(store.count(), 2u);
}

TEST_F(PictureStoreTest, AnAddressWithoutPictureFetchingIsNotDrawn) {
  EXPECT_EQ(store.get("https://pictures.example/a.png"), nullptr);
  EXPECT_EQ(store.get("https://pictures.example/a.png"), nullptr);
  EXPECT_EQ(log.take(LogLevel::Warn).size(), 1u);
}

}  // namespace
}  // namespace zv::sdl
