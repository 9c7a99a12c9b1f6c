// The Ludo board: a 15 x 15 grid of 44-unit cells with the four yards in the
// corners, the coloured home columns and start cells, and the home triangles in
// the centre. Seats sit as the match screen lays them out: "Player1" bottom-left
// with its home column at the bottom, "Player2" top-right (top), "Player3"
// top-left (left), "Player4" bottom-right (right). Which colour each seat has
// depends on the local player's colour, so the board comes in one arrangement
// per local colour; "LudoImage/board" is the Red one.
#include <array>
#include <cmath>

#include "platform/sdl/art/painters.h"

namespace zv::art {

namespace {

constexpr double kCell = 44;
constexpr double kBoard = 15 * kCell;

struct GridCell {
  int col, row;
};

// One seat's marks on the grid.
struct SeatMarks {
  std::array<GridCell, 5> homeColumn;  // the five column cells before the centre
  GridCell start;                      // the start cell (a safe cell)
  GridCell arrow;                      // the track cell that turns into the column
  double arrowAngle;                   // direction of travel into the column
  int yardCol, yardRow;                // top-left cell of the 6 x 6 yard
};

constexpr std::array<SeatMarks, 4> kSeats = {{
    {{{{7, 13}, {7, 12}, {7, 11}, {7, 10}, {7, 9}}}, {6, 13}, {7, 14}, -M_PI / 2, 0, 9},
    {{{{7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}}}, {8, 1}, {7, 0}, M_PI / 2, 9, 0},
    {{{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}}}, {1, 6}, {0, 7}, 0, 0, 0},
    {{{{13, 7}, {12, 7}, {11, 7}, {10, 7}, {9, 7}}}, {13, 8}, {14, 7}, M_PI, 9, 9},
}};

// Seat colours ("Player1".."Player4") for each local colour, as the match
// screen assigns them.
using Arrangement = std::array<Rgb, 4>;
constexpr Arrangement kByLocal[4] = {
    {kRed, kYellow, kGreen, kBlue},
    {kGreen, kBlue, kYellow, kRed},
    {kYellow, kRed, kBlue, kGreen},
    {kBlue, kGreen, kRed, kYellow},
};

const Rgb kLine = hex(0x9EA3B8);
const Rgb kFrame = hex(0x2A1A5E);

bool isTrack(int col, int row) {
  const bool midCol = col >= 6 && col <= 8, midRow = row >= 6 && row <= 8;
  return (midCol || midRow) && !(midCol && midRow);
}

void colouredCell(cairo_t* cr, double x, double y, Rgb c) {
  cairo_rectangle(cr, x, y, kCell, kCell);
  setLinear(cr, x, y, x, y + kCell, {{0, lighter(c, 0.18)}, {1, darker(c, 0.05)}});
  cairo_fill(cr);
}

void arrow(cairo_t* cr, double cx, double cy, double angle, Rgb c) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_new_path(cr);
  cairo_move_to(cr, 13, 0);
  cairo_line_to(cr, -3, -12);
  cairo_line_to(cr, -3, -5);
  cairo_line_to(cr, -12, -5);
  cairo_line_to(cr, -12, 5);
  cairo_line_to(cr, -3, 5);
  cairo_line_to(cr, -3, 12);
  cairo_close_path(cr);
  fillStroke(cr, c, darker(c, 0.3), 1.2);
  cairo_restore(cr);
}

