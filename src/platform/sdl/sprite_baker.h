#pragma once
// Sprite baking: a picture resampled to the exact pixel size it is shown at,
// nine-sliced when it has a border, and multiplied by its tint, so that the
// renderer can draw it with a plain one-to-one copy (the fast path of every
// SDL renderer, and the only fast one of the software renderer).
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/sdl/art/picture.h"

namespace zv::sdl {

// Pixels as 0xAARRGGBB words with straight alpha (SDL_PIXELFORMAT_ARGB8888).
struct Sprite {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
  bool opaque = false;  // every pixel has full alpha: drawn without blending
};

// Resamples src to width x height with a filter fit for shrinking. With
// sourceBorder > 0 the picture is nine-sliced: a border of sourceBorder source
// pixels keeps its shape and becomes targetBorder pixels; the middle stretches.
Sprite bakeSprite(const art::Image& src, int width, int height, Color tint, int sourceBorder = 0,
                  int targetBorder = 0);

// Straight RGBA bytes to ARGB8888 words, for uploading a picture unchanged.
std::vector<std::uint32_t> toArgb(const art::Image& src, bool* opaque = nullptr);

}  // namespace zv::sdl
