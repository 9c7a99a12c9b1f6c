// Round icon buttons, the avatar mask and ring, the turn halo, the loader,
// the trophy and the burst shown when a token gets home.
#include <cmath>

#include "platform/sdl/art/painters.h"

namespace zv::art {

// The radius stops 3 units short of the edge to leave room for the rim and the shadow. At 70 units
// wide r is 32, so the 3-unit rim reaches 33.5 from the centre and the shadow, 2 lower, reaches 34
// of the 35 available. Radii come from the width alone, which suits the square entries registered
// below.
void roundFace(cairo_t* cr, double w, double h, Rgb c) {
  const double cx = w / 2, cy = h / 2, r = w / 2 - 3;
  circle(cr, cx, cy + 2, r);
  setColor(cr, {0, 0, 0, 0.35});
  cairo_fill(cr);
  circle(cr, cx, cy, r);
  // The light sits up and to the left of the centre. The far rim is about 1.5 r from that point,
  // beyond the gradient's 1.3 r end, and simply keeps the darkest colour.
  setRadial(cr, cx - r * 0.3, cy - r * 0.4, 1, r * 1.3,
            {{0, lighter(c, 0.35)}, {1, darker(c, 0.3)}});
  // The path has to survive the fill, because the gold rim strokes the same circle.
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFCA28));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

