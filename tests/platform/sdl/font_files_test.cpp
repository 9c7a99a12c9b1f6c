// The labels' font: a missing or broken file gives way to the next one, and
// with none at all labels are left out without harm.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include "platform/sdl/art/picture.h"
#include "platform/sdl/font_files.h"
#include "platform/sdl/text_renderer.h"
#include "support/temp_dir.h"

namespace zv::sdl {
namespace {

class FontFilesTest : public ::testing::Test {
 protected:
  // SDL_ttf must be initialised before a font can be opened, so a failure here stops the test
  // before its body runs.
  void SetUp() override { ASSERT_EQ(TTF_Init(), 0); }
  void TearDown() override {
    TTF_Quit();
    art::releaseCaches();
  }
  Log log;
  test::TempDir dir;
};

TEST_F(FontFilesTest, AMissingOrBrokenFontFileGivesWayToTheNextOne) {
  const auto broken = dir.write("broken.ttf", "not a font at all");
  for (const std::string& path : {(dir.path() / "missing.ttf").string(), broken.string()}) {
    SCOPED_TRACE(path);
    const FontFile f = loadLabelFont(log, path);
    // Passes only where at least one fallback font can be loaded, so the machine running it needs
    // one.
    EXPECT_TRUE(f.usable());
    EXPECT_NE(f.path, path);
    const auto warnings = log.take(LogLevel::Warn);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.front().message.find(path), std::string::npos) << warnings.front().message;
  }
}

TEST_F(FontFilesTest, WithoutAnyFontLabelsAreLeftOut) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  // Renders into a memory surface, so no window is needed.
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  {
    // A default FontFile stands for no font. The inner block ends the text renderer before the SDL
    // renderer it was given is destroyed.
    TextRenderer text(r, log, FontFile{});
    EXPECT_FALSE(text.available());
    // Both draw calls must simply return; the atlas count below shows that they built nothing.
    text.draw("Hello", TextStyle{}, TextBox{32, 32, 64, 64, 0});
    text.drawField("Hello", 20, Color::white(), SDL_Rect{0, 0, 64, 64}, 2, Color::white());
    EXPECT_EQ(text.lineWidth("Hello", 20), 0.f);
    EXPECT_EQ(text.atlasCount(), 0u);
  }
  // The renderer draws into the surface, so it goes first.
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(s);
}

}  // namespace
}  // namespace zv::sdl
