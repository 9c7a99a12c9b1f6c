/*
 * Renders a glyph the first time it is asked for, packs its inked box into a texture page and
 * caches the result by code point. On a miss glyph() calls render(), which rasterises with
 * SDL_ttf, trims the empty margin and asks place() for a spot. Only the last page takes new
 * glyphs, so the shelf fields describe that page alone. The atlas must be destroyed before its
 * renderer and before SDL_ttf is shut down.
 */
#include "platform/sdl/glyph_atlas.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zv::sdl {

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer, TTF_Font* font, int pixelSize)
    : renderer_(renderer),
      font_(font),
      size_(pixelSize),
      lineSkip_(TTF_FontLineSkip(font)),
      height_(TTF_FontHeight(font)) {}

GlyphAtlas::~GlyphAtlas() {
  for (const Page& p : pages_) SDL_DestroyTexture(p.texture);
  TTF_CloseFont(font_);
}

std::size_t GlyphAtlas::bytes() const {
  std::size_t n = 0;
  for (const Page& p : pages_) n += std::size_t(p.side) * p.side * 4;
  return n;
}

namespace {
// Doubles from 64 and stops at kPage: 100 gives 128, 600 gives 512.
int powerOfTwoAtLeast(int v) {
  int p = 64;
  while (p < v && p < GlyphAtlas::kPage) p *= 2;
  return p;
}
}  // namespace

const Glyph& GlyphAtlas::glyph(char32_t cp) {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  // render() may itself add '?' to the map. Entries of a std::map do not move, so references
  // handed out earlier stay good.
  return glyphs_.emplace(cp, render(cp)).first->second;
}

int GlyphAtlas::kerning(char32_t a, char32_t b) {
  return TTF_GetFontKerningSizeGlyphs32(font_, a, b);
}

// Fails for a glyph too big for the largest page or when no texture can be made; the caller then
// keeps the advance but has nothing to draw. One free pixel around each glyph keeps linear
// filtering from picking up its neighbours.
bool GlyphAtlas::place(int w, int h, SDL_Rect& out) {
  if (w > kPage - 2 || h > kPage - 2) return false;
  const int side = pages_.empty() ? 0 : pages_.back().side;
  // On a page of side 128 with shelfX_ at 100, a glyph 30 wide would need 131, so a new shelf
  // starts below the tallest glyph of this one.
  if (!pages_.empty() && shelfX_ + w + 1 > side) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 1;
    shelfH_ = 0;
  }
  if (pages_.empty() || shelfY_ + h + 1 > side) {
    // About five glyphs across the first page; then each page doubles.
    const int want = pages_.empty() ? 5 * std::max(size_, height_) : 2 * side;
    // With height_ 20 and size_ 16, want is 100 and the first page is 128; the next are 256, 512
    // and then 512 again.
    const int next = powerOfTwoAtLeast(std::max({want, w + 2, h + 2}));
    SDL_Texture* page = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, next, next);
    if (!page) return false;
    // The empty pixels are transparent white, not black, so filtering at a glyph's edge does not
    // darken it.
    std::vector<std::uint32_t> clear(std::size_t(next) * next, 0x00FFFFFFu);
    SDL_UpdateTexture(page, nullptr, clear.data(), next * 4);
    SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(page, SDL_ScaleModeLinear);
    pages_.push_back({page, next});
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
  }
  out = {shelfX_, shelfY_, w, h};
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

Glyph GlyphAtlas::render(char32_t cp) {
  Glyph g;
  if (!TTF_GlyphIsProvided32(font_, cp)) {
    // Without this test a font that lacks '?' would recurse for ever. Other unknown code points
    // copy the '?' entry and share its place in the page.
    if (cp == U'?') return g;
    g = glyph(U'?');
    return g;
  }
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
  SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
  if (!s) return g;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return g;
  // Keep only the inked box of the line-high surface.
  int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
  SDL_LockSurface(argb);
  auto px = [&](int x, int y) {
    return static_cast<const std::uint32_t*>(argb->pixels)[std::size_t(y) * (argb->pitch / 4) + x];
  };
  for (int y = 0; y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x)
      if (px(x, y) >> 24) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  // A blank glyph such as a space leaves x1 at -1 and keeps a null page with its advance.
  if (x1 >= x0) {
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    SDL_Rect r;
    if (place(w, h, r)) {
      std::vector<std::uint32_t> ink(std::size_t(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ink[std::size_t(y) * w + x] = px(x0 + x, y0 + y);
      // place() may have just added a page, and r always lies in the last one.
      SDL_UpdateTexture(pages_.back().texture, &r, ink.data(), w * 4);
      g.page = pages_.back().texture;
      g.src = r;
      // The blended surface starts at the pen, or at minx when the glyph
      // reaches left of it.
      g.dx = x0 + std::min(0, minx);
      g.dy = y0;
    }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return g;
}

}  // namespace zv::sdl
