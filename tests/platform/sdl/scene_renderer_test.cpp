// The scene renderer: where pictures land, in what order and colour, how
// buttons, inputs, sliders and labels look, and what is kept between frames.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace zv::test {
namespace {

using sdl::RenderState;

// Each test gets a new surface, renderer and caches from SetUp, so nothing baked in one test is
// seen by another.
class SceneRendererTest : public RenderFixture {};

struct Placement {
  const char* name;
  // Nodes as JSON text, which scene() puts among the children of the Canvas.
  const char* nodes;
  std::vector<std::pair<Vec2, Rgb>> expect;  // design points and their colour
};

TEST_F(SceneRendererTest, PicturesLandWhereTheirNodesAreOnTheFirstFrameAndOnceBaked) {
  // The points lie a few pixels to either side of an edge. A 100 x 40 box at (100, 200) spans x 50
  // to 150 and y 180 to 220, so 146 is red and 154 black. Turned by 90 degrees it spans x 80 to
  // 120 and y 150 to 250. The child ends up at 100 + 2 * 50 = 200 and is 40 wide, and mirroring
  // moves x 100 to -100.
  const std::vector<Placement> cases = {
      {"position and size",
       R"({"name": "B", "pos": [100, 200], "size": [100, 40], "image": "solid/FF0000"})",
       {{{100, 200}, kRed}, {{146, 216}, kRed}, {{154, 200}, kBlack}, {{100, 224}, kBlack}}},
      {"scale",
       R"({"name": "B", "pos": [100, 200], "size": [100, 40], "scale": [2, 1], "image": "solid/FF0000"})",
       {{{196, 200}, kRed}, {{204, 200}, kBlack}, {{100, 224}, kBlack}}},
      {"rotation",
       R"({"name": "B", "pos": [100, 200], "size": [100, 40], "rot": 90, "image": "solid/FF0000"})",
       {{{100, 246}, kRed}, {{124, 200}, kBlack}, {{150, 200}, kBlack}}},
      {"a child in its scaled parent",
       R"({"name": "P", "pos": [100, 0], "scale": [2, 2], "children": [
           {"name": "C", "pos": [50, 0], "size": [20, 20], "image": "solid/0000FF"}]})",
       {{{200, 0}, kBlue}, {{218, 18}, kBlue}, {{223, 0}, kBlack}, {{100, 0}, kBlack}}},
      {"a mirrored child",
       R"({"name": "P", "scale": [-1, 1], "children": [
           {"name": "C", "pos": [100, 0], "size": [20, 20], "image": "solid/0000FF"}]})",
       {{{-100, 0}, kBlue}, {{100, 0}, kBlack}}},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    scene(c.nodes);
    // The first frame stretches the picture, the second draws it baked.
    for (int pass = 0; pass < 2; ++pass) {
      frame();
      for (auto [point, colour] : c.expect)
        EXPECT_TRUE(at(point.x, point.y).near(colour))
            << "pass " << pass << " at " << point.x << "," << point.y << ": "
            << at(point.x, point.y);
    }
    // Read after the second pass, so it covers a frame in which every picture should already have
    // its baked copy.
    EXPECT_EQ(draw->stats().fallback, 0) << "the second frame is baked";
  }
}

TEST_F(SceneRendererTest, LaterSiblingsDrawOnTopAndHiddenSubtreesNotAtAll) {
  scene(R"({"name": "A", "size": [100, 100], "image": "solid/FF0000"},
           {"name": "B", "pos": [50, 0], "size": [100, 100], "image": "solid/0000FF"},
           {"name": "Hidden", "active": false, "children": [
             {"name": "Inside", "pos": [-250, 0], "size": [50, 50], "image": "solid/00FF00"}]})");
  frame();
  // A spans x -50 to 50 and B 0 to 100, so 25 lies in both and -25 only in A.
  EXPECT_EQ(at(25, 0), kBlue);
  EXPECT_EQ(at(-25, 0), kRed);
  EXPECT_EQ(at(-250, 0), kBlack);
  // The first sibling is drawn first, which puts B under A.
  node("Canvas/B").setAsFirstSibling();
  // Inside was active all along; only its parent's flag kept it out.
  node("Canvas/Hidden").setActive(true);
  frame();
  EXPECT_EQ(at(25, 0), kRed);
  EXPECT_EQ(at(-250, 0), kGreen);
}

