/*
 * Turns UTF-8 text into glyph copies on an SDL renderer. Drawing a label decodes the bytes, looks
 * up a size factor that makes the text fit its box, picks an atlas for that size, lays the text
 * out and then copies one glyph at a time. Layout works in atlas pixels, and the scale from
 * atlasFor converts its results to output pixels. The text input methods share a separate
 * single-line layout, so that drawing and hit testing agree. Atlases and fit results are cached
 * and stamped with the frame number that beginFrame stores, which is also where stale ones are
 * dropped.
 */
#include "platform/sdl/text_renderer.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::sdl {

namespace {

// The atlas size for a wanted pixel size: exact up to 40, then in steps.
int bucketOf(float px) {
  // Written as a negation so that NaN lands here too and never reaches lround.
  if (!(px > 6)) return 6;
  if (px <= 40) return int(std::lround(px));
  // Multiples of 4 up to 100, then of 8 up to 240: 50 gives 52, 101 gives 104, and 300 stays at
  // 240 and is drawn enlarged.
  if (px <= 100) return int(std::lround(px / 4)) * 4;
  return std::min(240, int(std::lround(px / 8)) * 8);
}

bool contains(std::string_view s, std::string_view word) {
  return s.find(word) != std::string_view::npos;
}

}  // namespace

// Searches for words anywhere in the text, case-sensitively, so "upper right" gives Top and Right.
// The first match in each chain wins, and an axis that is not mentioned falls back to Center or
// Middle.
void parseAlign(std::string_view t, HAlign& h, VAlign& v) {
  h = contains(t, "left") ? HAlign::Left : contains(t, "right") ? HAlign::Right : HAlign::Center;
  v = contains(t, "upper") || contains(t, "top")      ? VAlign::Top
      : contains(t, "lower") || contains(t, "bottom") ? VAlign::Bottom
                                                      : VAlign::Middle;
}

std::u32string TextRenderer::decode(std::string_view s) {
  static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};  // no overlong forms
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Stays -1 for a byte that cannot start a sequence (a stray continuation byte, or 0xF8 and
    // above), which makes ok false below.
    int extra = -1;
    char32_t cp = 0;
    if (c < 0x80)
      extra = 0, cp = c;
    else if ((c & 0xE0) == 0xC0)
      extra = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
      extra = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
      extra = 3, cp = c & 0x07;
    // The whole sequence must lie inside the string before its continuation bytes are read. E2 82
    // at the end of the text wants two more bytes and has one, so each of the two becomes its own
    // '?'.
    bool ok = extra >= 0 && i + std::size_t(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
      ok = (cc & 0xC0) == 0x80;
      cp = cp << 6 | (cc & 0x3F);
    }
    // Rejects overlong forms, values past the Unicode range and surrogates. C0 80 decodes to 0,
    // below the least value 0x80 for two bytes, and is refused.
    if (ok) ok = cp >= kLeast[extra] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!ok) {
      out.push_back(U'?');  // one stand-in per bad byte, then resynchronise
      ++i;
      continue;
    }
    out.push_back(cp);
    i += std::size_t(extra) + 1;
  }
  return out;
}

// The renderer and the log are only borrowed and must outlive this object.
TextRenderer::TextRenderer(SDL_Renderer* renderer, Log& log, FontFile font)
    : renderer_(renderer), log_(log), font_(std::move(font)) {}

TextRenderer::~TextRenderer() = default;

std::size_t TextRenderer::bytes() const {
  std::size_t n = 0;
  for (auto& [size, a] : atlases_) n += a.atlas->bytes();
  return n;
}

// Stores the frame that later lookups stamp on what they use; the sweep itself runs on frame
// numbers divisible by 60. It frees atlases, so no pointer from atlasFor and no reference from
// fitOf may be held across it.
void TextRenderer::beginFrame(std::int64_t frame) {
  frame_ = frame;
  if (frame % 60 != 0) return;
  std::erase_if(atlases_, [&](auto& e) { return frame - e.second.lastUsed > 600; });
  std::erase_if(fits_, [&](auto& e) { return frame - e.second.lastUsed > 600; });
}

