/*
 * Turns a picture name into pixels. draw() tries the catalogue first, then the avatar prefixes,
 * and falls back to a labelled checkerboard, so it gives a picture for unknown names too.
 * isKnownPicture() and nativeSize() repeat that lookup order without painting, so a change to one
 * belongs in all three. The catalogue is filled on first use and only read afterwards.
 */
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

#include "platform/sdl/art/painters.h"

namespace zv::art {

// The first entry under a name wins. A repeat leaves both the map and names_ untouched, so names_
// holds no duplicates and keeps the order of adding.
void Catalogue::add(std::string name, double width, double height, double scale, Painter paint,
                    double slice) {
  if (entries_.emplace(name, Entry{width, height, scale, std::move(paint), slice}).second)
    names_.push_back(std::move(name));
}

const Entry* Catalogue::find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

const Catalogue& catalogue() {
  static const Catalogue c = [] {
    Catalogue c;
    addBoardArt(c);
    addTokenArt(c);
    addDiceArt(c);
    addEmojiArt(c);
    addAvatarArt(c);
    addCardArt(c);
    addPanelArt(c);
    addIconArt(c);
    addTeenPattiArt(c);
    addToolbarArt(c);
    addLobbyArt(c);
    addGameArt(c);
    return c;
  }();
  return c;
}

namespace {

// Rounds to the nearest pixel, at least 1 so that a tiny design still has a surface: 64 at scale 2
// gives 128, 0.2 at scale 1 gives 1.
int pixels(double design, double scale) {
  return std::max(1, int(design * scale + 0.5));
}

// The avatar family's key, or "" when the name is not an avatar.
std::string_view avatarKey(std::string_view name) {
  for (std::string_view prefix : {"Avtar/", "Avatar/"})
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix)
      return name.substr(prefix.size());
  return {};
}

constexpr int kPlaceholderSize = 128;

Image placeholder(std::string_view name) {
  return render(kPlaceholderSize, kPlaceholderSize, 1, [name](cairo_t* cr, double w, double h) {
    const double cell = 16;
    for (int y = 0; y * cell < h; ++y)
      for (int x = 0; x * cell < w; ++x) {
        setColor(cr, (x + y) % 2 ? hex(0xFF00FF) : hex(0x111111));
        cairo_rectangle(cr, x * cell, y * cell, cell, cell);
        cairo_fill(cr);
      }
    // The last part of the name, so the log line and the screen agree.
    std::string_view tail = name;
    if (auto slash = tail.rfind('/'); slash != std::string_view::npos && slash + 1 < tail.size())
      tail = tail.substr(slash + 1);
    roundedRect(cr, 4, h / 2 - 16, w - 8, 32, 6);
    setColor(cr, {1, 1, 1, 0.9});
    cairo_fill(cr);
    centredText(cr, tail.substr(0, 14), w / 2, h / 2, 14, hex(0x000000));
  });
}

}  // namespace

Picture draw(std::string_view name) {
  Picture p;
  if (const Entry* e = catalogue().find(name)) {
    p.image = render(pixels(e->width, e->scale), pixels(e->height, e->scale), e->scale, e->paint);
    return p;
  }
  if (auto key = avatarKey(name); !key.empty()) {
    const double scale = 2;
    const int px = pixels(kAvatarSize, scale);
    p.image = render(px, px, scale, avatarPainter(key));
    return p;
  }
  p.image = placeholder(name);
  p.source = Source::Placeholder;
  p.note = "no picture is drawn for \"" + std::string(name) + "\"";
  return p;
}

const std::vector<std::string>& knownPictures() {
  return catalogue().names();
}

bool isKnownPicture(std::string_view name) {
  return catalogue().find(name) != nullptr || !avatarKey(name).empty();
}

Size nativeSize(std::string_view name) {
  if (const Entry* e = catalogue().find(name))
    return {pixels(e->width, e->scale), pixels(e->height, e->scale),
            e->slice > 0 ? pixels(e->slice, e->scale) : 0};
  // The 2 must match the avatar scale in draw(), or the reported size and the drawn image differ.
  if (!avatarKey(name).empty()) return {pixels(kAvatarSize, 2), pixels(kAvatarSize, 2)};
  return {};
}

// Call this only when no cairo object is alive. Cairo goes first because its font caches hold
// Fontconfig objects.
void releaseCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace zv::art
