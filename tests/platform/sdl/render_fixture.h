#pragma once
// Draws scenes of the headless host into memory with SDL's software renderer,
// at the design size (one output pixel per design pixel), so that tests can
// read back what the window would show. Pictures come from a test source:
// "solid/RRGGBB" is a 32 x 32 square of that colour, "ring/RRGGBB" the same
// with an 8-pixel white border marked for nine-slicing, "white" is white,
// "empty/..." gives nothing (and so the placeholder); other names are the
// art library's.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <memory>
#include <string>

#include "platform/sdl/font_files.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_renderer.h"
#include "support/engine_fixture.h"

namespace zv::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(Rgb a, Rgb b) = default;
  bool near(Rgb o, int tolerance = 6) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
           std::abs(b - o.b) <= tolerance;
  }
};
inline std::ostream& operator<<(std::ostream& o, Rgb c) {
  return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline sdl::SourcePicture testPicture(const std::string& name) {
  sdl::SourcePicture p;
  auto hexAt = [&](std::size_t at) { return std::stoul(name.substr(at, 6), nullptr, 16); };
  unsigned long rgb = 0;
  int border = 0;
  if (name == "white")
    rgb = 0xFFFFFF;
  else if (name.rfind("solid/", 0) == 0 && name.size() == 12)
    rgb = hexAt(6);
  else if (name.rfind("ring/", 0) == 0 && name.size() == 11)
    rgb = hexAt(5), border = 8;
  else if (name.rfind("empty/", 0) == 0)
    return p;
  else
    return sdl::artPictures("")(name);
  p.image.width = p.image.height = 32;
  p.image.rgba.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool edge =
          border && (x < border || y < border || x >= 32 - border || y >= 32 - border);
      std::uint8_t* px = &p.image.rgba[(std::size_t(y) * 32 + x) * 4];
      px[0] = edge ? 255 : std::uint8_t(rgb >> 16);
      px[1] = edge ? 255 : std::uint8_t(rgb >> 8);
      px[2] = edge ? 255 : std::uint8_t(rgb);
      px[3] = 255;
    }
  p.slice = border;
  return p;
}

class RenderFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_EQ(TTF_Init(), 0);
    surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    pictures = std::make_unique<sdl::PictureStore>(host->log(), testPicture);
    sprites = std::make_unique<sdl::SpriteCache>(renderer, host->log());
    text =
        std::make_unique<sdl::TextRenderer>(renderer, host->log(), sdl::loadLabelFont(host->log()));
    draw = std::make_unique<sdl::SceneRenderer>(renderer, *pictures, *sprites, *text);
  }
  void TearDown() override {
    draw.reset();
    text.reset();
    sprites.reset();
    pictures.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    TTF_Quit();
    art::releaseCaches();
  }
  // Opens a scene made of the given nodes under a 720 x 1280 "Canvas".
  void scene(const std::string& nodes) {
    layout("T",
           R"({"nodes": [{"name": "Canvas", "size": [720, 1280], "children": [)" + nodes + "]}]}");
    ASSERT_FALSE(engine().openScene("T"));
  }
  // Clears to black and draws the current scene once.
  void frame(sdl::RenderState state = {}) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    sprites->beginFrame(++frames);
    text->beginFrame(frames);
    pictures->beginFrame(frames);
    draw->draw(*engine().scene(), sdl::CanvasView(720, 1280), state);
    SDL_RenderFlush(renderer);
  }
  // The pixel at a design point (origin at the centre, y up).
  Rgb at(float x, float y) const {
    const int px = int(x + 360), py = int(640 - y);
    const auto* row =
        static_cast<const std::uint8_t*>(surface->pixels) + std::size_t(py) * surface->pitch;
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[px];
    return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
  }
  // Pixels in the design rectangle that are not black.
  int inked(float x0, float y0, float x1, float y1) const {
    int n = 0;
    for (float y = y0; y < y1; ++y)
      for (float x = x0; x < x1; ++x)
        if (!(at(x, y) == Rgb{})) ++n;
    return n;
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<sdl::PictureStore> pictures;
  std::unique_ptr<sdl::SpriteCache> sprites;
  std::unique_ptr<sdl::TextRenderer> text;
  std::unique_ptr<sdl::SceneRenderer> draw;
  std::int64_t frames = 0;
};

inline constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kBlack{},
    kWhite{255, 255, 255};

}  // namespace zv::test