// Finds or makes the atlas for the rounded size and sets scale to what is left: 50 wanted uses the
// 52 atlas at about 0.96. Returns null when the font cannot be opened, which each caller must
// check. Adding further atlases leaves earlier pointers valid, since map entries do not move.
GlyphAtlas* TextRenderer::atlasFor(float pixelSize, float& scale) {
  const int size = bucketOf(pixelSize);
  scale = pixelSize > 0 ? pixelSize / float(size) : 1.f;
  auto it = atlases_.find(size);
  if (it == atlases_.end()) {
    // The font reads from this memory for as long as it is open, so font_.bytes must not change or
    // go away before then. The 1 passed to TTF_OpenFontRW makes SDL_ttf close the stream itself.
    SDL_RWops* rw = SDL_RWFromConstMem(font_.bytes.data(), int(font_.bytes.size()));
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!f) {
      // Only the first failure is logged, whatever the size; otherwise a broken font would log on
      // every draw.
      if (!reported_) {
        reported_ = true;
        log_.error("Text", "font " + font_.path + " cannot be opened at size " +
                               std::to_string(size) + ": " + TTF_GetError());
      }
      return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    it = atlases_.emplace(size, Atlas{std::make_unique<GlyphAtlas>(renderer_, f, size), 0}).first;
  }
  it->second.lastUsed = frame_;
  return it->second.atlas.get();
}

// Breaks text into lines no wider than maxWidth, in atlas pixels; an infinite maxWidth leaves only
// the explicit breaks. The result has at least one line, even for empty text, and callers rely on
// that when they compute lines.size() - 1.
std::vector<TextRenderer::Line> TextRenderer::layout(GlyphAtlas& a, const std::u32string& text,
                                                     float maxWidth) {
  std::vector<Line> lines(1);
  auto place = [&](Line& line, char32_t cp, char32_t prev) {
    float x = line.width;
    if (prev) x += float(a.kerning(prev, cp));
    line.glyphs.push_back({cp, x});
    line.width = x + float(a.glyph(cp).advance);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = text[i];
    if (c == U'\n') {
      lines.emplace_back();
      ++i;
      continue;
    }
    if (c == U' ' || c == U'\t') {
      Line& line = lines.back();
      // Spaces at the start of a line are dropped, and a tab counts as one space.
      if (!line.glyphs.empty()) place(line, U' ', 0);
      ++i;
      continue;
    }
    if (c < 0x20) {
      ++i;
      continue;
    }
    // A word: measured whole, moved to a new line when it does not fit.
    std::size_t end = i;
    while (end < text.size() && text[end] != U' ' && text[end] != U'\t' && text[end] != U'\n')
      ++end;
    Line word;
    for (std::size_t k = i; k < end; ++k)
      if (text[k] >= 0x20) place(word, text[k], word.glyphs.empty() ? 0 : word.glyphs.back().cp);
    Line* line = &lines.back();
    if (line->width + word.width > maxWidth && !line->glyphs.empty()) {
      // Trailing spaces do not count against the width.
      while (!line->glyphs.empty() && line->glyphs.back().cp == U' ') {
        // The width goes back to where the removed space began. With advances of 10 and a limit of
        // 35, "ab cd" reaches 30 after the space; "cd" would make 50, so the first line is trimmed
        // to 20 and "cd" starts the next.
        line->width = line->glyphs.back().x;
        line->glyphs.pop_back();
      }
      lines.emplace_back();
      line = &lines.back();
    }
    for (const Placed& g : word.glyphs) {
      // The test for a width above 0 lets a line take at least one glyph, so a box narrower than a
      // letter does not produce empty lines.
      if (line->width > 0 && line->width + float(a.glyph(g.cp).advance) > maxWidth &&
          word.width > maxWidth) {
        lines.emplace_back();  // a word wider than the box breaks between letters
        line = &lines.back();
      }
      place(*line, g.cp, 0);
    }
    i = end;
  }
  // Trailing spaces would otherwise push centred and right-aligned lines to the left.
  for (Line& l : lines)
    while (!l.glyphs.empty() && l.glyphs.back().cp == U' ') {
      l.width = l.glyphs.back().x;
      l.glyphs.pop_back();
    }
  return lines;
}

