#pragma once
// The catalogue of drawn pictures and the painter families that fill it.
// Internal to the art library.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/art/paint.h"

namespace zv::art {

struct Entry {
  double width = 0, height = 0;  // design size, as the layouts show it
  double scale = 2;              // pixels per design unit
  Painter paint;
  double slice = 0;  // design units at each edge that keep their size when stretched
};

class Catalogue {
 public:
  void add(std::string name, double width, double height, double scale, Painter paint,
           double slice = 0);
  const Entry* find(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<std::string> names_;
};

// The one catalogue, built on first use.
const Catalogue& catalogue();

// Seat colours as the match screen sets them (Red, Green, Yellow, Blue).
inline constexpr Rgb kRed = {1.0, 0.06666667, 0.019607844};
inline constexpr Rgb kGreen = {0.5882353, 0.8117647, 0.023529412};
inline constexpr Rgb kYellow = {1.0, 0.7529412, 0.019607844};
inline constexpr Rgb kBlue = {0.0, 0.6117647, 0.9764706};

// Painter families, one per file.
void addBoardArt(Catalogue& c);      // board_art.cpp: board, cells, yards, backgrounds
void addTokenArt(Catalogue& c);      // token_art.cpp: goti, its base and glow
void addDiceArt(Catalogue& c);       // dice_art.cpp: faces and spinning faces
void addEmojiArt(Catalogue& c);      // emoji_art.cpp: Emoji/E_1..E_46
void addAvatarArt(Catalogue& c);     // avatar_art.cpp: Avtar/N, Avatar/N, defaults
void addCardArt(Catalogue& c);       // card_art.cpp: 52 faces, back, joker
void addPanelArt(Catalogue& c);      // panel_art.cpp: panels, buttons, switches, bars
void addIconArt(Catalogue& c);       // icon_art.cpp: round icon buttons, trophy, loader
void addTeenPattiArt(Catalogue& c);  // teenpatti_art.cpp: table, chips, badges
void addToolbarArt(Catalogue& c);    // toolbar_art.cpp: share, info, settings, menu, profit ...
void addLobbyArt(Catalogue& c);      // lobby_art.cpp: the Ludo lobby's cards and arrows
void addGameArt(Catalogue& c);       // game_art.cpp: the main lobby's game pictures

// Shared pieces, drawn in design units.
// A round button face: a gradient in `c` with a gold rim; icons go on top in white.
void roundFace(cairo_t* cr, double w, double h, Rgb c);
// A gold coin with a star, centred on (cx, cy).
void drawCoin(cairo_t* cr, double cx, double cy, double r);

// An avatar for any name after "Avtar/" or "Avatar/": a face for a number,
// the initial on a coloured disc for anything else.
Painter avatarPainter(std::string_view key);
inline constexpr double kAvatarSize = 84;

}  // namespace zv::art
