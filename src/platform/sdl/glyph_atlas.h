#pragma once
// GlyphAtlas: the glyphs of one font at one pixel size, rendered once with
// SDL_ttf into shared atlas textures (white, with alpha) and drawn tinted.
// Glyphs are packed in shelves; a full page starts another. The first page is
// small, sized for a few dozen glyphs of the font's size (a label's worth),
// and each further page doubles, up to kPage: most sizes only ever show a few
// words, and a page is kept in memory whatever it holds.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <vector>

namespace zv::sdl {

struct Glyph {
  SDL_Texture* page = nullptr;  // null for glyphs with nothing to draw (spaces)
  SDL_Rect src{};               // in the page
  int dx = 0, dy = 0;           // top left of src from the pen, y down from the line top
  int advance = 0;
};

class GlyphAtlas {
 public:
  // Takes ownership of font, opened at pixelSize.
  GlyphAtlas(SDL_Renderer* renderer, TTF_Font* font, int pixelSize);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // The glyph for a code point; one the font lacks comes out as '?'.
  const Glyph& glyph(char32_t cp);
  int kerning(char32_t a, char32_t b);
  int pixelSize() const { return size_; }
  int lineSkip() const { return lineSkip_; }
  int height() const { return height_; }
  std::size_t bytes() const;
  std::size_t pageCount() const { return pages_.size(); }

  static constexpr int kPage = 512;  // the largest page side

 private:
  Glyph render(char32_t cp);
  bool place(int w, int h, SDL_Rect& out);

  SDL_Renderer* renderer_;
  TTF_Font* font_;
  int size_, lineSkip_, height_;
  std::map<char32_t, Glyph> glyphs_;
  struct Page {
    SDL_Texture* texture;
    int side;
  };
  std::vector<Page> pages_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace zv::sdl
