// The canvas fitted into windows of every shape.
#include <gtest/gtest.h>

#include "platform/sdl/canvas_view.h"

namespace zv::sdl {
namespace {

TEST(CanvasViewTest, TheCanvasFitsWithItsAspectKeptAndCentred) {
  struct Case {
    int w, h;
    float scale, left, top;
  };
  const Case cases[] = {
      {720, 1280, 1, 0, 0},     // the design size
      {360, 640, 0.5f, 0, 0},   // half of it
      {1000, 1280, 1, 140, 0},  // wider: bars left and right
      {720, 2000, 1, 0, 360},   // taller: bars above and below
      {2160, 3840, 3, 0, 0},    // a high-density output
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const CanvasView v(c.w, c.h);
    EXPECT_FLOAT_EQ(v.scale(), c.scale);
    EXPECT_FLOAT_EQ(v.left(), c.left);
    EXPECT_FLOAT_EQ(v.top(), c.top);
    // Corners and centre map both ways.
    const PixelPoint topLeft = v.toPixels({-360, 640});
    EXPECT_FLOAT_EQ(topLeft.x, c.left);
    EXPECT_FLOAT_EQ(topLeft.y, c.top);
    const Vec2 centre = v.toDesign({float(c.w) / 2, float(c.h) / 2});
    EXPECT_NEAR(centre.x, 0, 1e-3);
    EXPECT_NEAR(centre.y, 0, 1e-3);
    const Vec2 p = v.toDesign(v.toPixels({123, -456}));
    EXPECT_NEAR(p.x, 123, 1e-2);
    EXPECT_NEAR(p.y, -456, 1e-2);
  }
}

TEST(CanvasViewTest, PixelsInTheBarsAreOffTheCanvas) {
  const CanvasView v(1000, 1280);
  EXPECT_FALSE(v.onCanvas({100, 640}));
  EXPECT_TRUE(v.onCanvas({500, 640}));
  EXPECT_FALSE(v.onCanvas({900, 640}));
  EXPECT_FALSE(v.onCanvas({500, 1280}));
}

}  // namespace
}  // namespace zv::sdl
