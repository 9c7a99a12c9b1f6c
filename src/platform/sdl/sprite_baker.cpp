/*
 * Turns pictures into 32-bit pixels with straight alpha, alpha in the top byte. bakeSprite()
 * premultiplies the source into a Cairo surface, scales it to the target size whole or as nine
 * pieces through part(), then divides the alpha out again and applies the tint. toArgb() only
 * reorders the channels, without Cairo, scaling or tint.
 */
#include "platform/sdl/sprite_baker.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace zv::sdl {

namespace {

std::uint8_t unit(float v) {
  if (!(v > 0)) return 0;  // NaN as well
  return v >= 1 ? 255 : std::uint8_t(v * 255.f + 0.5f);
}

// Straight RGBA to a premultiplied Cairo surface.
cairo_surface_t* surfaceOf(const art::Image& img) {
  // The caller owns the returned surface and must destroy it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
    const std::uint8_t* p = &img.rgba[std::size_t(y) * img.width * 4];
    for (int x = 0; x < img.width; ++x, p += 4) {
      const unsigned a = p[3];
      // Cairo expects colour already multiplied by alpha; adding 127 rounds to nearest. Red 200 at
      // alpha 128 gives (25600 + 127) / 255 = 100.
      row[x] = a << 24 | ((p[0] * a + 127) / 255) << 16 | ((p[1] * a + 127) / 255) << 8 |
               ((p[2] * a + 127) / 255);
    }
  }
  // Cairo must be told that the pixels were written behind its back, or it may go on using stale
  // contents.
  cairo_surface_mark_dirty(s);
  return s;
}

// Draws the source rectangle (sx0, sy0)-(sx1, sy1) into the target rectangle.
// The source part is sampled on its own, its edge pixels repeated outwards,
// so that a stretched middle never blends in the border beside it.
void part(cairo_t* cr, cairo_surface_t* src, double sx0, double sy0, double sx1, double sy1,
          double dx0, double dy0, double dx1, double dy1) {
  // Empty pieces are normal: a target 20 wide with a border of 10 has no middle column. Returning
  // here also keeps the scale below from dividing by zero.
  if (sx1 <= sx0 || sy1 <= sy0 || dx1 <= dx0 || dy1 <= dy0) return;
  cairo_surface_t* piece = cairo_surface_create_for_rectangle(src, sx0, sy0, sx1 - sx0, sy1 - sy0);
  cairo_save(cr);
  // The clip is set in target coordinates, before the translate and scale. Without it the padded
  // pattern would paint over the whole target.
  cairo_rectangle(cr, dx0, dy0, dx1 - dx0, dy1 - dy0);
  cairo_clip(cr);
  cairo_translate(cr, dx0, dy0);
  cairo_scale(cr, (dx1 - dx0) / (sx1 - sx0), (dy1 - dy0) / (sy1 - sy0));
  cairo_set_source_surface(cr, piece, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(piece);
}

}  // namespace

// The result is at least 1 by 1 pixel, and fully transparent when the source is empty. A border of
// zero on either side means a plain stretch.
Sprite bakeSprite(const art::Image& src, int width, int height, Color tint, int sourceBorder,
                  int targetBorder) {
  Sprite out;
  out.width = std::max(1, width);
  out.height = std::max(1, height);
  out.argb.assign(std::size_t(out.width) * out.height, 0);
  if (src.empty()) return out;

  cairo_surface_t* from = surfaceOf(src);
  cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height);
  cairo_t* cr = cairo_create(to);
  const double sw = src.width, sh = src.height, tw = out.width, th = out.height;
  // At most half the shorter side, so the source's border strips cannot cross.
  int sb = std::clamp(sourceBorder, 0, std::min(src.width, src.height) / 2);
  if (sb > 0 && targetBorder > 0) {
    // Borders never overlap: a box smaller than two borders shrinks them.
    const double tb = std::min({double(targetBorder), tw / 2, th / 2});
    // Cut lines in the source (xs, ys) and where they land in the target (xd, yd). A 64 wide
    // source with border 16, drawn 200 wide with border 30, maps 0, 16, 48, 64 to 0, 30, 170, 200:
    // the corners scale by the border ratio and the middle takes up the rest.
    const double xs[4] = {0, double(sb), sw - sb, sw}, ys[4] = {0, double(sb), sh - sb, sh};
    const double xd[4] = {0, tb, tw - tb, tw}, yd[4] = {0, tb, th - tb, th};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        part(cr, from, xs[i], ys[j], xs[i + 1], ys[j + 1], xd[i], yd[j], xd[i + 1], yd[j + 1]);
  } else {
    part(cr, from, 0, 0, sw, sh, 0, 0, tw, th);
  }
  cairo_destroy(cr);
  // Finishes pending drawing before the pixels are read directly.
  cairo_surface_flush(to);

  // Premultiplied to straight alpha, times the tint.
  const float tr = std::clamp(tint.r, 0.f, 1.f), tg = std::clamp(tint.g, 0.f, 1.f),
              tb = std::clamp(tint.b, 0.f, 1.f), ta = std::clamp(tint.a, 0.f, 1.f);
  const unsigned char* data = cairo_image_surface_get_data(to);
  const int stride = cairo_image_surface_get_stride(to);
  bool opaque = true;
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    std::uint32_t* dst = &out.argb[std::size_t(y) * out.width];
    for (int x = 0; x < out.width; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      // Nothing can be divided out of a zero alpha, and the pixel is invisible anyway.
      if (a == 0) {
        dst[x] = 0;
        opaque = false;
        continue;
      }
      const float k = 1.f / float(a);  // channels come back in 0..1
      // Undoes the premultiply: a stored 100 at alpha 128 is 0.78, which with a white tint comes
      // out as 199.
      const float r = float((p >> 16) & 255) * k, g = float((p >> 8) & 255) * k,
                  b = float(p & 255) * k;
      const std::uint32_t oa = unit(float(a) / 255.f * ta);
      // Tint alpha counts too, so a solid picture drawn with a faded tint is not opaque.
      if (oa != 255) opaque = false;
      dst[x] = oa << 24 | std::uint32_t(unit(r * tr)) << 16 | std::uint32_t(unit(g * tg)) << 8 |
               unit(b * tb);
    }
  }
  out.opaque = opaque;
  cairo_surface_destroy(to);
  cairo_surface_destroy(from);
  return out;
}

// Negative sizes count as zero, and pixels beyond the end of a short rgba buffer stay zero. The
// opaque pointer may be null.
std::vector<std::uint32_t> toArgb(const art::Image& src, bool* opaque) {
  std::vector<std::uint32_t> out(std::size_t(std::max(0, src.width)) * std::max(0, src.height));
  bool all = true;
  for (std::size_t i = 0; i < out.size() && i * 4 + 3 < src.rgba.size(); ++i) {
    const std::uint8_t* p = &src.rgba[i * 4];
    if (p[3] != 255) all = false;
    out[i] =
        std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
  if (opaque) *opaque = all;
  return out;
}

}  // namespace zv::sdl
