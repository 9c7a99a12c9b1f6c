#pragma once
// TextRenderer: labels drawn from cached glyph atlases, one per font size in
// use. Sizes are rounded to a ladder of pixel sizes so that a label being
// scaled by a tween reuses atlases instead of making one per frame; the
// glyphs are then drawn scaled by what is left. Atlases unused for a while
// are let go.
//
// Layout: UTF-8 (invalid bytes become '?'), wrapped at spaces to the box
// width (a word longer than the box breaks between letters), explicit line
// breaks kept; lines aligned left, centre or right and the block placed at
// the top, middle or bottom of the box. Text that does not fit its box is
// drawn smaller, as far as kMinFit of its size (and then, if asked, cut short).
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/math.h"
#include "platform/sdl/font_files.h"
#include "platform/sdl/glyph_atlas.h"

namespace zv::sdl {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// "left", "center", "upper right", "lower left", "top", "bottom" ... as a layout gives them.
void parseAlign(std::string_view text, HAlign& h, VAlign& v);

// A box on the output: centre, size and rotation (degrees, counter-clockwise
// as seen, the scene graph's sense).
struct TextBox {
  float cx = 0, cy = 0, width = 0, height = 0, angle = 0;
};

struct TextStyle {
  float pixelSize = 32;  // on the output
  Color color{0, 0, 0, 1};
  HAlign h = HAlign::Center;
  VAlign v = VAlign::Middle;
  bool wrap = true;
  // Shrinks the text (down to kMinFit of its size) when a word is wider than
  // the box or, in a box with a height, the lines are taller than it.
  bool fit = true;
  // With fit, on a line that is still too wide at kMinFit: the end is cut
  // off and "…" put in its place.
  bool ellipsis = false;
};

inline constexpr float kMinFit = 0.6f;

class TextRenderer {
 public:
  TextRenderer(SDL_Renderer* renderer, Log& log, FontFile font);
  ~TextRenderer();

  bool available() const { return font_.usable(); }

  // Draws text into box.
  void draw(std::string_view utf8, const TextStyle& style, const TextBox& box);
  // Width in output pixels of one unwrapped line of text.
  float lineWidth(std::string_view utf8, float pixelSize);
  // One line for a text input: left aligned, vertically centred, clipped to
  // clip, scrolled so that the caret (a code point index, or -1 for none)
  // stays inside; draws the caret as a bar when caret >= 0 and showCaret
  // (off in its blink, the text keeps its place).
  void drawField(std::string_view utf8, float pixelSize, Color color, const SDL_Rect& clip,
                 int caret, Color caretColor, bool showCaret = true);
  // The caret position (code points) nearest output x in a line that
  // drawField lays out with the same arguments.
  int fieldCaretAt(std::string_view utf8, float pixelSize, const SDL_Rect& clip, int caret,
                   float x);

  // Starts a frame: atlases unused for a few seconds are let go.
  void beginFrame(std::int64_t frame);
  // Drops every atlas (the renderer lost its textures).
  void clear() { atlases_.clear(); }
  std::size_t atlasCount() const { return atlases_.size(); }
  std::size_t bytes() const;

  static std::u32string decode(std::string_view utf8);

 private:
  struct Placed {
    char32_t cp;
    float x;  // pen position from the line start, in atlas pixels
  };
  struct Line {
    std::vector<Placed> glyphs;
    float width = 0;
  };
  struct Atlas {
    std::unique_ptr<GlyphAtlas> atlas;
    std::int64_t lastUsed = 0;
  };
  GlyphAtlas* atlasFor(float pixelSize, float& scale);
  // A text input's line as drawField places it: where each code point
  // starts (pen, in atlas pixels) and the line's left edge on the output.
  struct FieldLine {
    GlyphAtlas* atlas = nullptr;
    float scale = 1;
    std::u32string text;
    std::vector<float> pen;
    float left = 0;
  };
  FieldLine fieldLine(std::string_view utf8, float pixelSize, const SDL_Rect& clip, int caret);
  struct Fit {
    float factor;  // the size factor at which text fits the box (1: as it is)
    std::int64_t lastUsed;
    bool cut = false;  // with ellipsis: shown holds the text cut short
    std::u32string shown;
  };
  const Fit& fitOf(const std::u32string& text, const TextStyle& style, const TextBox& box);
  // text's longest start that, with an ellipsis, fits width at the atlas's size.
  std::u32string cutShort(GlyphAtlas& a, float scale, const std::u32string& text, float width);
  std::vector<Line> layout(GlyphAtlas& a, const std::u32string& text, float maxWidth);
  void drawGlyph(GlyphAtlas& a, char32_t cp, float penX, float lineTop, float scale,
                 const TextBox& box, Color color);

  SDL_Renderer* renderer_;
  Log& log_;
  FontFile font_;
  std::map<int, Atlas> atlases_;
  std::map<std::string, Fit> fits_;  // by text, size and box
  std::int64_t frame_ = 0;
  bool reported_ = false;
};

}  // namespace zv::sdl
