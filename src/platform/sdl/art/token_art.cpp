// Tokens ("goti"): a white base disc under a pin-shaped icon that the match
// screen tints with the seat colour, and a golden glow for a token that can move.
#include <cmath>

#include "platform/sdl/art/painters.h"

namespace zv::art {

namespace {

// Drop shadow and white disc; untinted, it rings the coloured pin so tokens
// stand out on coloured cells.
void base(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2;
  cairo_save(cr);
  cairo_translate(cr, cx, cy + 3);
  cairo_scale(cr, 1, 0.55);
  glow(cr, 0, 12, 20, {0, 0, 0, 0.45});
  cairo_restore(cr);
  circle(cr, cx, cy + 6, 13);
  setRadial(cr, cx, cy + 4, 2, 14, {{0, grey(1)}, {1, grey(0.86)}});
  cairo_fill_preserve(cr);
  setColor(cr, grey(0.45));
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
}

void pinPath(cairo_t* cr, double cx, double top, double r, double tip) {
  const double cy = top + r;
  const double a = std::asin(r / (tip - cy));  // half-angle of the cone below the head
  cairo_new_path(cr);
  cairo_move_to(cr, cx, tip);
  cairo_arc(cr, cx, cy, r, M_PI / 2 + a, 2 * M_PI + M_PI / 2 - a);
  cairo_close_path(cr);
}

// The pin is light grey with shading; the tint makes it the seat colour. The
// white eye in its head is see-through down to the base.
void pin(cairo_t* cr, double w, double) {
  const double cx = w / 2, top = 1, r = 12.5, tip = 34;
  pinPath(cr, cx, top, r, tip);
  setRadial(cr, cx - 4, top + 7, 1, 24, {{0, grey(1)}, {0.55, grey(0.9)}, {1, grey(0.62)}});
  cairo_fill_preserve(cr);
  setColor(cr, grey(0.28));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // The eye: a white ring with a dark pupil, the classic pin look.
  circle(cr, cx, top + r, 6);
  setColor(cr, hex(0xFFFFFF));
  cairo_fill_preserve(cr);
  setColor(cr, grey(0.35));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // Highlight on the head.
  cairo_save(cr);
  cairo_translate(cr, cx - 5.5, top + 5.5);
  cairo_rotate(cr, -0.7);
  cairo_scale(cr, 1, 0.55);
  circle(cr, 0, 0, 3.2);
  setColor(cr, {1, 1, 1, 0.85});
  cairo_fill(cr);
  cairo_restore(cr);
}

void halo(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  circle(cr, cx, cy, 25);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, 17, 0, 2 * M_PI);
  setRadial(cr, cx, cy, 17, 25,
            {{0, hex(0xFFF6B0, 0.0)}, {0.35, hex(0xFFE14D, 0.95)}, {1, hex(0xFFB300, 0.0)}});
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    starPath(cr, cx + 21 * std::cos(a), cy + 21 * std::sin(a), 3.2, 1.3, 4, a);
    setColor(cr, hex(0xFFFFFF, 0.95));
    cairo_fill(cr);
  }
}

}  // namespace

void addTokenArt(Catalogue& c) {
  c.add("LudoImage/goti_base", 40, 40, 2, base);
  c.add("LudoImage/goti", 36, 36, 2, pin);
  c.add("LudoImage/goti_glow", 52, 52, 2, halo);
}

}  // namespace zv::art
