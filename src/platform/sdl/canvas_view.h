#pragma once
// CanvasView: where the 720 x 1280 design canvas sits in the window's output
// pixels. The canvas is scaled to fit with its aspect kept and centred; the
// bars left over on two sides stay empty. Design coordinates have the origin
// at the canvas centre and y up; output pixels have it top left and y down.
#include "platform/math.h"

namespace zv::sdl {

struct PixelPoint {
  float x = 0, y = 0;
};

class CanvasView {
 public:
  CanvasView() = default;
  // The canvas fitted into an output of width x height pixels.
  CanvasView(int width, int height);

  float scale() const { return scale_; }  // output pixels per design pixel
  float left() const { return left_; }    // canvas edges in output pixels
  float top() const { return top_; }
  float width() const { return kCanvasWidth * scale_; }
  float height() const { return kCanvasHeight * scale_; }
  int outputWidth() const { return outW_; }
  int outputHeight() const { return outH_; }

  PixelPoint toPixels(Vec2 design) const;
  Vec2 toDesign(PixelPoint pixel) const;
  // Whether an output pixel lies on the canvas (not in a bar).
  bool onCanvas(PixelPoint pixel) const;

 private:
  int outW_ = int(kCanvasWidth), outH_ = int(kCanvasHeight);
  float scale_ = 1, left_ = 0, top_ = 0;
};

}  // namespace zv::sdl