void TextRenderer::drawGlyph(GlyphAtlas& a, char32_t cp, float penX, float lineTop, float scale,
                             const TextBox& box, Color color) {
  const Glyph& g = a.glyph(cp);
  if (!g.page) return;
  // Colour and alpha are state of the page texture, which glyphs share, so they are set again
  // before each copy. Adding 0.5 rounds to nearest: 0.5 becomes 128.
  SDL_SetTextureColorMod(g.page, Uint8(std::clamp(color.r, 0.f, 1.f) * 255.f + 0.5f),
                         Uint8(std::clamp(color.g, 0.f, 1.f) * 255.f + 0.5f),
                         Uint8(std::clamp(color.b, 0.f, 1.f) * 255.f + 0.5f));
  SDL_SetTextureAlphaMod(g.page, Uint8(std::clamp(color.a, 0.f, 1.f) * 255.f + 0.5f));
  // Offsets from the box centre, as the rotation below needs them.
  const float lx = penX + float(g.dx) * scale, ly = lineTop + float(g.dy) * scale;
  const float w = float(g.src.w) * scale, h = float(g.src.h) * scale;
  if (box.angle == 0) {
    SDL_FRect d{box.cx + lx, box.cy + ly, w, h};
    // At exact size, whole pixels keep the glyphs sharp; scaled glyphs keep their fractions so
    // that they move smoothly.
    if (scale == 1) d.x = std::round(d.x), d.y = std::round(d.y);
    SDL_RenderCopyF(renderer_, g.page, &g.src, &d);
    return;
  }
  // Rotate the glyph's centre about the box centre, then the glyph itself.
  const float r = box.angle * 3.14159265f / 180.f, c = std::cos(r), s = std::sin(r);
  // With y pointing down, this turns counter-clockwise: at 90 degrees a centre at (10, 0) goes to
  // (0, -10), straight up. SDL's own angle runs clockwise, hence the minus sign in the copy call.
  const float mx = lx + w / 2, my = ly + h / 2;
  const float rx = mx * c + my * s, ry = -mx * s + my * c;
  SDL_FRect d{box.cx + rx - w / 2, box.cy + ry - h / 2, w, h};
  SDL_RenderCopyExF(renderer_, g.page, &g.src, &d, -box.angle, nullptr, SDL_FLIP_NONE);
}

// Tries sizes from full down to kMinFit in steps of 0.05 and remembers the first that fits, or the
// smallest if none does. The reference points into fits_ or to a static value and holds until
// beginFrame drops the entry.
const TextRenderer::Fit& TextRenderer::fitOf(const std::u32string& text, const TextStyle& style,
                                             const TextBox& box) {
  static const Fit kAsItIs{1, 0};
  if (!style.fit || !(box.width > 0)) return kAsItIs;
  // The key holds what affects the fit, with the size in quarter pixels and the box in whole ones,
  // so tiny changes reuse a result. Colour, alignment and angle do not matter here. A new style
  // field that changes the layout must be added.
  std::string key(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char32_t));
  key += "|" + std::to_string(int(style.pixelSize * 4)) + "|" + std::to_string(int(box.width)) +
         "|" + std::to_string(int(box.height)) + (style.wrap ? "w" : "") +
         (style.ellipsis ? "e" : "");
  if (auto it = fits_.find(key); it != fits_.end()) {
    it->second.lastUsed = frame_;
    return it->second;
  }
  Fit fit{1, frame_};
  bool broken = false;
  // The small margin absorbs the rounding error of repeated subtraction, so that the step at 0.6
  // is still tried.
  for (float k = 1; k >= kMinFit - 0.001f; k -= 0.05f) {
    fit.factor = k;
    float scale = 1;
    GlyphAtlas* a = atlasFor(style.pixelSize * k, scale);
    if (!a) break;
    const float inf = std::numeric_limits<float>::infinity();
    const auto lines = layout(*a, text, style.wrap ? box.width / scale : inf);
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width * scale);
    const float tall =
        float(a->lineSkip()) * scale * float(lines.size() - 1) + float(a->height()) * scale;
    // Words that had to break between letters, or lines taller than the box.
    broken = widest > box.width + 0.5f;
    // More line breaks than separators means that some word was split: "Settings" on two lines has
    // one break and no separator.
    if (style.wrap) {
      std::size_t words = 0, breaks = lines.size() - 1;
      for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == U' ' || text[i] == U'\n') ++words;
      broken = broken || breaks > words;
    }
    // A single line is never too tall, and a box without a height sets no limit. The 5% slack lets
    // a block of 75 pass in a box of 72, where the limit is 75.6.
    const bool tooTall = box.height > 0 && lines.size() > 1 && tall > box.height * 1.05f;
    if (!broken && !tooTall) break;
  }
  if (broken && style.ellipsis && !style.wrap) {
    float scale = 1;
    if (GlyphAtlas* a = atlasFor(style.pixelSize * fit.factor, scale)) {
      fit.cut = true;
      fit.shown = cutShort(*a, scale, text, box.width);
    }
  }
  return fits_[key] = std::move(fit);
}

