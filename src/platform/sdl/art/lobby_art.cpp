// The Ludo lobby's game cards and the carousel arrows beside them. Each card
// is a bright illustrated tile (rays, gloss, sparkles) with a scene of its
// own: a globe circled by tokens for online tables, three friends for private
// tables, a friendly robot with a die for practice against the computer.
#include <cmath>

#include "platform/sdl/art/painters.h"

namespace zv::art {

namespace {

// Shared by tileBody and tileFinish, whose outlines must coincide.
constexpr double kRadius = 22, kMargin = 7;

// The tile: shadow, lip, gradient body with rays and a glow behind the scene.
void tileBody(cairo_t* cr, double w, double h, Rgb top, Rgb bottom) {
  // The body sits 3 units above centre to leave space for the lip and shadow below. On a 220 by
  // 170 card it spans x 7 to 213 and y 4 to 160, with the lip showing down to 164.
  const double x = kMargin, y = kMargin - 3, bw = w - 2 * kMargin, bh = h - 2 * kMargin;
  softShadow(cr, x, y + 2, bw, bh, kRadius, kMargin - 1, 0.5, 3);
  // A darker copy 4 units lower. The body then covers all but its bottom strip, which reads as the
  // tile's thickness.
  roundedRect(cr, x, y + 4, bw, bh, kRadius);
  setColor(cr, darker(bottom, 0.45));
  cairo_fill(cr);
  roundedRect(cr, x, y, bw, bh, kRadius);
  setLinear(cr, 0, y, 0, y + bh, {{0, lighter(top, 0.15)}, {0.55, top}, {1, bottom}});
  cairo_fill(cr);

  // The rays have radius w and overshoot the tile, so they are clipped to its shape. A cairo clip
  // can only shrink, and the restore at the end is what frees the scene from it.
  cairo_save(cr);
  roundedRect(cr, x, y, bw, bh, kRadius);
  cairo_clip(cr);
  const double cx = w / 2, cy = h * 0.55;
  // Stepping by two paints eight wedges, each pi/8 wide with an equal gap after it. The 0.1 rad
  // turn keeps them off the exact axes.
  for (int i = 0; i < 16; i += 2) {  // rays from behind the scene
    const double a = i * M_PI / 8 + 0.1;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, w, a, a + M_PI / 8);
    cairo_close_path(cr);
    setRadial(cr, cx, cy, 10, w * 0.7, {{0, {1, 1, 1, 0.22}}, {1, {1, 1, 1, 0.03}}});
    cairo_fill(cr);
  }
  glow(cr, cx, cy, h * 0.48, {1, 1, 1, 0.4});
  cairo_restore(cr);
}

// Gloss over the top, the white rim and sparkles: drawn over the scene.
void tileFinish(cairo_t* cr, double w, double h, Rgb bottom) {
  const double x = kMargin, y = kMargin - 3, bw = w - 2 * kMargin, bh = h - 2 * kMargin;
  cairo_save(cr);
  roundedRect(cr, x, y, bw, bh, kRadius);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + bw, y);
  cairo_line_to(cr, x + bw, y + bh * 0.28);
  // The gloss ends in a wave, 0.28 of the way down at the right and 0.36 at the left.
  cairo_curve_to(cr, x + bw * 0.7, y + bh * 0.42, x + bw * 0.3, y + bh * 0.22, x, y + bh * 0.36);
  cairo_close_path(cr);
  setLinear(cr, 0, y, 0, y + bh * 0.4, {{0, {1, 1, 1, 0.38}}, {1, {1, 1, 1, 0.04}}});
  cairo_fill(cr);
  cairo_restore(cr);
  // The rim is inset by 1.5 and its corner radius shrinks by the same amount, which keeps the
  // corners concentric with the body. The thin dark outline comes afterwards, on the true edge,
  // and covers the rim's outer fringe.
  roundedRect(cr, x + 1.5, y + 1.5, bw - 3, bh - 3, kRadius - 1.5);
  setColor(cr, {1, 1, 1, 0.95});
  cairo_set_line_width(cr, 3.5);
  cairo_stroke(cr);
  roundedRect(cr, x, y, bw, bh, kRadius);
  setColor(cr, darker(bottom, 0.4));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  const double sparks[4][3] = {{x + 22, y + 24, 7},
                               {x + bw - 20, y + 30, 5},
                               {x + bw - 30, y + bh - 22, 6},
                               {x + 28, y + bh - 30, 4}};
  for (auto& s : sparks) {
    starPath(cr, s[0], s[1], s[2], s[2] * 0.28, 4);
    setColor(cr, {1, 1, 1, 0.95});
    cairo_fill(cr);
  }
}