// A token's place in the yard: a shallow white hollow in a coloured ring, so a
// token of the same colour still stands out on it.
void spot(cairo_t* cr, double x, double y, Rgb ring) {
  circle(cr, x, y, 20);
  setRadial(cr, x, y - 3, 6, 21, {{0, grey(1)}, {0.75, grey(0.95)}, {1, grey(0.8)}});
  cairo_fill(cr);
  circle(cr, x, y, 21);
  setColor(cr, ring);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// The yard's corner as the board shows it under the yard picture.
void yard(cairo_t* cr, double x, double y, Rgb c) {
  const double s = 6 * kCell;
  roundedRect(cr, x + 3, y + 3, s - 6, s - 6, 20);
  setLinear(cr, x, y, x + s, y + s, {{0, lighter(c, 0.15)}, {1, darker(c, 0.12)}});
  cairo_fill(cr);
  const double cx = x + s / 2, cy = y + s / 2;
  roundedRect(cr, cx - 82, cy - 82, 164, 164, 18);
  fillStroke(cr, hex(0xFFFFFF), darker(c, 0.25), 3);
  for (int dx : {-1, 1})
    for (int dy : {-1, 1}) spot(cr, cx + dx * 30, cy + dy * 30, c);
}

void centre(cairo_t* cr, const Arrangement& seat) {
  const double a = 6 * kCell, b = 9 * kCell, m = kBoard / 2;
  // Bottom (Player1), top (Player2), left (Player3), right (Player4).
  const double tri[4][4] = {{a, b, b, b}, {a, a, b, a}, {a, a, a, b}, {b, a, b, b}};
  for (int i = 0; i < 4; ++i) {
    cairo_new_path(cr);
    cairo_move_to(cr, tri[i][0], tri[i][1]);
    cairo_line_to(cr, tri[i][2], tri[i][3]);
    cairo_line_to(cr, m, m);
    cairo_close_path(cr);
    const double ex = (tri[i][0] + tri[i][2]) / 2, ey = (tri[i][1] + tri[i][3]) / 2;
    setLinear(cr, ex, ey, m, m, {{0, seat[i]}, {1, lighter(seat[i], 0.25)}});
    cairo_fill_preserve(cr);
    setColor(cr, {1, 1, 1, 0.9});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  circle(cr, m, m, 17);
  fillStroke(cr, hex(0xFFFFFF), hex(0xE0A800), 2.5);
  starPath(cr, m, m, 12, 5.2, 5);
  setLinear(cr, m, m - 12, m, m + 12, {{0, hex(0xFFE066)}, {1, hex(0xF4A100)}});
  cairo_fill(cr);
}

void board(cairo_t* cr, const Arrangement& seat) {
  roundedRect(cr, 0, 0, kBoard, kBoard, 18);
  setColor(cr, hex(0xFFFFFF));
  cairo_fill(cr);
  cairo_save(cr);
  roundedRect(cr, 0, 0, kBoard, kBoard, 18);
  cairo_clip(cr);
  for (int i = 0; i < 4; ++i) {
    const SeatMarks& s = kSeats[i];
    for (GridCell g : s.homeColumn) colouredCell(cr, g.col * kCell, g.row * kCell, seat[i]);
    colouredCell(cr, s.start.col * kCell, s.start.row * kCell, seat[i]);
  }
  // Grid lines of the track.
  setColor(cr, kLine);
  cairo_set_line_width(cr, 1.2);
  for (int row = 0; row < 15; ++row)
    for (int col = 0; col < 15; ++col)
      if (isTrack(col, row)) {
        cairo_rectangle(cr, col * kCell, row * kCell, kCell, kCell);
        cairo_stroke(cr);
      }
  for (int i = 0; i < 4; ++i) {
    const SeatMarks& s = kSeats[i];
    arrow(cr, (s.arrow.col + 0.5) * kCell, (s.arrow.row + 0.5) * kCell, s.arrowAngle, seat[i]);
    yard(cr, s.yardCol * kCell, s.yardRow * kCell, seat[i]);
  }
  centre(cr, seat);
  cairo_restore(cr);
  roundedRect(cr, 1.5, 1.5, kBoard - 3, kBoard - 3, 17);
  setColor(cr, kFrame);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// A cell is drawn over the board's own square: a light bevel only, so the
// board's colours show through.
void cellBevel(cairo_t* cr, double w, double h) {
  roundedRect(cr, 2.5, 2.5, w - 5, h - 5, 5);
  setLinear(cr, 0, 0, w, h, {{0, {1, 1, 1, 0.55}}, {0.5, {1, 1, 1, 0}}, {1, {0, 0, 0, 0.12}}});
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void safeCell(cairo_t* cr, double w, double h) {
  cellBevel(cr, w, h);
  starPath(cr, w / 2, h / 2 + 0.5, 16, 7, 5);
  setLinear(cr, 0, 6, 0, h - 6, {{0, hex(0xFFFFFF, 0.95)}, {1, hex(0xC9CEDC, 0.95)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0x545A70, 0.85));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

// The yard picture is tinted with the seat colour: a light frame around a
// window onto the board's white inner square, and four token spots.
void yardFrame(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  roundedRect(cr, 3, 3, w - 6, h - 6, 20);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + 64, cy - 64, 18, -M_PI / 2, 0);
  cairo_arc(cr, cx + 64, cy + 64, 18, 0, M_PI / 2);
  cairo_arc(cr, cx - 64, cy + 64, 18, M_PI / 2, M_PI);
  cairo_arc(cr, cx - 64, cy - 64, 18, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  setLinear(cr, 0, 0, w, h, {{0, grey(1)}, {1, grey(0.8)}});
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // A soft gloss on the frame's upper half.
  roundedRect(cr, 8, 8, w - 16, 40, 16);
  setLinear(cr, 0, 8, 0, 48, {{0, {1, 1, 1, 0.5}}, {1, {1, 1, 1, 0}}});
  cairo_fill(cr);
  roundedRect(cr, cx - 82, cy - 82, 164, 164, 18);
  setColor(cr, grey(0.6));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  roundedRect(cr, 3, 3, w - 6, h - 6, 20);
  setColor(cr, grey(0.55));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The spots' rings; their hollows are the board's, seen through the window.
  for (int dx : {-1, 1})
    for (int dy : {-1, 1}) {
      circle(cr, cx + dx * 30, cy + dy * 30, 21);
      setColor(cr, grey(0.92));
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
    }
}

// Screen backgrounds are tinted dark by their layouts: drawn as a light
// vignette with a faint scatter of rings and diamonds.
void background(cairo_t* cr, double w, double h, bool withStars) {
  setRadial(cr, w / 2, h * 0.45, 0, h * 0.75, {{0, grey(1)}, {0.6, grey(0.78)}, {1, grey(0.5)}});
  cairo_paint(cr);
  unsigned seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int i = 0; i < 70; ++i) {
    const double x = next() * w, y = next() * h, r = 4 + next() * 10;
    cairo_set_line_width(cr, 1.5);
    setColor(cr, {1, 1, 1, 0.18 + 0.2 * next()});
    if (withStars && i % 3 == 0) {
      starPath(cr, x, y, r, r * 0.45, 5, next());
      cairo_fill(cr);
    } else if (i % 2 == 0) {
      circle(cr, x, y, r);
      cairo_stroke(cr);
    } else {
      cairo_new_path(cr);
      cairo_move_to(cr, x, y - r);
      cairo_line_to(cr, x + r * 0.7, y);
      cairo_line_to(cr, x, y + r);
      cairo_line_to(cr, x - r * 0.7, y);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
}

}  // namespace

void addBoardArt(Catalogue& c) {
  c.add("LudoImage/board", kBoard, kBoard, 1.5,
        [](cairo_t* cr, double, double) { board(cr, kByLocal[0]); });
  const char* local[4] = {"RED", "GREEN", "YELLOW", "BLUE"};
  for (int i = 0; i < 4; ++i)
    c.add(std::string("LudoImage/board_") + local[i], kBoard, kBoard, 1.5,
          [i](cairo_t* cr, double, double) { board(cr, kByLocal[i]); });
  c.add("LudoImage/cell", kCell, kCell, 2, cellBevel);
  c.add("LudoImage/safe_cell", kCell, kCell, 2, safeCell);
  c.add("LudoImage/yard", 6 * kCell, 6 * kCell, 2, yardFrame);
  c.add("LudoImage/background", 720, 1280, 0.5,
        [](cairo_t* cr, double w, double h) { background(cr, w, h, false); });
  c.add("Splash/background", 720, 1280, 0.5,
        [](cairo_t* cr, double w, double h) { background(cr, w, h, true); });
}

}  // namespace zv::art