// Drops code points from the end of the first line until the rest fits with the ellipsis. If
// nothing fits, the ellipsis alone is returned, even when it is wider than the box.
std::u32string TextRenderer::cutShort(GlyphAtlas& a, float scale, const std::u32string& text,
                                      float width) {
  const float inf = std::numeric_limits<float>::infinity();
  auto wide = [&](const std::u32string& s) {
    float w = 0;
    for (const Line& l : layout(a, s, inf)) w = std::max(w, l.width * scale);
    return w;
  };
  std::u32string kept = text.substr(0, text.find(U'\n'));
  while (!kept.empty()) {
    // One code point goes before the first measurement, and then any spaces, so the ellipsis
    // follows a letter directly.
    kept.pop_back();
    while (!kept.empty() && kept.back() == U' ') kept.pop_back();
    if (wide(kept + U'\u2026') <= width + 0.5f) break;
  }
  return kept + U'\u2026';
}

void TextRenderer::draw(std::string_view utf8, const TextStyle& given, const TextBox& box) {
  // The negated comparisons also turn away NaN.
  if (!available() || utf8.empty() || !(given.pixelSize >= 1) || !(given.color.a > 0)) return;
  std::u32string text = decode(utf8);
  TextStyle style = given;
  // The fit is looked up with the given size, before the factor is applied to the copy of the
  // style.
  const Fit& fit = fitOf(text, given, box);
  style.pixelSize *= fit.factor;
  if (fit.cut) text = fit.shown;
  float scale = 1;
  GlyphAtlas* a = atlasFor(style.pixelSize, scale);
  if (!a) return;
  const float wrapAt =
      style.wrap && box.width > 0 ? box.width / scale : std::numeric_limits<float>::infinity();
  const std::vector<Line> lines = layout(*a, text, wrapAt);
  const float lineH = float(a->lineSkip()) * scale;
  // The last line counts with its glyph height instead of the full line skip, so no empty gap
  // below it shifts the block.
  const float blockH = lineH * float(lines.size() - 1) + float(a->height()) * scale;
  float top = -blockH / 2;
  if (style.v == VAlign::Top) top = -box.height / 2;
  if (style.v == VAlign::Bottom) top = box.height / 2 - blockH;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float w = lines[i].width * scale;
    float x0 = -w / 2;
    if (style.h == HAlign::Left) x0 = -box.width / 2;
    if (style.h == HAlign::Right) x0 = box.width / 2 - w;
    for (const Placed& g : lines[i].glyphs)
      drawGlyph(*a, g.cp, x0 + g.x * scale, top + float(i) * lineH, scale, box, style.color);
  }
}

// For text with line breaks this is the widest line. Trailing spaces are not counted, because
// layout trims them.
float TextRenderer::lineWidth(std::string_view utf8, float pixelSize) {
  if (!available()) return 0;
  float scale = 1;
  GlyphAtlas* a = atlasFor(pixelSize, scale);
  if (!a) return 0;
  float w = 0;
  for (const Line& l : layout(*a, decode(utf8), std::numeric_limits<float>::infinity()))
    w = std::max(w, l.width);
  return w * scale;
}