TEST_F(SceneRendererTest, ColoursMultiplyPicturesAndAlphaBlends) {
  scene(R"({"name": "Tinted", "pos": [-200, 0], "size": [50, 50],
            "image": {"picture": "white", "color": [0, 1, 0, 1]}},
           {"name": "Half", "pos": [0, 0], "size": [50, 50],
            "image": {"picture": "white", "color": [1, 0, 0, 0.5]}},
           {"name": "Clear", "pos": [200, 0], "size": [50, 50],
            "image": {"picture": "white", "color": [1, 1, 1, 0]}})");
  for (int pass = 0; pass < 2; ++pass) {
    frame();
    EXPECT_TRUE(at(-200, 0).near(kGreen)) << at(-200, 0);
    // White times red at alpha 0.5 over black gives 255 * 0.5 = 127.5 in the red channel.
    EXPECT_TRUE(at(0, 0).near({128, 0, 0})) << at(0, 0);
    EXPECT_EQ(at(200, 0), kBlack);
  }
}

TEST_F(SceneRendererTest, NineSlicedPicturesKeepTheirBorderWhenStretched) {
  // An 8-pixel border of the picture is 4 design pixels on the canvas.
  scene(R"({"name": "Ring", "size": [300, 100], "image": "ring/0000FF"})");
  for (int pass = 0; pass < 2; ++pass) {
    frame();
    EXPECT_TRUE(at(-148, 0).near(kWhite)) << at(-148, 0);
    // A plain stretch would make the side border 8 * 300 / 32 = 75 wide, and -140 would be white.
    // With slicing it ends at -150 + 4 = -146.
    EXPECT_TRUE(at(-140, 0).near(kBlue)) << at(-140, 0);
    EXPECT_TRUE(at(148, 0).near(kWhite)) << at(148, 0);
    EXPECT_TRUE(at(0, 48).near(kWhite)) << at(0, 48);
    EXPECT_TRUE(at(0, 40).near(kBlue)) << at(0, 40);
  }
}

TEST_F(SceneRendererTest, ButtonsLookPressedWhileHeldAndDimWhenNotInteractable) {
  scene(R"({"name": "Press", "pos": [-200, 0], "size": [100, 100], "image": "white",
            "button": {}, "children": [
              {"name": "Icon", "size": [20, 20], "image": "solid/FF0000"}]},
           {"name": "Off", "pos": [200, 0], "size": [100, 100], "image": "white",
            "button": {"interactable": false}})");
  frame();
  EXPECT_EQ(at(-160, 0), kWhite);
  EXPECT_TRUE(at(200, 0).near({99, 99, 99})) << at(200, 0);
  RenderState held;
  held.pressed = &node("Canvas/Press");
  frame(held);
  // Darker, the icon with it, and a little smaller.
  EXPECT_TRUE(at(-200, 30).near({199, 199, 199})) << at(-200, 30);
  // The icon is a child of the button, so its darker red shows that the effect reaches children
  // too.
  EXPECT_TRUE(at(-200, 0).near({199, 0, 0})) << at(-200, 0);
  // Unpressed, the button reaches x -150. Black at -152 means it has shrunk by about 2 or more of
  // its 50 pixels on that side.
  EXPECT_EQ(at(-152, 0), kBlack);
}

TEST_F(SceneRendererTest, AnAddressLeavesThePreviousPictureUntilItCanBeDrawn) {
  scene(R"({"name": "Avatar", "pos": [-100, 0], "size": [50, 50], "image": "solid/FF0000"},
           {"name": "Fresh", "pos": [100, 0], "size": [50, 50], "image": "https://example.com/a.png"})");
  // The red square has to be shown once before the address replaces it, or there would be no
  // earlier picture to keep.
  frame();
  node("Canvas/Avatar").img().picture = "https://example.com/b.png";
  frame();
  frame();
  EXPECT_EQ(at(-100, 0), kRed);
  // Fresh never had another picture, so it stays blank and does not show a placeholder.
  EXPECT_EQ(at(100, 0), kBlack);
}