// A round Ludo token seen from above: coloured disc, white ring, highlight.
void token(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  circle(cr, cx, cy + r * 0.25, r);
  setColor(cr, {0, 0, 0, 0.3});
  cairo_fill(cr);
  circle(cr, cx, cy, r);
  setRadial(cr, cx - r * 0.35, cy - r * 0.4, 0.5, r * 1.2,
            {{0, lighter(c, 0.45)}, {1, darker(c, 0.2)}});
  cairo_fill_preserve(cr);
  setColor(cr, darker(c, 0.5));
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  // Ring radius and thickness follow r: a token of radius 12 gets a ring at 6.6 that is 2.64
  // thick. The dark outline above stays 1.4 at any size.
  circle(cr, cx, cy, r * 0.55);
  setColor(cr, {1, 1, 1, 0.95});
  cairo_set_line_width(cr, r * 0.22);
  cairo_stroke(cr);
}

void online(cairo_t* cr, double w, double h) {
  const Rgb top = hex(0x4FC3F7), bottom = hex(0x1565C0);
  tileBody(cr, w, h, top, bottom);
  const double cx = w / 2, cy = h * 0.54, r = 44;
  // The orbit's far half goes behind the globe.
  auto orbit = [&](double from, double to) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.18);
    cairo_scale(cr, 1, 0.3);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 80, from, to);
    cairo_restore(cr);
    setColor(cr, {1, 1, 1, 0.9});
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  };
  // With y pointing down, pi to 2 pi is the upper half. The globe painted next hides its middle.
  orbit(M_PI, 2 * M_PI);
  // The globe: sea, land and the lines of a map.
  circle(cr, cx, cy + 3, r);
  setColor(cr, {0, 0, 0, 0.25});
  cairo_fill(cr);
  circle(cr, cx, cy, r);
  setRadial(cr, cx - 14, cy - 16, 4, r * 1.25,
            {{0, hex(0x80DEEA)}, {0.6, hex(0x039BE5)}, {1, hex(0x01579B)}});
  cairo_fill(cr);
  // Land, map lines and shine all run past the sea's edge in places, so they are cut to the globe
  // until the matching restore.
  cairo_save(cr);
  circle(cr, cx, cy, r);
  cairo_clip(cr);
  // Each row holds the centre's x and y offset from the globe, the half width, the half height and
  // a rotation in radians.
  const double land[4][5] = {
      {-18, -14, 20, 13, -0.4}, {16, -22, 14, 9, 0.3}, {10, 14, 22, 12, 0.5}, {-26, 20, 10, 8, 0}};
  for (auto& l : land) {
    cairo_save(cr);
    cairo_translate(cr, cx + l[0], cy + l[1]);
    cairo_rotate(cr, l[4]);
    cairo_scale(cr, l[2], l[3]);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    // Set after the restore, in card coordinates, so the patches share one top-to-bottom shading
    // instead of each having its own turned and scaled gradient.
    setLinear(cr, 0, cy - r, 0, cy + r, {{0, hex(0x9CCC65)}, {1, hex(0x33691E)}});
    cairo_fill(cr);
  }
  setColor(cr, {1, 1, 1, 0.45});
  cairo_set_line_width(cr, 1.5);
  // Meridians are the globe's outline narrowed to half widths of 15.4 and 33. Stroking after the
  // restore keeps the line equally thick all round.
  for (double k : {0.35, 0.75}) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, k, 1);
    circle(cr, 0, 0, r);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  for (double dy : {-r * 0.5, 0.0, r * 0.5}) {
    // Half the chord at height dy, so each parallel ends on the globe's edge: 44 at the equator
    // and about 38.1 at dy = 22. It needs dy to stay within the radius.
    const double half = std::sqrt(r * r - dy * dy);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - half, cy + dy);
    cairo_line_to(cr, cx + half, cy + dy);
    cairo_stroke(cr);
  }
  glow(cr, cx - 16, cy - 18, 22, {1, 1, 1, 0.45});
  cairo_restore(cr);
  // The outline waits until the clip is gone, or its outer half would be cut off.
  circle(cr, cx, cy, r);
  setColor(cr, {1, 1, 1, 0.9});
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // The near half goes over the finished globe, completing the ring begun before it.
  orbit(0, M_PI);
  // Four seats on the orbit, in the board's colours.
  const double at[4] = {0.35, 1.2, 2.1, 2.85};
  const Rgb colours[4] = {kRed, kGreen, kYellow, kBlue};
  for (int i = 0; i < 4; ++i) {
    // The orbit's squash and tilt are worked out by hand here, so that only the position is
    // transformed and the tokens stay round. The values 80, 0.3 and -0.18 must match those in
    // orbit. Angle 0.35 gives ex = 75.2 and ey = 8.2, which puts the red token about 75 right of
    // and 5 above the globe's centre.
    const double a = at[i], ex = 80 * std::cos(a), ey = 80 * 0.3 * std::sin(a);
    const double x = cx + ex * std::cos(-0.18) - ey * std::sin(-0.18);
    const double y = cy + ex * std::sin(-0.18) + ey * std::cos(-0.18);
    token(cr, x, y, 12, colours[i]);
  }
  tileFinish(cr, w, h, bottom);
}