// Shared by drawField and fieldCaretAt. A null atlas in the result means there is nothing to draw,
// and text and pen are then empty.
TextRenderer::FieldLine TextRenderer::fieldLine(std::string_view utf8, float pixelSize,
                                                const SDL_Rect& clip, int caret) {
  FieldLine l;
  if (!available() || clip.w <= 0 || clip.h <= 0) return l;
  l.atlas = atlasFor(pixelSize, l.scale);
  if (!l.atlas) return l;
  GlyphAtlas& a = *l.atlas;
  l.text = decode(utf8);
  // Replaced one for one, so caret indices still match the text.
  for (char32_t& c : l.text)
    if (c == U'\n' || c == U'\t') c = U' ';
  // One line: the glyphs placed in order, spaces kept.
  l.pen.assign(l.text.size() + 1, 0);
  for (std::size_t i = 0; i < l.text.size(); ++i) {
    float x = l.pen[i];
    if (i > 0) x += float(a.kerning(l.text[i - 1], l.text[i]));
    l.pen[i] = x;
    l.pen[i + 1] = x + float(a.glyph(l.text[i]).advance);
  }
  const float pad = std::max(2.f, pixelSize * 0.15f);
  const int at = std::clamp(caret, 0, int(l.text.size()));
  // The scroll follows from the caret alone and is not remembered between calls. With a clip 100
  // wide and a pad of 4.8, a caret at 120 scrolls by 29.6 and ends up 4.8 inside the right edge.
  float scroll = 0;
  if (caret >= 0)
    scroll = std::max(0.f, l.pen[std::size_t(at)] * l.scale - (float(clip.w) - 2 * pad));
  l.left = float(clip.x) + pad - scroll;
  return l;
}

void TextRenderer::drawField(std::string_view utf8, float pixelSize, Color color,
                             const SDL_Rect& clip, int caret, Color caretColor, bool showCaret) {
  const FieldLine l = fieldLine(utf8, pixelSize, clip, caret);
  if (!l.atlas) return;
  GlyphAtlas& a = *l.atlas;
  const float height = float(a.height()) * l.scale;
  // Only an anchor for drawGlyph: the line's left edge and the clip's vertical middle, with no
  // size and no rotation.
  const TextBox box{l.left, float(clip.y) + float(clip.h) / 2, 0, 0, 0};
  SDL_Rect before;
  // Asked separately because the rectangle alone does not tell a disabled clip from an empty one;
  // the last line needs this to restore the right state.
  const bool clipped = SDL_RenderIsClipEnabled(renderer_);
  SDL_RenderGetClipRect(renderer_, &before);
  SDL_RenderSetClipRect(renderer_, &clip);
  for (std::size_t i = 0; i < l.text.size(); ++i)
    if (l.text[i] != U' ')
      drawGlyph(a, l.text[i], l.pen[i] * l.scale, -height / 2, l.scale, box, color);
  if (caret >= 0 && showCaret) {
    const int at = std::clamp(caret, 0, int(l.text.size()));
    const float x = box.cx + l.pen[std::size_t(at)] * l.scale;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Uint8(caretColor.r * 255), Uint8(caretColor.g * 255),
                           Uint8(caretColor.b * 255), Uint8(caretColor.a * 255));
    const SDL_FRect bar{std::round(x), box.cy - height * 0.42f, std::max(2.f, pixelSize / 14),
                        height * 0.84f};
    SDL_RenderFillRectF(renderer_, &bar);
  }
  SDL_RenderSetClipRect(renderer_, clipped ? &before : nullptr);
}

// Uses the same layout as the drawing, so caret must be the one the line was drawn with, or the
// scroll differs. The end of the text is a possible answer, and 0 comes back when there is no
// layout.
int TextRenderer::fieldCaretAt(std::string_view utf8, float pixelSize, const SDL_Rect& clip,
                               int caret, float x) {
  const FieldLine l = fieldLine(utf8, pixelSize, clip, caret);
  int best = 0;
  float nearest = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < l.pen.size(); ++i) {
    const float d = std::fabs(l.left + l.pen[i] * l.scale - x);
    // The strict comparison gives a tie to the earlier position.
    if (d < nearest) nearest = d, best = int(i);
  }
  return best;
}

}  // namespace zv::sdl