TEST_F(SceneRendererTest, PicturesNobodyDrawsShowAPlaceholderAndAreNamed) {
  scene(R"({"name": "Missing", "size": [100, 100], "image": "empty/Nothing"})");
  frame();
  EXPECT_EQ(draw->stats().placeholders, std::vector<std::string>{"empty/Nothing"});
  EXPECT_GT(inked(-50, -50, 50, 50), 5000);
  // Taking the warnings also has to remove them, or the check after the next frame would find this
  // one again.
  const auto warnings = host->log().take(LogLevel::Warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("empty/Nothing"), std::string::npos);
  frame();
  EXPECT_TRUE(host->log().take(LogLevel::Warn).empty()) << "logged once";
}

TEST_F(SceneRendererTest, LabelsDrawInTheirColourInsideTheirBox) {
  scene(
      R"({"name": "Label", "size": [300, 80], "text": {"text": "Hello", "size": 40, "color": [0, 1, 0, 1]}},
           {"name": "Quiet", "active": false, "pos": [0, -300], "size": [300, 80],
            "text": {"text": "Hidden", "size": 40, "color": [1, 1, 1, 1]}})");
  frame();
  EXPECT_GT(inked(-150, -40, 150, 40), 300);
  EXPECT_EQ(inked(-360, -200, 360, -40) + inked(-360, 40, 360, 200), 0);
  for (float x = -150; x < 150; ++x)
    for (float y = -40; y < 40; ++y)
      if (!(at(x, y) == kBlack)) {
        // Soft glyph edges mix green with black, so red stays 0 at any strength. The assertion is
        // fatal, to stop at the first bad pixel out of 24000.
        ASSERT_EQ(at(x, y).r, 0) << "green only";
      }
}

TEST_F(SceneRendererTest, AWordTooWideForItsBoxIsDrawnSmallerInsideIt) {
  scene(
      R"({"name": "Label", "size": [200, 60], "text": {"text": "Wonderful", "size": 40, "color": [1, 1, 1, 1]}})");
  frame();
  EXPECT_GT(inked(-100, -30, 100, 30), 300);
  // The strips begin 2 pixels outside the box, whose sides are at -100 and 100.
  EXPECT_EQ(inked(-360, -30, -102, 30) + inked(102, -30, 360, 30), 0);
}

TEST_F(SceneRendererTest, ANameTooLongForItsPlateEndsInAnEllipsisInsideIt) {
  scene(
      R"({"name": "Long", "pos": [0, 100], "size": [200, 40], "text": {"text": "Bartholomew Kensington-Smythe", "size": 30, "color": [1, 1, 1, 1], "ellipsis": true}},
         {"name": "Short", "pos": [-200, -100], "size": [200, 40], "text": {"text": "Asha", "size": 30, "color": [1, 1, 1, 1], "ellipsis": true}},
         {"name": "Plain", "pos": [200, -100], "size": [200, 40], "text": {"text": "Asha", "size": 30, "color": [1, 1, 1, 1]}})");
  frame();
  EXPECT_GT(inked(-100, 80, 100, 120), 300);
  // These areas stop at y 0, so the two labels at y -100 do not count.
  EXPECT_EQ(inked(-360, 0, -102, 200) + inked(102, 0, 360, 200), 0) << "nothing beside the plate";
  EXPECT_EQ(inked(-100, 0, 100, 78) + inked(-100, 122, 100, 200), 0) << "one line";
  // A name that fits is drawn as it would be without the setting.
  EXPECT_GT(inked(-300, -120, -100, -80), 100);
  // The two boxes are a whole 400 pixels apart, so equal text should give equal pixel counts.
  EXPECT_EQ(inked(-300, -120, -100, -80), inked(100, -120, 300, -80));
}

