// Teen Patti table art: the felt table, chips, dealer mark, win rays, turn
// ring, connection marks and the seat status badges.
#include <cmath>
#include <string>

#include "platform/sdl/art/painters.h"

namespace zv::art {

namespace {

// Works in a space stretched vertically so that plain circles come out as ellipses. At 680 x 900,
// r is 326.4 and the y scale is 444 / 326.4, about 1.36, which leaves 6 units free above and
// below. The wooden rim is therefore 22 units wide at the sides but about 30 at the top and
// bottom.
void table(cairo_t* cr, double w, double h) {
  const double r = w * 0.48;
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_scale(cr, 1, (h / 2 - 6) / r);
  circle(cr, 0, 0, r);
  setLinear(cr, -r, 0, r, 0, {{0, hex(0x8D5524)}, {0.5, hex(0xC68642)}, {1, hex(0x6D3F17)}});
  cairo_fill(cr);
  circle(cr, 0, 0, r - 22);
  setRadial(cr, 0, -r * 0.2, 10, r, {{0, hex(0x2FA84F)}, {0.7, hex(0x17803A)}, {1, hex(0x0D5A27)}});
  cairo_fill(cr);
  // The path is built while the stretch is active but stroked after the restore: Cairo keeps the
  // path across cairo_restore, while the pen follows the current matrix. This gives an elliptical
  // line with an even width of 3; stroking before the restore would thicken it at the top and
  // bottom.
  circle(cr, 0, 0, r - 50);
  cairo_restore(cr);
  setColor(cr, hex(0xFFFFFF, 0.25));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// Layers from back to front: a darker disc 1.5 lower that shows as the chip's edge, the face, six
// white marks, then the centre. At 40 units r is 18, so the lower disc ends at 39.5, just inside
// the picture.
void chip(cairo_t* cr, double w, double h, Rgb c) {
  const double cx = w / 2, cy = h / 2, r = w / 2 - 2;
  circle(cr, cx, cy + 1.5, r);
  setColor(cr, darker(c, 0.5));
  cairo_fill(cr);
  circle(cr, cx, cy, r);
  setColor(cr, c);
  cairo_fill(cr);
  // The marks are thick arc strokes: with r = 18 the pen is about 5 wide around radius 14.8,
  // covering roughly 12.2 to 17.3, so a thin rim of the chip's colour stays outside them. Each
  // spans 0.45 of the 1.05 radians between starts.
  cairo_set_line_width(cr, r * 0.28);
  for (int i = 0; i < 6; ++i) {
    const double a = i * M_PI / 3;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * 0.82, a, a + 0.45);
    setColor(cr, hex(0xFFFFFF));
    cairo_stroke(cr);
  }
  circle(cr, cx, cy, r * 0.55);
  setRadial(cr, cx - 3, cy - 3, 1, r * 0.6, {{0, lighter(c, 0.45)}, {1, c}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFFFFF, 0.8));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

void dealer(cairo_t* cr, double w, double h) {
  circle(cr, w / 2, h / 2, w / 2 - 2);
  setRadial(cr, w / 2 - 4, h / 2 - 4, 1, w / 2, {{0, hex(0xFFFFFF)}, {1, hex(0xDDE1EA)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xE53935));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  centredText(cr, "D", w / 2, h / 2, h * 0.5, hex(0xE53935));
}

// Twenty wedges, one every 18 degrees and about 8 degrees wide, so neighbours never overlap and
// their translucent colour doesn't build up. The gradient reaches zero alpha at w / 2, which hides
// the wedges' outer edge.
void rays(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2;
  for (int i = 0; i < 20; ++i) {
    const double a = i * M_PI / 10;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, w / 2, a - 0.07, a + 0.07);
    cairo_close_path(cr);
    setRadial(cr, cx, cy, w * 0.1, w / 2, {{0, hex(0xFFF59D, 0.9)}, {1, hex(0xFFC107, 0)}});
    cairo_fill(cr);
  }
}

// The turn ring: a faint track and the arc of the turn still left, clockwise
// from the top, in white for the seat to tint (green to red as it runs out).
// "Images_Teenpatti/timer/N" holds N fortieths of the ring; the bare name the whole.
constexpr int kTimerSteps = 40;

// `left` is the share of the turn remaining; values outside 0 to 1 act as the nearer end. Cairo's
// angles grow clockwise on screen from three o'clock, hence the start at -pi / 2: 0.25 draws from
// the top to three o'clock.
void timerRing(cairo_t* cr, double w, double h, double left) {
  const double cx = w / 2, cy = h / 2, r = w / 2 - 6;
  circle(cr, cx, cy, r);
  setColor(cr, hex(0x000000, 0.35));
  cairo_set_line_width(cr, 9);
  cairo_stroke(cr);
  if (left <= 0) return;
  cairo_new_path(cr);
  // A full turn uses a closed circle, which has no ends for the round caps to mark.
  if (left >= 1)
    circle(cr, cx, cy, r);
  else
    cairo_arc(cr, cx, cy, r, -M_PI / 2, -M_PI / 2 + left * 2 * M_PI);
  setColor(cr, hex(0xFFFFFF));
  cairo_set_line_width(cr, 8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// Four bars rise from a shared baseline 3 units above the bottom, the first `bars` of them in `c`
// and the rest faint white. At 30 x 30 they're 3 wide, 6 apart and 9, 15, 21 and 27 high, so the
// tallest touches the top edge.
void signal(cairo_t* cr, double w, double h, int bars, Rgb c) {
  for (int i = 0; i < 4; ++i) {
    const double bh = h * (0.3 + 0.2 * i), x = 3 + i * (w - 6) / 4;
    roundedRect(cr, x, h - 3 - bh, (w - 6) / 4 - 3, bh, 1.5);
    setColor(cr, i < bars ? c : grey(1, 0.3));
    cairo_fill(cr);
  }
}

// The corner radius is half the inner height, which makes a pill. The 2-unit inset leaves room for
// the outer half of the white border.
void statusBadge(cairo_t* cr, double w, double h, const char* label, Rgb c) {
  roundedRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
  setLinear(cr, 0, 0, 0, h, {{0, lighter(c, 0.25)}, {1, darker(c, 0.15)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFFFFF));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  outlinedText(cr, label, w / 2, h / 2, h * 0.46, hex(0xFFFFFF), darker(c, 0.4), 1.2);
}

}  // namespace

void addTeenPattiArt(Catalogue& c) {
  c.add("Images_Teenpatti/table", 680, 900, 1, table);
  // A scale of 0.5 gives 360 x 640 pixels, while the painter still works in 720 x 1280 units.
  c.add("Images_Teenpatti/background", 720, 1280, 0.5, [](cairo_t* cr, double w, double h) {
    setRadial(cr, w / 2, h * 0.45, 0, h * 0.75,
              {{0, hex(0x5E2A84)}, {0.6, hex(0x3A1460)}, {1, hex(0x1C0833)}});
    cairo_paint(cr);
  });
  // The lobby's Teen Patti picture looks up the first two names as well, and its lookup silently
  // draws nothing for a name it can't find.
  const std::pair<const char*, unsigned> chips[] = {{"Images_Teenpatti/chip", 0xE53935},
                                                    {"Images_Teenpatti/chip_blue", 0x1E88E5},
                                                    {"Images_Teenpatti/chip_green", 0x43A047},
                                                    {"Images_Teenpatti/chip_black", 0x37474F}};
  for (auto [name, rgb] : chips)
    c.add(name, 40, 40, 2, [rgb](cairo_t* cr, double w, double h) { chip(cr, w, h, hex(rgb)); });
  c.add("Images_Teenpatti/dealer", 40, 40, 2, dealer);
  c.add("Images_Teenpatti/rays", 300, 300, 1, rays);
  c.add("Images_Teenpatti/timer", 110, 110, 2,
        [](cairo_t* cr, double w, double h) { timerRing(cr, w, h, 1); });
  // Both ends are included, giving 41 pictures: 0 is the bare track and 40 matches the plain
  // timer. The cast to double matters, as integer division would give 0 for every step below 40.
  for (int n = 0; n <= kTimerSteps; ++n)
    c.add("Images_Teenpatti/timer/" + std::to_string(n), 110, 110, 2,
          [n](cairo_t* cr, double w, double h) { timerRing(cr, w, h, double(n) / kTimerSteps); });
  c.add("Images_Teenpatti/weakSignal", 30, 30, 2,
        [](cairo_t* cr, double w, double h) { signal(cr, w, h, 1, hex(0xFF5252)); });
  c.add("Images_Teenpatti/strongSignal", 30, 30, 2,
        [](cairo_t* cr, double w, double h) { signal(cr, w, h, 4, hex(0x69F0AE)); });
  const struct {
    const char* name;
    const char* label;
    unsigned rgb;
  } badges[] = {{"blind", "BLIND", 0x5C6BC0}, {"seen", "SEEN", 0x26A69A},
                {"chaal", "CHAAL", 0xFB8C00}, {"pack", "PACK", 0x757575},
                {"boot", "BOOT", 0x8E24AA},   {"wait", "WAIT", 0x42A5F5}};
  // Each painter captures its own copy of the row, because it runs after this local table is gone;
  // the label it points to is a string literal and stays valid.
  for (auto b : badges)
    c.add(std::string("Images_Teenpatti/status/") + b.name, 100, 36, 2,
          [b](cairo_t* cr, double w, double h) { statusBadge(cr, w, h, b.label, hex(b.rgb)); });
}

}  // namespace zv::art