// An avatar scaled to `size` design units, centred on (cx, cy).
void face(cairo_t* cr, const char* key, double cx, double cy, double size) {
  // The shadow is drawn in card units first. Then the origin moves to the avatar's top left corner
  // and the scale maps the kAvatarSize square onto size units. The restore keeps the avatar
  // painter's state changes out of the card. The key must be one for which avatarPainter returns a
  // callable painter.
  cairo_save(cr);
  circle(cr, cx, cy + size * 0.06, size / 2);
  setColor(cr, {0, 0, 0, 0.3});
  cairo_fill(cr);
  cairo_translate(cr, cx - size / 2, cy - size / 2);
  cairo_scale(cr, size / kAvatarSize, size / kAvatarSize);
  avatarPainter(key)(cr, kAvatarSize, kAvatarSize);
  cairo_restore(cr);
}

void friends(cairo_t* cr, double w, double h) {
  const Rgb top = hex(0xFFB74D), bottom = hex(0xE8453C);
  tileBody(cr, w, h, top, bottom);
  const double cx = w / 2, cy = h * 0.57;
  // The side faces come first so the larger middle one overlaps them: the left face ends at cx -
  // 23 while the middle one starts at cx - 40.
  face(cr, "4", cx - 54, cy + 8, 62);
  face(cr, "9", cx + 54, cy + 8, 62);
  face(cr, "2", cx, cy - 2, 80);
  // A speech bubble with a heart: come and play together.
  const double bx = cx + 52, by = cy - 52;
  roundedRect(cr, bx - 22, by - 15, 44, 30, 12);
  cairo_move_to(cr, bx - 12, by + 13);
  cairo_line_to(cr, bx - 20, by + 24);
  cairo_line_to(cr, bx - 2, by + 14);
  // dropPath paints the shadow 2 units lower and puts the bubble's path back, ready for the white
  // fill.
  dropPath(cr, {0, 0, 0, 0.25}, 2);
  setColor(cr, hex(0xFFFFFF));
  cairo_fill(cr);
  // Suit 1 is the heart. Its box is 20 units high, which the gradient's span of 10 either way
  // matches.
  suitPath(cr, 1, bx, by + 1, 20);
  setLinear(cr, 0, by - 10, 0, by + 10, {{0, hex(0xFF5A7A)}, {1, hex(0xD81B60)}});
  cairo_fill(cr);
  tileFinish(cr, w, h, bottom);
}

// Built in fixed units around (cx, cy), from the antenna tip at cy - 53 to the chin at cy + 30.
// Parts go from back to front, so the head hides the foot of the antenna and the inner 3 units of
// each ear.
void robot(cairo_t* cr, double cx, double cy) {
  const Rgb metal = hex(0xE8ECF4), dark = hex(0x37474F);
  // Antenna.
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy - 30);
  cairo_line_to(cr, cx, cy - 44);
  setColor(cr, dark);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  circle(cr, cx, cy - 47, 6);
  setRadial(cr, cx - 2, cy - 49, 0.5, 7, {{0, hex(0xFF8A80)}, {1, hex(0xD50000)}});
  cairo_fill(cr);
  // Ears.
  for (int side : {-1, 1}) {
    roundedRect(cr, cx + side * 38 - 5, cy - 10, 10, 22, 4);
    fillStroke(cr, hex(0xB0BEC5), dark, 1.5);
  }
  // Head.
  roundedRect(cr, cx - 36, cy - 32 + 3, 72, 62, 18);
  setColor(cr, {0, 0, 0, 0.28});
  cairo_fill(cr);
  roundedRect(cr, cx - 36, cy - 32, 72, 62, 18);
  setLinear(cr, 0, cy - 32, 0, cy + 30, {{0, hex(0xFFFFFF)}, {0.6, metal}, {1, hex(0xB8C2D0)}});
  cairo_fill_preserve(cr);
  setColor(cr, dark);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Visor with two glowing eyes and a smile.
  roundedRect(cr, cx - 27, cy - 22, 54, 30, 12);
  setLinear(cr, 0, cy - 22, 0, cy + 8, {{0, hex(0x263238)}, {1, hex(0x102027)}});
  cairo_fill(cr);
  for (int side : {-1, 1}) {
    glow(cr, cx + side * 12, cy - 8, 11, hex(0x18FFFF, 0.6));
    circle(cr, cx + side * 12, cy - 8, 5);
    setColor(cr, hex(0xB2FFFF));
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  // Drawn backwards through the bottom to curve upwards at the ends; it lies below the visor,
  // whose lower edge is at cy + 8.
  cairo_arc_negative(cr, cx, cy + 6, 12, M_PI * 0.85, M_PI * 0.15);
  setColor(cr, dark);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  for (int side : {-1, 1}) glow(cr, cx + side * 24, cy + 15, 6, hex(0xFF8A80, 0.7));
}

