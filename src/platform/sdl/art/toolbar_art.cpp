// Toolbar buttons: round faces with a white sign, violet in the lobbies
// (share, information, settings, menu) and green at the Teen Patti table
// (menu, profit, information, the drawer arrows and adding coins), like the
// table's sound button.
#include <cmath>

#include "platform/sdl/art/painters.h"

namespace zv::art {

namespace {

constexpr Rgb kLobby = hex(0x6A3FD0);
constexpr Rgb kTable = hex(0x2E9E5B);
constexpr Rgb kWhite = hex(0xFFFFFF);

// The dark edge under white signs, so that they read on any face colour.
Rgb edge(Rgb face) {
  // Only the alpha is overridden after darkening, so some of the face shows through the edge.
  Rgb e = darker(face, 0.55);
  e.a = 0.7;
  return e;
}

// The sign must be the current path on entry. The edge goes down first and the white fill covers
// it; cairo_fill then clears the path, so a sign of several separate shapes calls this once for
// each.
void fillSign(cairo_t* cr, Rgb face) {
  dropPath(cr, edge(face), 1.5);
  setColor(cr, kWhite);
  cairo_fill(cr);
}

// Three nodes joined by two lines: the share sign.
void share(cairo_t* cr, double w, double h, Rgb face) {
  roundFace(cr, w, h, face);
  const double s = w * 0.2;
  const double ax = w / 2 - s * 0.95, ay = h / 2;
  const double bx = w / 2 + s * 0.85, by = h / 2 - s * 0.95;
  const double cx = w / 2 + s * 0.85, cy = h / 2 + s * 0.95;
  // One open line runs from the upper right node through the left one to the lower right. It is
  // stroked before the nodes so that their discs cover its ends and the bend.
  cairo_new_path(cr);
  cairo_move_to(cr, bx, by);
  cairo_line_to(cr, ax, ay);
  cairo_line_to(cr, cx, cy);
  setColor(cr, kWhite);
  cairo_set_line_width(cr, w * 0.055);
  cairo_stroke(cr);
  for (auto [x, y] : {std::pair{ax, ay}, {bx, by}, {cx, cy}}) {
    circle(cr, x, y, w * 0.085);
    fillSign(cr, face);
  }
}

// A serif "i": a dot over a stem.
void info(cairo_t* cr, double w, double h, Rgb face) {
  roundFace(cr, w, h, face);
  // Offsets are written for a 72-unit button and scaled by u, so the same numbers serve the
  // 56-unit table button, where u is about 0.78. The dot's top and the foot both lie 19 u from the
  // centre, which keeps the sign vertically centred.
  const double u = w / 72;
  circle(cr, w / 2, h / 2 - 14 * u, 5 * u);
  fillSign(cr, face);
  cairo_new_path(cr);
  cairo_move_to(cr, w / 2 - 8 * u, h / 2 - 4 * u);
  cairo_line_to(cr, w / 2 + 4 * u, h / 2 - 4 * u);
  cairo_line_to(cr, w / 2 + 4 * u, h / 2 + 13 * u);
  cairo_line_to(cr, w / 2 + 8 * u, h / 2 + 13 * u);
  cairo_line_to(cr, w / 2 + 8 * u, h / 2 + 19 * u);
  cairo_line_to(cr, w / 2 - 8 * u, h / 2 + 19 * u);
  cairo_line_to(cr, w / 2 - 8 * u, h / 2 + 13 * u);
  cairo_line_to(cr, w / 2 - 4 * u, h / 2 + 13 * u);
  cairo_line_to(cr, w / 2 - 4 * u, h / 2 + 2 * u);
  cairo_line_to(cr, w / 2 - 8 * u, h / 2 + 2 * u);
  cairo_close_path(cr);
  fillSign(cr, face);
}

// A gear with eight teeth and a hole.
void settings(cairo_t* cr, double w, double h, Rgb face) {
  roundFace(cr, w, h, face);
  const double cx = w / 2, cy = h / 2, outer = w * 0.29, inner = w * 0.22;
  const int teeth = 8;
  // With eight teeth a step is 45 degrees and half is 9.9 degrees: a tooth is 19.8 degrees wide at
  // its tip and, by the 1.25 factor, about 24.8 at its root, so its sides slope.
  const double step = 2 * M_PI / teeth, half = step * 0.22;
  cairo_new_path(cr);
  for (int i = 0; i < teeth; ++i) {
    const double a = i * step - M_PI / 2;
    // The arc covers just the last part of the valley before the tooth, from about 16.6 to 12.4
    // degrees ahead of its middle. Cairo joins the previous tooth's root to the start of the arc
    // with a straight line, which closes the rest of the valley.
    cairo_arc(cr, cx, cy, inner, a - step / 2 + half * 0.6, a - half * 1.25);
    cairo_line_to(cr, cx + outer * std::cos(a - half), cy + outer * std::sin(a - half));
    cairo_line_to(cr, cx + outer * std::cos(a + half), cy + outer * std::sin(a + half));
    cairo_line_to(cr, cx + inner * std::cos(a + half * 1.25),
                  cy + inner * std::sin(a + half * 1.25));
  }
  cairo_close_path(cr);
  // The new sub-path keeps cairo from drawing a line from the rim to the hole. The hole runs the
  // opposite way round, so under the default winding rule it cancels the gear's fill and stays
  // open.
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, cx, cy, w * 0.09, 2 * M_PI, 0);
  cairo_close_path(cr);
  fillSign(cr, face);
}

// Three rounded bars.
void menu(cairo_t* cr, double w, double h, Rgb face) {
  roundFace(cr, w, h, face);
  const double bw = w * 0.42, bh = w * 0.075;
  cairo_new_path(cr);
  for (int i = -1; i <= 1; ++i) {
    // The bars are 0.15 w apart and 0.075 w thick, so each gap equals a bar's thickness.
    const double y = h / 2 + i * w * 0.15 - bh / 2;
    // Each bar is two half circles that cairo joins with straight sides. Without a new sub-path, a
    // line would also link one bar to the next; kept apart, all three are filled in one call.
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2 - bw / 2 + bh / 2, y + bh / 2, bh / 2, M_PI / 2, 3 * M_PI / 2);
    cairo_arc(cr, w / 2 + bw / 2 - bh / 2, y + bh / 2, bh / 2, -M_PI / 2, M_PI / 2);
    cairo_close_path(cr);
  }
  fillSign(cr, face);
}

