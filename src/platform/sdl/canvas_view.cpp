/*
 * Fits the design canvas into the output and converts points both ways with one scale and offset.
 */
#include "platform/sdl/canvas_view.h"

#include <algorithm>

namespace zv::sdl {

CanvasView::CanvasView(int width, int height)
    : outW_(std::max(1, width)), outH_(std::max(1, height)) {
  // The smaller ratio makes both sides fit: 1080 x 2400 gives a scale of 1.5, left 0 and top 240.
  scale_ = std::min(float(outW_) / kCanvasWidth, float(outH_) / kCanvasHeight);
  left_ = (float(outW_) - kCanvasWidth * scale_) / 2;
  top_ = (float(outH_) - kCanvasHeight * scale_) / 2;
}

PixelPoint CanvasView::toPixels(Vec2 d) const {
  return {left_ + (d.x + kCanvasWidth / 2) * scale_, top_ + (kCanvasHeight / 2 - d.y) * scale_};
}

Vec2 CanvasView::toDesign(PixelPoint p) const {
  return {(p.x - left_) / scale_ - kCanvasWidth / 2, kCanvasHeight / 2 - (p.y - top_) / scale_};
}

bool CanvasView::onCanvas(PixelPoint p) const {
  return p.x >= left_ && p.x < left_ + width() && p.y >= top_ && p.y < top_ + height();
}

}  // namespace zv::sdl