void practice(cairo_t* cr, double w, double h) {
  const Rgb top = hex(0x9CCC65), bottom = hex(0x2E7D32);
  tileBody(cr, w, h, top, bottom);
  const double cx = w / 2, cy = h * 0.58;
  robot(cr, cx - 22, cy);
  // A die beside it, tilted as if just thrown.
  if (const Entry* die = catalogue().find("Dices/dice_5")) {
    cairo_save(cr);
    cairo_translate(cr, cx + 52, cy + 16);
    cairo_rotate(cr, 0.3);
    const double s = 46;
    // Moving back by half the size after the rotation makes the die turn about its own centre
    // instead of its corner. The scale then fits the entry's own width and height into 46 units.
    cairo_translate(cr, -s / 2, -s / 2);
    cairo_scale(cr, s / die->width, s / die->height);
    die->paint(cr, die->width, die->height);
    cairo_restore(cr);
  }
  tileFinish(cr, w, h, bottom);
}

// A tall gold tab with a white chevron: the carousel's previous and next.
void carouselArrow(cairo_t* cr, double w, double h, int dir) {
  const double x = 5, y = 5, bw = w - 10, bh = h - 12, r = 18;
  softShadow(cr, x, y, bw, bh, r, 4, 0.45, 3);
  roundedRect(cr, x, y + 4, bw, bh, r);
  setColor(cr, hex(0xA85A00));
  cairo_fill(cr);
  roundedRect(cr, x, y, bw, bh, r);
  setLinear(cr, 0, y, 0, y + bh, {{0, hex(0xFFE082)}, {0.5, hex(0xFFB300)}, {1, hex(0xF57C00)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xFFF8E1));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  roundedRect(cr, x + 6, y + 5, bw - 12, bh * 0.35, r * 0.7);
  setLinear(cr, 0, y + 5, 0, y + 5 + bh * 0.35, {{0, {1, 1, 1, 0.6}}, {1, {1, 1, 1, 0}}});
  cairo_fill(cr);
  const double cx = w / 2, cy = y + bh / 2, k = dir;
  cairo_new_path(cr);
  cairo_move_to(cr, cx - k * 9, cy - 17);
  cairo_line_to(cr, cx + k * 9, cy);
  cairo_line_to(cr, cx - k * 9, cy + 17);
  // A positive width makes dropPath stroke the open chevron instead of filling it. At 9 units the
  // shadow is a little wider than the 8-unit white line above it.
  dropPath(cr, hex(0xA85A00, 0.8), 2, 9);
  setColor(cr, hex(0xFFFFFF));
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
}

}  // namespace

// The scenes use fixed lengths, such as the globe's radius of 44, so another card size would move
// them without scaling them.
void addLobbyArt(Catalogue& c) {
  c.add("LudoImage/card_online", 220, 170, 2, online);
  c.add("LudoImage/card_friends", 220, 170, 2, friends);
  c.add("LudoImage/card_practice", 220, 170, 2, practice);
  c.add("Common/arrow_left", 64, 96, 2,
        [](cairo_t* cr, double w, double h) { carouselArrow(cr, w, h, -1); });
  c.add("Common/arrow_right", 64, 96, 2,
        [](cairo_t* cr, double w, double h) { carouselArrow(cr, w, h, 1); });
}

}  // namespace zv::art