// Three rising bars and an arrow going up: the profit and loss record.
void profit(cairo_t* cr, double w, double h, Rgb face) {
  roundFace(cr, w, h, face);
  const double u = w / 72, base = h / 2 + 17 * u, bw = 9 * u;
  const double heights[3] = {12, 20, 28};
  for (int i = 0; i < 3; ++i) {
    // The bars are 9 u wide at a pitch of 12 u, running from -17 u to +16 u around the centre. Y
    // grows downwards, so a bar's top is the base minus its height.
    const double x = w / 2 - 17 * u + i * 12 * u;
    roundedRect(cr, x, base - heights[i] * u, bw, heights[i] * u, 2 * u);
    fillSign(cr, face);
  }
  // The arrow, gold with a dark edge, over the bars.
  cairo_new_path(cr);
  cairo_move_to(cr, w / 2 - 20 * u, h / 2 + 2 * u);
  cairo_line_to(cr, w / 2 - 6 * u, h / 2 - 8 * u);
  cairo_line_to(cr, w / 2 + 2 * u, h / 2 - 2 * u);
  cairo_line_to(cr, w / 2 + 15 * u, h / 2 - 15 * u);
  cairo_set_line_width(cr, 7 * u);
  setColor(cr, darker(face, 0.6));
  // The path is stroked twice, 7 u dark and then 4 u gold, which leaves a dark edge of 1.5 u on
  // either side. The first stroke must preserve the path for the second.
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 4 * u);
  setColor(cr, hex(0xFFD54F));
  cairo_stroke(cr);
  cairo_new_path(cr);
  // The head is drawn last and covers the end of the shaft, which runs slightly past the head's
  // back edge so that no gap shows between them.
  cairo_move_to(cr, w / 2 + 21 * u, h / 2 - 21 * u);
  cairo_line_to(cr, w / 2 + 19 * u, h / 2 - 6 * u);
  cairo_line_to(cr, w / 2 + 6 * u, h / 2 - 19 * u);
  cairo_close_path(cr);
  fillStroke(cr, hex(0xFFD54F), darker(face, 0.6), 1.5 * u);
}

