// Panels, buttons, bars, switches, dots, tabs and badges. Tinted pictures
// (panels, shades, the seat plate, colour buttons, number buttons) are drawn
// light; the rest carry their own colours.
#include <cmath>
#include <string>

#include "platform/sdl/art/painters.h"

namespace zv::art {

namespace {

// A rounded panel with a soft shadow, a light body and a bright inner edge.
void panel(cairo_t* cr, double w, double h) {
  // The shadow's spread is one unit less than the margin m. Corners end at 8 + 26 = 34 units,
  // inside the 44-unit slice given in addPanelArt, so stretching leaves them round.
  const double m = 8, r = 26;
  softShadow(cr, m, m, w - 2 * m, h - 2 * m, r, m - 1, 0.45, 2);
  roundedRect(cr, m, m, w - 2 * m, h - 2 * m, r);
  setLinear(cr, 0, m, 0, h - m, {{0, grey(1)}, {0.5, grey(0.9)}, {1, grey(0.82)}});
  cairo_fill(cr);
  // Inset and radius both change by 5, which keeps these corners concentric with the body's: 26
  // becomes 21.
  roundedRect(cr, m + 5, m + 5, w - 2 * m - 10, h - 2 * m - 10, r - 5);
  setColor(cr, grey(1, 0.9));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  roundedRect(cr, m, m, w - 2 * m, h - 2 * m, r);
  setColor(cr, grey(0.7));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// The size goes unused because cairo_paint covers the whole surface. With no edges in it, an 8 x 8
// picture stretches to any shape.
void flat(cairo_t* cr, double, double) {
  setColor(cr, grey(1));
  cairo_paint(cr);
}

// A glossy pill button in `c` with a darker lip underneath.
void button(cairo_t* cr, double w, double h, Rgb c) {
  const double r = h * 0.42;
  // The lip goes first and the body covers most of it. At h = 70 the lip reaches y = 68 and the
  // body stops at 63, which leaves a 5-unit dark edge.
  roundedRect(cr, 3, 6, w - 6, h - 8, r);
  setColor(cr, darker(c, 0.45));
  cairo_fill(cr);
  roundedRect(cr, 3, 2, w - 6, h - 9, r);
  setLinear(cr, 0, 2, 0, h - 7, {{0, lighter(c, 0.35)}, {0.5, c}, {1, darker(c, 0.15)}});
  cairo_fill_preserve(cr);
  setColor(cr, darker(c, 0.35));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  roundedRect(cr, 12, 6, w - 24, (h - 9) * 0.42, r * 0.7);
  setLinear(cr, 0, 6, 0, 6 + (h - 9) * 0.42, {{0, {1, 1, 1, 0.55}}, {1, {1, 1, 1, 0.05}}});
  cairo_fill(cr);
}

// The body is half opaque or less, so what lies behind shows through and the brighter rim marks
// the shape. Corners end at 3 + 24 = 27, inside the slice of 28.
void seatPlate(cairo_t* cr, double w, double h) {
  roundedRect(cr, 3, 3, w - 6, h - 6, 24);
  setLinear(cr, 0, 0, 0, h, {{0, grey(1, 0.5)}, {1, grey(0.85, 0.35)}});
  cairo_fill_preserve(cr);
  setColor(cr, grey(1, 0.8));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

void colourButton(cairo_t* cr, double w, double h) {
  softShadow(cr, 8, 8, w - 16, h - 16, 22, 6, 0.4, 3);
  roundedRect(cr, 8, 8, w - 16, h - 16, 22);
  setLinear(cr, 0, 8, 0, h - 8, {{0, grey(1)}, {1, grey(0.78)}});
  cairo_fill_preserve(cr);
  setColor(cr, grey(0.5));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  roundedRect(cr, 16, 12, w - 32, (h - 16) * 0.38, 16);
  setLinear(cr, 0, 12, 0, 12 + (h - 16) * 0.38, {{0, {1, 1, 1, 0.7}}, {1, {1, 1, 1, 0}}});
  cairo_fill(cr);
  // Four token rings: the colour a player is about to pick.
  for (int i = 0; i < 4; ++i) {
    // Steps of -1.5 to 1.5 centre the row: at w = 240 the rings land at x = 66, 102, 138 and 174.
    // The extra 8 units down keep them below the gloss, which ends near y = 67 while the rings
    // start at 75.
    const double x = w / 2 + (i - 1.5) * 36, y = h / 2 + 8;
    circle(cr, x, y, 13);
    setRadial(cr, x - 3, y - 3, 1, 14, {{0, grey(1)}, {1, grey(0.7)}});
    cairo_fill_preserve(cr);
    setColor(cr, grey(0.35));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    circle(cr, x, y, 5);
    setColor(cr, grey(0.45));
    cairo_fill(cr);
  }
}

// A radius of half the bar's height makes both ends semicircles. The slice of 19 stays just under
// half of the 40-unit height, so a 2-unit strip is left to stretch.
void nameBar(cairo_t* cr, double w, double h) {
  roundedRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
  setLinear(cr, 0, 0, 0, h, {{0, hex(0x4B2A99, 0.95)}, {1, hex(0x24125A, 0.95)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFD54F, 0.9));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void bubble(cairo_t* cr, double w, double h) {
  const double bottom = h - 12;
  roundedRect(cr, 3, 3, w - 6, bottom - 3, 16);
  // The tail is a second subpath, so one fill and one stroke serve it and the body. It is left
  // open: cairo_fill closes it by itself, while cairo_stroke draws just the two slanted sides. Its
  // ends sit one unit inside the body so that no gap opens.
  cairo_move_to(cr, 34, bottom - 1);
  cairo_line_to(cr, 26, h - 2);
  cairo_line_to(cr, 52, bottom - 1);
  setColor(cr, hex(0xFFFFFF));
  cairo_fill_preserve(cr);
  setColor(cr, hex(0x7E57C2));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void row(cairo_t* cr, double w, double h) {
  roundedRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
  setLinear(cr, 0, 0, 0, h, {{0, hex(0x7A5AE0)}, {1, hex(0x4C30A8)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFFFFF, 0.45));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

void timerPill(cairo_t* cr, double w, double h) {
  roundedRect(cr, 3, 3, w - 6, h - 6, (h - 6) / 2);
  setLinear(cr, 0, 0, 0, h, {{0, hex(0xFF7A45)}, {1, hex(0xD8361A)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFFFFF));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  roundedRect(cr, 12, 7, w - 24, h * 0.3, h * 0.15);
  setColor(cr, {1, 1, 1, 0.3});
  cairo_fill(cr);
}

void numberButton(cairo_t* cr, double w, double h) {
  // Both radii come from w alone, so the picture must not be wider than it is high. At 44 x 44 the
  // shadow's lowest point is 23 + 20 = 43, still inside.
  circle(cr, w / 2, h / 2 + 1, w / 2 - 2);
  setColor(cr, {0, 0, 0, 0.35});
  cairo_fill(cr);
  circle(cr, w / 2, h / 2, w / 2 - 3);
  setRadial(cr, w / 2 - 5, h / 2 - 6, 1, w / 2, {{0, grey(1)}, {1, grey(0.72)}});
  cairo_fill_preserve(cr);
  setColor(cr, grey(1));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

void toggle(cairo_t* cr, double w, double h, bool on) {
  const double r = (h - 6) / 2;
  roundedRect(cr, 3, 3, w - 6, h - 6, r);
  if (on)
    setLinear(cr, 0, 0, 0, h, {{0, hex(0x66DD6A)}, {1, hex(0x2E9E3A)}});
  else
    setLinear(cr, 0, 0, 0, h, {{0, hex(0xBFC4D0)}, {1, hex(0x8D93A3)}});
  cairo_fill_preserve(cr);
  setColor(cr, on ? hex(0x1E7A2A) : hex(0x6B7080));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  centredText(cr, on ? "ON" : "OFF", on ? w * 0.33 : w * 0.67, h / 2, h * 0.32, {1, 1, 1, 0.95});
  // The knob shares its centre with the track's round end: for 100 x 50, r is 22 and x is 75 when
  // on, 25 when off. The label takes the opposite side, at 33 or 67.
  const double kx = on ? w - 3 - r : 3 + r;
  circle(cr, kx, h / 2 + 1.5, r - 3);
  setColor(cr, {0, 0, 0, 0.25});
  cairo_fill(cr);
  circle(cr, kx, h / 2, r - 3);
  setRadial(cr, kx - 4, h / 2 - 5, 1, r, {{0, hex(0xFFFFFF)}, {1, hex(0xDDE1EA)}});
  cairo_fill(cr);
}

void dot(cairo_t* cr, double w, double h, bool on) {
  circle(cr, w / 2, h / 2, w / 2 - 3);
  // Each branch keeps the path and leaves the outline colour set, because the shared stroke at the
  // end needs both.
  if (on) {
    setRadial(cr, w / 2 - 2, h / 2 - 2, 1, w / 2, {{0, hex(0xFFF59D)}, {1, hex(0xFFB300)}});
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xFFFFFF));
  } else {
    setColor(cr, {1, 1, 1, 0.25});
    cairo_fill_preserve(cr);
    setColor(cr, {1, 1, 1, 0.7});
  }
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

}  // namespace

// Defined between the two unnamed namespaces because painters.h declares it for other painters;
// inside one it would be a separate, file-local function. Star and highlight scale with r, while
// the lower edge and the outline stay at 1.5 units.
void drawCoin(cairo_t* cr, double cx, double cy, double r) {
  circle(cr, cx, cy + 1.5, r);
  setColor(cr, hex(0xA86A00));
  cairo_fill(cr);
  circle(cr, cx, cy, r);
  setRadial(cr, cx - r * 0.3, cy - r * 0.3, 1, r * 1.2, {{0, hex(0xFFF3B0)}, {1, hex(0xF5A300)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xB77400));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  starPath(cr, cx, cy, r * 0.55, r * 0.24, 5);
  setColor(cr, hex(0xD68A00));
  cairo_fill(cr);
}

namespace {

void coinButton(cairo_t* cr, double w, double h, bool selected) {
  // Drawn before the button, so the glow shows around its edges and not over its face.
  if (selected) glow(cr, w / 2, h / 2, w * 0.55, hex(0xFFF176, 0.6));
  button(cr, w, h, selected ? hex(0xFFB300) : hex(0x7E57C2));
  if (selected) {
    roundedRect(cr, 3, 2, w - 6, h - 9, (h - 9) * 0.45);
    setColor(cr, hex(0xFFFFFF));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  // Placed from h and not from w, so the coin keeps its distance to the left end at any width. At
  // h = 70 the centre is (35, 33) and the radius 18.2.
  drawCoin(cr, h * 0.5, h / 2 - 2, h * 0.26);
}

void tab(cairo_t* cr, double w, double h, Rgb c) {
  roundedRect(cr, 2, 2, w - 4, h - 4, 14);
  setLinear(cr, 0, 0, 0, h, {{0, lighter(c, 0.25)}, {1, darker(c, 0.15)}});
  cairo_fill_preserve(cr);
  setColor(cr, darker(c, 0.35));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void badge(cairo_t* cr, double w, double h) {
  circle(cr, w / 2, h / 2, w / 2 - 2);
  setLinear(cr, 0, 0, 0, h, {{0, hex(0xFF5252)}, {1, hex(0xC62828)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFFFFF));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// A text field: white, sunk a little into the panel, with a soft inner
// shadow under the top edge and a cool grey frame. The box starts a little
// below the top of the picture: layouts put a field's caption right above
// it, and the caption's descenders stay clear.
void field(cairo_t* cr, double w, double h) {
  // At 300 x 84 the box runs from y = 9 to 81. The top corners end at 9 + 15 = 24, exactly the
  // slice, so a larger radius needs a larger slice.
  const double r = 15, x = 3, y = 9, fw = w - 6, fh = h - 12;
  roundedRect(cr, x, y + 1.5, fw, fh, r);
  setColor(cr, {1, 1, 1, 0.35});  // a light lip below: the field sits in the panel
  cairo_fill(cr);
  roundedRect(cr, x, y, fw, fh, r);
  setColor(cr, hex(0xFFFFFF));
  cairo_fill(cr);
  // The shadow strip is a plain rectangle, so without the clip its square corners would stick out
  // of the rounded box. Without the restore, the clip would also cut off the outer half of the
  // frame's line.
  cairo_save(cr);
  roundedRect(cr, x, y, fw, fh, r);
  cairo_clip(cr);
  cairo_rectangle(cr, x, y, fw, 12);  // the inner shadow, fading downwards
  setLinear(cr, 0, y, 0, y + 12, {{0, {0.2, 0.22, 0.35, 0.16}}, {1, {0.2, 0.22, 0.35, 0}}});
  cairo_fill(cr);
  cairo_restore(cr);
  roundedRect(cr, x, y, fw, fh, r);
  setColor(cr, hex(0x9FA6BD));
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
}

}  // namespace

// The last number of an entry is its slice; entries without one stretch as a whole. A 300 x 120
// entry at scale 2 becomes 600 x 240 pixels.
void addPanelArt(Catalogue& c) {
  for (const char* name : {"LudoImage/panel", "Common/panel", "Common/popup"})
    c.add(name, 600, 500, 1, panel, 44);
  for (const char* name : {"LudoImage/shade", "Common/dim"}) c.add(name, 8, 8, 1, flat);
  c.add("LudoImage/seat", 300, 120, 2, seatPlate, 28);
  c.add("LudoImage/color_button", 240, 160, 2, colourButton);
  c.add(
      "LudoImage/button", 220, 70, 2,
      [](cairo_t* cr, double w, double h) { button(cr, w, h, hex(0x34B84A)); }, 32);
  c.add(
      "Common/button", 200, 70, 2,
      [](cairo_t* cr, double w, double h) { button(cr, w, h, hex(0xFF8F1F)); }, 32);
  const std::pair<const char*, unsigned> coloured[] = {{"Common/button_green", 0x34B84A},
                                                       {"Common/button_red", 0xE53935},
                                                       {"Common/button_blue", 0x1E88E5},
                                                       {"Common/button_purple", 0x7E57C2}};
  // rgb is captured by value because the painter is stored in the catalogue and has to outlive
  // this loop.
  for (auto [name, rgb] : coloured)
    c.add(
        name, 200, 70, 2, [rgb](cairo_t* cr, double w, double h) { button(cr, w, h, hex(rgb)); },
        32);
  c.add("LudoImage/namebar", 180, 40, 2, nameBar, 19);
  c.add("LudoImage/bubble", 260, 60, 2, bubble);
  c.add("LudoImage/row", 460, 44, 2, row, 21);
  c.add("LudoImage/timer", 120, 60, 2, timerPill, 28);
  c.add("LudoImage/number", 44, 44, 2, numberButton);
  for (const char* name : {"Common/switch_on", "images/new/selected_box"})
    c.add(name, 100, 50, 2, [](cairo_t* cr, double w, double h) { toggle(cr, w, h, true); });
  for (const char* name : {"Common/switch_off", "images/new/unselected_box"})
    c.add(name, 100, 50, 2, [](cairo_t* cr, double w, double h) { toggle(cr, w, h, false); });
  c.add("images/new/selected", 24, 24, 2,
        [](cairo_t* cr, double w, double h) { dot(cr, w, h, true); });
  c.add("images/new/unselected", 24, 24, 2,
        [](cairo_t* cr, double w, double h) { dot(cr, w, h, false); });
  c.add("images/Button_coins", 160, 70, 2,
        [](cairo_t* cr, double w, double h) { coinButton(cr, w, h, false); });
  c.add("images/Button_coins_selected", 160, 70, 2,
        [](cairo_t* cr, double w, double h) { coinButton(cr, w, h, true); });
  c.add(
      "images/blue_panal", 260, 70, 2,
      [](cairo_t* cr, double w, double h) { tab(cr, w, h, hex(0x1E88E5)); }, 18);
  c.add(
      "images/gray_panal_samll", 260, 70, 2,
      [](cairo_t* cr, double w, double h) { tab(cr, w, h, hex(0x9098A8)); }, 18);
  c.add("Common/field", 300, 84, 2, field, 24);
  c.add("Common/badge", 40, 40, 2, badge);
  c.add("Common/coin", 40, 40, 2,
        [](cairo_t* cr, double w, double h) { drawCoin(cr, w / 2, h / 2 - 1, w / 2 - 3); });
}

}  // namespace zv::art