namespace {

constexpr Rgb kViolet = hex(0x6A3FD0);

// Strokes whatever path the caller has just built and uses it up. Cap and join style are not set
// here; they come from the context, which render() sets to round.
void whiteStroke(cairo_t* cr, double width) {
  setColor(cr, hex(0xFFFFFF));
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void back(cairo_t* cr, double w, double h) {
  roundFace(cr, w, h, kViolet);
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.58, h * 0.28);
  cairo_line_to(cr, w * 0.36, h * 0.5);
  cairo_line_to(cr, w * 0.58, h * 0.72);
  whiteStroke(cr, 7);
}

void chat(cairo_t* cr, double w, double h) {
  roundFace(cr, w, h, kViolet);
  roundedRect(cr, w * 0.24, h * 0.26, w * 0.52, h * 0.36, 8);
  cairo_move_to(cr, w * 0.34, h * 0.6);
  cairo_line_to(cr, w * 0.3, h * 0.74);
  cairo_line_to(cr, w * 0.48, h * 0.61);
  setColor(cr, hex(0xFFFFFF));
  cairo_fill(cr);
  // Three dots centred on the bubble, 0.13 w apart: at 70 units they fall at x = 25.9, 35 and
  // 44.1.
  for (int i = -1; i <= 1; ++i) {
    circle(cr, w / 2 + i * w * 0.13, h * 0.44, 3.2);
    setColor(cr, hex(0x6A3FD0));
    cairo_fill(cr);
  }
}

void smiley(cairo_t* cr, double w, double h) {
  roundFace(cr, w, h, kViolet);
  const double cx = w / 2, cy = h / 2;
  circle(cr, cx, cy, w * 0.28);
  setRadial(cr, cx - 5, cy - 6, 1, w * 0.3, {{0, hex(0xFFF176)}, {1, hex(0xFFB300)}});
  cairo_fill(cr);
  for (int side : {-1, 1}) {
    circle(cr, cx + side * 6, cy - 4, 2.6);
    setColor(cr, hex(0x4A2C0A));
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  // Angles grow clockwise on screen because y points down, so running backwards from 0.8 pi to 0.2
  // pi passes through the bottom and gives a smile. Plain cairo_arc with the same angles would go
  // round over the top.
  cairo_arc_negative(cr, cx, cy - 2, 10, M_PI * 0.8, M_PI * 0.2);
  setColor(cr, hex(0x4A2C0A));
  cairo_set_line_width(cr, 2.6);
  cairo_stroke(cr);
}

void close(cairo_t* cr, double w, double h) {
  roundFace(cr, w, h, hex(0xE53935));
  cairo_new_path(cr);
  // Both strokes of the cross are subpaths of one path, so a single whiteStroke call paints them
  // together.
  cairo_move_to(cr, w * 0.34, h * 0.34);
  cairo_line_to(cr, w * 0.66, h * 0.66);
  cairo_move_to(cr, w * 0.66, h * 0.34);
  cairo_line_to(cr, w * 0.34, h * 0.66);
  whiteStroke(cr, 5);
}

// Both sound icons share the horn; the flag picks the face colour and whether sound waves or a
// cross go beside it.
void speaker(cairo_t* cr, double w, double h, bool on) {
  roundFace(cr, w, h, on ? hex(0x2E9E5B) : hex(0x757B8C));
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.24, h * 0.42);
  cairo_line_to(cr, w * 0.34, h * 0.42);
  cairo_line_to(cr, w * 0.48, h * 0.28);
  cairo_line_to(cr, w * 0.48, h * 0.72);
  cairo_line_to(cr, w * 0.34, h * 0.58);
  cairo_line_to(cr, w * 0.24, h * 0.58);
  cairo_close_path(cr);
  setColor(cr, hex(0xFFFFFF));
  cairo_fill(cr);
  cairo_new_path(cr);
  if (on) {
    cairo_arc(cr, w * 0.5, h * 0.5, w * 0.12, -0.8, 0.8);
    // Without a new subpath cairo would draw a straight line from the end of the inner wave to the
    // start of the outer one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, w * 0.5, h * 0.5, w * 0.22, -0.8, 0.8);
  } else {
    cairo_move_to(cr, w * 0.58, h * 0.4);
    cairo_line_to(cr, w * 0.76, h * 0.6);
    cairo_move_to(cr, w * 0.76, h * 0.4);
    cairo_line_to(cr, w * 0.58, h * 0.6);
  }
  whiteStroke(cr, 4);
}

// White disc behind the avatar picture.
void mask(cairo_t* cr, double w, double h) {
  // The shadow is the same disc 1.5 units lower. With the 2-unit inset its lowest point still lies
  // half a unit inside the tile.
  circle(cr, w / 2, h / 2 + 1.5, w / 2 - 2);
  setColor(cr, {0, 0, 0, 0.35});
  cairo_fill(cr);
  circle(cr, w / 2, h / 2, w / 2 - 2);
  setColor(cr, hex(0xFFFFFF));
  cairo_fill(cr);
}

// Gold ring around the avatar.
void ring(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2;
  // Both circles run in the same direction, so the default winding rule would fill the middle too.
  // Even-odd leaves it open and the avatar can show through.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  circle(cr, cx, cy, w / 2 - 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, w / 2 - 9, 0, 2 * M_PI);
  setLinear(cr, 0, 0, w, h, {{0, hex(0xFFF3B0)}, {0.45, hex(0xFFC107)}, {1, hex(0xB76E00)}});
  cairo_fill(cr);
  // The fill rule stays on the context until changed, so the default goes back before anything
  // else is filled with it.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  circle(cr, cx, cy, w / 2 - 2);
  setColor(cr, hex(0x8A5200));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// Halo behind the die of the seat whose turn it is.
void turn(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2;
  glow(cr, cx, cy, w / 2, hex(0xFFF59D, 0.95));
  cairo_set_line_width(cr, 3);
  // Twelve dashes start pi/6 (about 0.52 rad) apart and each spans 0.3 rad, leaving gaps of about
  // 0.22 rad before the round caps lengthen them a little.
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, w / 2 - 4, a, a + 0.3);
    setColor(cr, hex(0xFFFFFF, 0.95));
    cairo_stroke(cr);
  }
}