// A chevron pointing right (dir 1) or left (dir -1).
void arrow(cairo_t* cr, double w, double h, Rgb face, int dir) {
  roundFace(cr, w, h, face);
  // Multiplying the x offsets by the direction mirrors the chevron about the centre. For w = 56
  // the tip is at 34.72 pointing right and at 21.28 pointing left.
  const double k = dir;
  cairo_new_path(cr);
  cairo_move_to(cr, w / 2 - k * w * 0.1, h * 0.28);
  cairo_line_to(cr, w / 2 + k * w * 0.12, h * 0.5);
  cairo_line_to(cr, w / 2 - k * w * 0.1, h * 0.72);
  // The chevron is an open line, so it is stroked rather than passed to fillSign, whose fill would
  // turn it into a solid triangle. The edge gets the same width as the stroke below.
  dropPath(cr, edge(face), 1.5, w * 0.1);
  setColor(cr, kWhite);
  cairo_set_line_width(cr, w * 0.1);
  cairo_stroke(cr);
}

// A gold coin with a green plus badge: buy more coins.
void addCoins(cairo_t* cr, double w, double h, Rgb face) {
  roundFace(cr, w, h, face);
  drawCoin(cr, w / 2 - w * 0.05, h / 2 + h * 0.02, w * 0.24);
  // The badge overlaps the coin's upper right side, so it has to be drawn after it. Its outline
  // and plus are derived from the face colour and follow it if that changes.
  const double bx = w * 0.7, by = h * 0.3, r = w * 0.14;
  circle(cr, bx, by + 1, r);
  setColor(cr, {0, 0, 0, 0.3});
  cairo_fill(cr);
  circle(cr, bx, by, r);
  fillStroke(cr, kWhite, darker(face, 0.3), w * 0.025);
  cairo_new_path(cr);
  cairo_move_to(cr, bx - r * 0.55, by);
  cairo_line_to(cr, bx + r * 0.55, by);
  cairo_move_to(cr, bx, by - r * 0.55);
  cairo_line_to(cr, bx, by + r * 0.55);
  setColor(cr, darker(face, 0.1));
  cairo_set_line_width(cr, w * 0.055);
  cairo_stroke(cr);
}

using Sign = void (*)(cairo_t*, double, double, Rgb);

}  // namespace

// Drawing functions that share the Sign signature are registered from tables, and each painter
// binds one to a face colour; that is how menu and info serve both the lobby and the table. The
// arrows need a direction as well, so they have painters of their own.
void addToolbarArt(Catalogue& c) {
  const std::pair<const char*, Sign> lobby[] = {{"Common/share", share},
                                                {"Common/info", info},
                                                {"Common/settings", settings},
                                                {"Common/menu", menu}};
  for (auto [name, sign] : lobby)
    c.add(name, 72, 72, 2, [sign](cairo_t* cr, double w, double h) { sign(cr, w, h, kLobby); });
  const std::pair<const char*, Sign> table[] = {{"Images_Teenpatti/menu", menu},
                                                {"Images_Teenpatti/profit", profit},
                                                {"Images_Teenpatti/info", info}};
  for (auto [name, sign] : table)
    c.add(name, 56, 56, 2, [sign](cairo_t* cr, double w, double h) { sign(cr, w, h, kTable); });
  c.add("Images_Teenpatti/arrow_right", 56, 56, 2,
        [](cairo_t* cr, double w, double h) { arrow(cr, w, h, kTable, 1); });
  c.add("Images_Teenpatti/arrow_left", 56, 56, 2,
        [](cairo_t* cr, double w, double h) { arrow(cr, w, h, kTable, -1); });
  c.add("Images_Teenpatti/add_coins", 64, 64, 2,
        [](cairo_t* cr, double w, double h) { addCoins(cr, w, h, kTable); });
}

}  // namespace zv::art
