// Dice: faces 1-6 with pips ("Dices/dice_N") and five spinning faces
// ("Dices/d-N"), tilted and smeared. The seats tint dice with their colour, so
// the body is white and grey and the pips near black.
#include <cmath>
#include <string>

#include "platform/sdl/art/painters.h"

namespace zv::art {

namespace {

constexpr double kDie = 64;

// Pip centres on a unit face, for each value.
void pips(int value, void (*pip)(cairo_t*, double, double, double), cairo_t* cr, double x, double y,
          double s) {
  const double a = 0.27, m = 0.5, b = 0.73;
  auto at = [&](double u, double v) { pip(cr, x + u * s, y + v * s, s * 0.095); };
  if (value % 2 == 1) at(m, m);
  if (value >= 2) at(a, a), at(b, b);
  if (value >= 4) at(b, a), at(a, b);
  if (value == 6) at(a, m), at(b, m);
}

void pip(cairo_t* cr, double cx, double cy, double r) {
  circle(cr, cx, cy, r);
  setRadial(cr, cx - r * 0.3, cy - r * 0.3, 0, r * 1.1,
            {{0, hex(0x4A4566)}, {0.7, hex(0x1B1830)}, {1, hex(0x0E0C1A)}});
  cairo_fill(cr);
}

void body(cairo_t* cr, double x, double y, double s, double alpha) {
  roundedRect(cr, x, y, s, s, s * 0.2);
  setLinear(cr, x, y, x + s * 0.4, y + s,
            {{0, grey(1, alpha)}, {0.6, grey(0.94, alpha)}, {1, grey(0.76, alpha)}});
  cairo_fill_preserve(cr);
  setColor(cr, grey(0.42, alpha));
  cairo_set_line_width(cr, s * 0.03);
  cairo_stroke(cr);
  roundedRect(cr, x + s * 0.08, y + s * 0.06, s * 0.84, s * 0.3, s * 0.14);
  setLinear(cr, 0, y, 0, y + s * 0.36, {{0, {1, 1, 1, 0.7 * alpha}}, {1, {1, 1, 1, 0}}});
  cairo_fill(cr);
}

void face(cairo_t* cr, double w, double h, int value) {
  const double s = w - 8;
  // Shadow under the die.
  softShadow(cr, 4, 4, s, s, s * 0.2, 3, 0.35, 2);
  body(cr, 4, 4, s, 1);
  pips(value, pip, cr, 4, 4, s);
  (void)h;
}

// A die caught mid-spin: ghosts trailing along the turn, motion arcs, and the
// die itself tilted by a different angle for each of the five faces.
void spin(cairo_t* cr, double w, double h, int k) {
  const double cx = w / 2, cy = h / 2, s = w * 0.62;
  const double angle = (k * 37 + 10) * M_PI / 180;
  for (int g = 3; g >= 1; --g) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle - g * 0.22);
    roundedRect(cr, -s / 2, -s / 2, s, s, s * 0.2);
    setColor(cr, grey(1, 0.14 * (4 - g)));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  body(cr, -s / 2, -s / 2, s, 1);
  pips(k, pip, cr, -s / 2, -s / 2, s);
  cairo_restore(cr);
  // Motion arcs around the die.
  cairo_set_line_width(cr, 2.4);
  for (int i = 0; i < 3; ++i) {
    const double start = angle + i * 2.1;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, w * 0.45, start, start + 0.9);
    setColor(cr, grey(1, 0.85));
    cairo_stroke(cr);
  }
  (void)h;
}

}  // namespace

void addDiceArt(Catalogue& c) {
  for (int v = 1; v <= 6; ++v)
    c.add("Dices/dice_" + std::to_string(v), kDie, kDie, 2,
          [v](cairo_t* cr, double w, double h) { face(cr, w, h, v); });
  for (int k = 1; k <= 5; ++k)
    c.add("Dices/d-" + std::to_string(k), kDie, kDie, 2,
          [k](cairo_t* cr, double w, double h) { spin(cr, w, h, k); });
}

}  // namespace zv::art
