// Teen Patti cards, by the card codes of wire/teenpatti/card_codes.h: the 52
// faces, the back and the joker face, in the cards folder and by their bare
// names too.
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/art/painters.h"
#include "wire/teenpatti/card_codes.h"

namespace zv::art {

namespace {

// The painters below use fixed coordinates that rely on this size; (40, 56), for instance, is the
// centre of the card.
constexpr double kW = 80, kH = 112, kRadius = 8;
const Rgb kRedInk = hex(0xD32F2F), kBlackInk = hex(0x212121);

// rank is an unchecked index and must be 0 to 12: 0 gives "2", 8 gives "10", 9 to 11 the court
// letters and 12 the ace.
const char* rankLabel(int rank) {
  static const char* labels[13] = {"2", "3",  "4", "5", "6", "7", "8",
                                   "9", "10", "J", "Q", "K", "A"};
  return labels[rank];
}

Rgb ink(int suit) {
  return suit == 1 || suit == 2 ? kRedInk : kBlackInk;
}

// Covers the whole card, so each painter calls it first. The 1.5 inset leaves room for the border,
// whose 1.2 stroke reaches only 0.6 outside the path.
void blank(cairo_t* cr) {
  softShadow(cr, 1.5, 1.5, kW - 3, kH - 3, kRadius, 1.5, 0.3, 0.5);
  roundedRect(cr, 1.5, 1.5, kW - 3, kH - 3, kRadius);
  setLinear(cr, 0, 0, 0, kH, {{0, hex(0xFFFFFF)}, {1, hex(0xF1F1F4)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xB8BBC6));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

void suit(cairo_t* cr, int s, double cx, double cy, double size, bool flipped = false) {
  cairo_save(cr);
  // Moving to the centre before rotating, and building the path at the origin, makes a flipped
  // symbol turn in place and not around the card's corner.
  cairo_translate(cr, cx, cy);
  if (flipped) cairo_rotate(cr, M_PI);
  suitPath(cr, s, 0, 0, size);
  setColor(cr, ink(s));
  cairo_fill(cr);
  cairo_restore(cr);
}

// Rank and suit in the top-left corner and, turned round, the bottom-right.
void corners(cairo_t* cr, const std::string& label, int s, Rgb c) {
  for (int turn = 0; turn < 2; ++turn) {
    cairo_save(cr);
    if (turn) {
      // Together these map (x, y) to (80 - x, 112 - y), so the label drawn at (11, 13) appears
      // upside down at (69, 99).
      cairo_translate(cr, kW, kH);
      cairo_rotate(cr, M_PI);
    }
    // "10" is the only rank label with two characters and gets the smaller size to fit the corner.
    centredText(cr, label, 11, 13, label.size() > 1 ? 12 : 15, c);
    // A negative suit leaves the label without a symbol.
    if (s >= 0) suit(cr, s, 11, 27, 11);
    cairo_restore(cr);
  }
}

// Positions are fractions of the pip area, u across and v down, which pips() scales to card units.
std::vector<std::pair<double, double>> pipLayout(int count) {
  const double L = 0.22, M = 0.5, R = 0.78;
  std::vector<std::pair<double, double>> p;
  // Each row adds a left and a right pip, so three rows make six.
  auto sides = [&](std::initializer_list<double> rows) {
    for (double v : rows) p.push_back({L, v}), p.push_back({R, v});
  };
  switch (count) {
    case 2:
      p = {{M, 0}, {M, 1}};
      break;
    case 3:
      p = {{M, 0}, {M, 0.5}, {M, 1}};
      break;
    case 4:
      sides({0, 1});
      break;
    case 5:
      sides({0, 1});
      p.push_back({M, 0.5});
      break;
    case 6:
      sides({0, 0.5, 1});
      break;
    case 7:
      sides({0, 0.5, 1});
      p.push_back({M, 0.25});
      break;
    case 8:
      sides({0, 0.5, 1});
      p.push_back({M, 0.25}), p.push_back({M, 0.75});
      break;
    case 9:
      sides({0, 1.0 / 3, 2.0 / 3, 1});
      p.push_back({M, 0.5});
      break;
    // Serves ten: four rows give eight pips and the middle column two more. Any other count not
    // listed above would get ten as well.
    default:
      sides({0, 1.0 / 3, 2.0 / 3, 1});
      // 1/6 lies midway between the rows at 0 and 1/3, and 5/6 midway between those at 2/3 and 1.
      p.push_back({M, 1.0 / 6}), p.push_back({M, 5.0 / 6});
      break;
  }
  return p;
}

void pips(cairo_t* cr, int count, int s) {
  // The area is 36 wide and 68 high: u = 0.22 gives x = 29.92, and v = 0.5 gives y = 56, the
  // middle of the card.
  const double x0 = 22, x1 = 58, y0 = 22, y1 = 90;
  // Symbols shrink as the rows get closer; with four rows they are only about 22.7 units apart.
  const double size = count >= 9 ? 12.5 : count >= 7 ? 14 : 15;
  // Pips below the middle are drawn upside down, while those at exactly v = 0.5 stay upright.
  for (auto [u, v] : pipLayout(count))
    suit(cr, s, x0 + u * (x1 - x0), y0 + v * (y1 - y0), size, v > 0.5);
}

// top is the height of the outer points; the middle one rises above it by a tenth of w. With top
// 28 and w 22 the peak is at 25.8 and the base at 40.1.
void crown(cairo_t* cr, double cx, double top, double w, Rgb fill) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx - w / 2, top + w * 0.55);
  cairo_line_to(cr, cx - w / 2 - 1, top);
  cairo_line_to(cr, cx - w / 4, top + w * 0.3);
  cairo_line_to(cr, cx, top - w * 0.1);
  cairo_line_to(cr, cx + w / 4, top + w * 0.3);
  cairo_line_to(cr, cx + w / 2 + 1, top);
  cairo_line_to(cr, cx + w / 2, top + w * 0.55);
  cairo_close_path(cr);
  fillStroke(cr, fill, darker(fill, 0.45), 1.2);
}

// Court cards: a coloured frame with a crown, the big letter and the suit.
void court(cairo_t* cr, int rank, int s) {
  static const unsigned frames[3][2] = {
      {0x26A69A, 0x00695C}, {0xEC407A, 0x880E4F}, {0x5C6BC0, 0x1A237E}};
  // The table has three rows, so rank must be 9, 10 or 11; face() sends no other rank here.
  const Rgb a = hex(frames[rank - 9][0]), b = hex(frames[rank - 9][1]);
  roundedRect(cr, 20, 20, 40, 72, 6);
  setLinear(cr, 0, 20, 0, 92, {{0, lighter(a, 0.75)}, {1, lighter(a, 0.4)}});
  cairo_fill_preserve(cr);
  setColor(cr, b);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  crown(cr, 40, 28, rank == 9 ? 16 : 22, hex(rank == 10 ? 0xF8BBD0 : 0xFFD54F));
  outlinedText(cr, rankLabel(rank), 40, 56, 26, ink(s), hex(0xFFFFFF), 1.5);
  suit(cr, s, 40, 79, 14);
}

void face(cairo_t* cr, int code) {
  const int rank = wire::teenpatti::rankOf(code), s = wire::teenpatti::suitOf(code);
  blank(cr);
  corners(cr, rankLabel(rank), s, ink(s));
  // Ranks count from 0 while the lowest card shows two pips, so rank 0 draws 2 and rank 8 draws
  // 10.
  if (rank <= 8) {
    pips(cr, rank + 2, s);
  } else if (rank <= 11) {
    court(cr, rank, s);
  } else {
    // The ace: one large symbol on a pale disc of its own ink, larger still for suit 0.
    circle(cr, 40, 56, 24);
    setColor(cr, lighter(ink(s), s == 0 ? 0.9 : 0.88));
    cairo_fill(cr);
    suit(cr, s, 40, 56, s == 0 ? 40 : 34);
  }
}

void back(cairo_t* cr) {
  blank(cr);
  roundedRect(cr, 6, 6, kW - 12, kH - 12, 5);
  setLinear(cr, 0, 6, kW, kH - 6, {{0, hex(0xC62828)}, {1, hex(0x7F0000)}});
  cairo_fill_preserve(cr);
  cairo_save(cr);
  // Uses the path kept by the fill above, so the lattice stays inside the inner panel.
  cairo_clip(cr);
  cairo_set_line_width(cr, 1.2);
  setColor(cr, hex(0xFF8A80, 0.45));
  // Starts a full card height to the left because each diagonal moves 112 across as it goes down;
  // the first one only reaches x = 0 at the bottom edge.
  for (double d = -kH; d < kW + kH; d += 9) {
    cairo_new_path(cr);
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d + kH, kH);
    cairo_move_to(cr, d, kH);
    cairo_line_to(cr, d + kH, 0);
    cairo_stroke(cr);
  }
  // Lifts the clip before the gold border is drawn, or the outer half of its stroke would be cut
  // off.
  cairo_restore(cr);
  roundedRect(cr, 6, 6, kW - 12, kH - 12, 5);
  setColor(cr, hex(0xFFD54F));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, kW / 2, kH / 2);
  cairo_scale(cr, 1, 1.3);
  circle(cr, 0, 0, 17);
  // The path outlives the restore, so it stays an ellipse, 17 by 22.1 in radius, while the later
  // stroke has an even width because the scale is gone.
  cairo_restore(cr);
  setRadial(cr, kW / 2, kH / 2 - 6, 2, 24, {{0, hex(0xFFF3C4)}, {1, hex(0xF9A825)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0x8D4B00));
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  starPath(cr, kW / 2, kH / 2 + 1, 12, 5, 5);
  setColor(cr, hex(0xB71C1C));
  cairo_fill(cr);
}

void joker(cairo_t* cr) {
  blank(cr);
  roundedRect(cr, 4, 4, kW - 8, kH - 8, 6);
  setColor(cr, hex(0xFFB300));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  for (int turn = 0; turn < 2; ++turn) {
    cairo_save(cr);
    if (turn) {
      cairo_translate(cr, kW, kH);
      cairo_rotate(cr, M_PI);
    }
    starPath(cr, 12, 13, 6, 2.6, 5);
    setColor(cr, hex(0x7B1FA2));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // A jester's hat: three curled points with bells.
  const Rgb parts[3] = {hex(0xE53935), hex(0x43A047), hex(0x1E88E5)};
  const double tips[3][2] = {{16, 30}, {40, 16}, {64, 30}};
  for (int i = 0; i < 3; ++i) {
    cairo_new_path(cr);
    // Each point's base is 8 wide and starts 7 after the last (26 to 34, 33 to 41, 40 to 48), so
    // neighbours overlap by one unit and leave no gap.
    cairo_move_to(cr, 26 + i * 7, 62);
    cairo_curve_to(cr, 28 + i * 7, 46, tips[i][0], 44, tips[i][0], tips[i][1]);
    cairo_curve_to(cr, 36 + i * 4, 40, 46 + i * 2, 48, 48 - (2 - i) * 7, 62);
    cairo_close_path(cr);
    fillStroke(cr, parts[i], darker(parts[i], 0.35), 1.2);
    circle(cr, tips[i][0], tips[i][1], 3.5);
    fillStroke(cr, hex(0xFFD54F), hex(0xB26A00), 1);
  }
  // Drawn after the points so that the band, from y = 60 to 68, hides their bases at y = 62.
  roundedRect(cr, 22, 60, 36, 8, 3);
  fillStroke(cr, hex(0xFFD54F), hex(0xB26A00), 1);
  outlinedText(cr, "JOKER", 40, 84, 14, hex(0x6A1B9A), hex(0xFFFFFF), 1);
}

}  // namespace

void addCardArt(Catalogue& c) {
  namespace card = wire::teenpatti;
  const std::string dir = card::kCardPictures;
  // Each face is named by its decimal code, and its painter captures that code by value because
  // the loop variable changes.
  for (int code = 0; code < card::kDeckSize; ++code)
    c.add(dir + std::to_string(code), kW, kH, 2,
          [code](cairo_t* cr, double, double) { face(cr, code); });
  for (const std::string& name : {dir + card::kCardBackName, std::string(card::kCardBackName)})
    c.add(name, kW, kH, 2, [](cairo_t* cr, double, double) { back(cr); });
  for (const std::string& name : {dir + card::kJokerName, std::string(card::kJokerName)})
    c.add(name, kW, kH, 2, [](cairo_t* cr, double, double) { joker(cr); });
}

}  // namespace zv::art