TEST_F(SceneRendererTest, MaskedInputsShowADotForEachCharacter) {
  // The text has 3 characters but 4 bytes in UTF-8, so counting bytes would draw a fourth dot. The
  // second input spells out three dots as the reference, at the same place.
  scene(R"({"name": "Secret", "size": [400, 80], "input": {"text": "añb", "masked": true}},
           {"name": "Dots", "active": false, "size": [400, 80], "input": {"text": "•••"}})");
  frame();
  const int secret = inked(-200, -40, 200, 40);
  std::vector<Rgb> first;
  // A pixel count cannot tell where the dots are; the middle row of the box can.
  for (float x = -200; x < 200; ++x) first.push_back(at(x, 0));
  node("Canvas/Secret").setActive(false);
  node("Canvas/Dots").setActive(true);
  frame();
  EXPECT_GT(secret, 50);
  EXPECT_EQ(inked(-200, -40, 200, 40), secret);
  std::vector<Rgb> second;
  for (float x = -200; x < 200; ++x) second.push_back(at(x, 0));
  EXPECT_EQ(first, second);
}

TEST_F(SceneRendererTest, AnInputBeingEditedShowsTheTypedTextAndABlinkingCaret) {
  scene(
      R"({"name": "Name", "size": [400, 80], "input": {"text": "", "placeholder": "Your name"}})");
  frame();
  const int placeholder = inked(-200, -40, 200, 40);
  RenderState editing;
  editing.editing = &node("Canvas/Name");
  editing.editText = "Asha";
  editing.caret = 4;
  frame(editing);
  const int caretOff = inked(-200, -40, 200, 40);
  editing.caretOn = true;
  frame(editing);
  const int caretOn = inked(-200, -40, 200, 40);
  EXPECT_GT(placeholder, 50);
  EXPECT_NE(caretOff, placeholder);
  EXPECT_GT(caretOn, caretOff);
  EXPECT_TRUE(node("Canvas/Name").input->text.empty()) << "the widget's text is untouched";
}

TEST_F(SceneRendererTest, SlidersDrawTheirKnobAtTheirValue) {
  scene(R"({"name": "S", "size": [400, 40], "slider": {"min": 0, "max": 10, "value": 0}})");
  frame();
  frame();
  // These strips lie near the top of the slider, where the track does not reach, so only the knob
  // can put ink there.
  const int leftAtMin = inked(-200, 14, -160, 20), rightAtMin = inked(160, 14, 200, 20);
  node("Canvas/S").slider->set(10);
  frame();
  frame();
  EXPECT_GT(leftAtMin, 0);
  EXPECT_EQ(rightAtMin, 0);
  EXPECT_EQ(inked(-200, 14, -160, 20), 0);
  EXPECT_GT(inked(160, 14, 200, 20), 0);
}

TEST_F(SceneRendererTest, GlyphsAreRenderedOnceIntoAnAtlasThatFramesReuse) {
  scene(R"({"name": "Score", "size": [400, 80], "text": {"text": "0123456789", "size": 30}})");
  frame();
  const std::size_t first = text->bytes();
  // The 200 texts need only the ten digits already shown and the letters of one word, so memory
  // must not grow with the number of texts.
  for (int i = 0; i < 200; ++i) {
    node("Canvas/Score").setText("Score " + std::to_string(i * 7919));
    frame();
  }
  EXPECT_EQ(text->atlasCount(), 1u);
  EXPECT_LE(text->bytes(), 2 * first) << "at most one more page, for the letters";
  EXPECT_LT(text->bytes(), std::size_t(sdl::GlyphAtlas::kPage) * sdl::GlyphAtlas::kPage * 4)
      << "a label's glyphs fit on pages smaller than the largest";
}

TEST_F(SceneRendererTest, AnAtlasGrowsByPagesWhenManyGlyphsAreShown) {
  std::string all;
  // A space after every eighth character gives the 94 characters places to wrap.
  for (char c = '!'; c <= '~'; ++c) all += std::string(1, c) + ((c - '!') % 8 == 7 ? " " : "");
  scene(
      R"({"name": "All", "size": [700, 600], "text": {"text": "x", "size": 40, "color": [1, 1, 1, 1]}})");
  // Set after loading, because the text contains a quote and a backslash, which would break the
  // JSON.
  node("Canvas/All").setText(all);
  frame();
  ASSERT_EQ(text->atlasCount(), 1u);
  EXPECT_GT(text->bytes(), std::size_t(256) * 256 * 4) << "more than the first page";
  // Every glyph landed somewhere: the text is drawn, not left out.
  EXPECT_GT(inked(-340, -290, 340, 290), 1000);
}

}  // namespace
}  // namespace zv::test