void loader(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2;
  // The dots start at the top and go clockwise, growing from radius 4 to 9 while the colour moves
  // from faint violet to gold. Dividing by 11 rather than 12 makes the last dot reach t = 1
  // exactly.
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6 - M_PI / 2;
    const double t = i / 11.0;
    circle(cr, cx + std::cos(a) * w * 0.36, cy + std::sin(a) * w * 0.36, 4 + 5 * t);
    setColor(cr, mix(hex(0x7E57C2, 0.3), hex(0xFFD54F), t));
    cairo_fill(cr);
  }
}

// Horizontal offsets are fixed units while most heights are fractions of h, so the drawing is tied
// to its 240-unit tile. The right sparkle, for example, reaches 120 + 96 + 9 = 225.
void trophy(cairo_t* cr, double w, double h) {
  const double cx = w / 2;
  glow(cr, cx, h * 0.42, w * 0.5, hex(0xFFF59D, 0.55));
  const Stops gold = {
      {0, hex(0xFFF3B0)}, {0.35, hex(0xFFD54F)}, {0.7, hex(0xFFA000)}, {1, hex(0xC77800)}};
  // Handles.
  cairo_set_line_width(cr, 12);
  // Each handle is the outer half of a circle: the left one runs from pi/2 to 3 pi/2, the right
  // one from -pi/2 to pi/2. They come before the cup so that its wall overlaps their inner ends.
  for (int side : {-1, 1}) {
    cairo_new_path(cr);
    const double from = side < 0 ? M_PI * 0.5 : -M_PI * 0.5;
    cairo_arc(cr, cx + side * 64, h * 0.33, 26, from, from + M_PI);
    setColor(cr, hex(0xE09200));
    cairo_stroke(cr);
  }
  // Cup.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 70, h * 0.17);
  cairo_line_to(cr, cx + 70, h * 0.17);
  cairo_curve_to(cr, cx + 70, h * 0.5, cx + 40, h * 0.62, cx + 12, h * 0.64);
  cairo_line_to(cr, cx - 12, h * 0.64);
  cairo_curve_to(cr, cx - 40, h * 0.62, cx - 70, h * 0.5, cx - 70, h * 0.17);
  cairo_close_path(cr);
  setLinear(cr, cx - 70, 0, cx + 70, 0, gold);
  cairo_fill_preserve(cr);
  setColor(cr, hex(0x9A5B00));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // The mouth of the cup is a circle squashed to 70 by 11.2 units. Restoring drops the scale but
  // keeps the path, since cairo does not save paths with the rest of its state.
  cairo_save(cr);
  cairo_translate(cr, cx, h * 0.17);
  cairo_scale(cr, 1, 0.16);
  circle(cr, 0, 0, 70);
  cairo_restore(cr);
  setColor(cr, hex(0xB77400));
  cairo_fill(cr);
  // Stem and base.
  cairo_rectangle(cr, cx - 12, h * 0.63, 24, h * 0.13);
  setLinear(cr, cx - 12, 0, cx + 12, 0, gold);
  cairo_fill(cr);
  roundedRect(cr, cx - 48, h * 0.75, 96, h * 0.07, 6);
  setLinear(cr, cx - 48, 0, cx + 48, 0, gold);
  cairo_fill_preserve(cr);
  setColor(cr, hex(0x9A5B00));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  roundedRect(cr, cx - 64, h * 0.82, 128, h * 0.11, 8);
  setLinear(cr, 0, h * 0.82, 0, h * 0.93, {{0, hex(0x7B4BD0)}, {1, hex(0x3C1F85)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFD54F));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  starPath(cr, cx, h * 0.36, 28, 12, 5);
  setColor(cr, hex(0xFFFFFF, 0.9));
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xE09200));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Sparkles.
  const double sparks[3][3] = {
      {cx - 92, h * 0.1, 12}, {cx + 96, h * 0.14, 9}, {cx + 80, h * 0.6, 7}};
  for (auto& s : sparks) {
    starPath(cr, s[0], s[1], s[2], s[2] * 0.3, 4);
    setColor(cr, hex(0xFFFFFF));
    cairo_fill(cr);
  }
}

// Burst of rays, stars and confetti for a token reaching home.
void burst(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2;
  // Rays start pi/8 (0.39 rad) apart and are 0.18 rad wide, so the gaps are slightly wider than
  // the rays. Their colour fades to zero alpha exactly at the arc, which leaves no hard outer
  // edge.
  for (int i = 0; i < 16; ++i) {
    const double a = i * M_PI / 8;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, w * 0.48, a - 0.09, a + 0.09);
    cairo_close_path(cr);
    setRadial(cr, cx, cy, 10, w * 0.48, {{0, hex(0xFFF59D, 0.9)}, {1, hex(0xFFB300, 0)}});
    cairo_fill(cr);
  }
  glow(cr, cx, cy, w * 0.28, hex(0xFFFFFF, 0.9));
  starPath(cr, cx, cy, w * 0.16, w * 0.07, 5);
  setLinear(cr, 0, cy - w * 0.16, 0, cy + w * 0.16, {{0, hex(0xFFF176)}, {1, hex(0xFF8F00)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFFFFF));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  const unsigned colours[6] = {0xE53935, 0x43A047, 0x1E88E5, 0xFDD835, 0x8E24AA, 0xFF7043};
  // A fixed seed scatters the confetti the same way on every paint.
  unsigned seed = 11;
  auto next = [&seed] {
    // Unsigned overflow wraps by definition, so this is a plain linear congruential generator. The
    // result skips the low 8 bits, which repeat quickly, and lies in 0 to 1; the first call gives
    // 34190 / 65535, about 0.52.
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int i = 0; i < 46; ++i) {
    // Each piece draws angle, distance and then rotation from the same sequence, so an added or
    // moved call to next() rearranges the pieces after it. Distances run from 0.2 w to 0.47 w, or
    // 80 to 188 units here, which keeps the pieces off the edge.
    const double a = next() * 2 * M_PI, d = w * (0.2 + 0.27 * next());
    cairo_save(cr);
    cairo_translate(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
    cairo_rotate(cr, next() * M_PI);
    // Every fourth piece is a star. As those indexes are even, i % 6 gives stars only colours 0, 2
    // and 4, while strips use all six.
    if (i % 4 == 0)
      starPath(cr, 0, 0, 7, 3, 5);
    else
      roundedRect(cr, -5, -2.5, 10, 5, 1.5);
    setColor(cr, hex(colours[i % 6]));
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

}  // namespace

// Painters with fixed lengths depend on the sizes given here: the smiley's eyes sit 6 units from
// the centre whatever the tile's width.
void addIconArt(Catalogue& c) {
  c.add("LudoImage/back", 70, 70, 2, back);
  c.add("LudoImage/chat", 70, 70, 2, chat);
  c.add("LudoImage/smiley", 70, 70, 2, smiley);
  c.add("Common/close", 48, 48, 2, close);
  // speaker() takes an extra flag, so a small lambda fixes it and gives the catalogue the usual
  // three-argument painter.
  c.add("Images_Teenpatti/sound_on", 70, 70, 2,
        [](cairo_t* cr, double w, double h) { speaker(cr, w, h, true); });
  c.add("Images_Teenpatti/sound_off", 70, 70, 2,
        [](cairo_t* cr, double w, double h) { speaker(cr, w, h, false); });
  c.add("LudoImage/mask", 90, 90, 2, mask);
  c.add("LudoImage/ring", 100, 100, 2, ring);
  c.add("LudoImage/turn", 80, 80, 2, turn);
  c.add("LudoImage/loader", 120, 120, 2, loader);
  c.add("LudoImage/Trophy", 240, 240, 1.5, trophy);
  c.add("LudoImage/GotiWin", 400, 400, 1, burst);
}

}  // namespace zv::art
