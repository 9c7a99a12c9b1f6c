// Avatars: "Avtar/N" and "Avatar/N" are friendly faces (background, skin, hair
// and shirt vary with N); any other name after the slash gets its initial on a
// coloured disc. "images/user-default" and "user" are the grey silhouette shown
// before a picture is known.
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/sdl/art/painters.h"

namespace zv::art {

namespace {

constexpr double kS = kAvatarSize, kC = kS / 2;

constexpr std::array<unsigned, 12> kBack = {0x4FC3F7, 0xFF8A65, 0x81C784, 0xBA68C8,
                                            0xFFD54F, 0x4DB6AC, 0xF06292, 0x7986CB,
                                            0xAED581, 0xFFB74D, 0x64B5F6, 0xE57373};
constexpr std::array<unsigned, 5> kSkin = {0xFFDBB5, 0xF1C27D, 0xE0AC69, 0xC68642, 0x8D5524};
constexpr std::array<unsigned, 6> kHair = {0x3B2314, 0x1C1C1C, 0xA0522D,
                                           0xE8C07D, 0x6D4C41, 0xB71C1C};
constexpr std::array<unsigned, 6> kShirt = {0x1565C0, 0xC62828, 0x2E7D32,
                                            0x6A1B9A, 0xEF6C00, 0x00838F};

// Leaves the disc's base coat; the gradient's centre sits up and to the left of the middle, so the
// light seems to come from there.
void disc(cairo_t* cr, Rgb c) {
  circle(cr, kC, kC, kC - 1);
  setRadial(cr, kC - 12, kC - 16, 4, kS * 0.75, {{0, lighter(c, 0.35)}, {1, darker(c, 0.15)}});
  cairo_fill(cr);
}

// Drawn last by its callers. The 3-unit stroke reaches from radius kC - 3 to kC, so it covers the
// edge at kC - 1 where the disc ends and the figure is clipped.
void rim(cairo_t* cr) {
  circle(cr, kC, kC, kC - 1.5);
  setColor(cr, {1, 1, 1, 0.9});
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// Head and shoulders clipped to the disc; `style` picks the hair.
void person(cairo_t* cr, Rgb skin, Rgb hair, Rgb shirt, int style) {
  // This save pairs with the final restore, which removes both the clip and the enlargement before
  // the rim is drawn.
  cairo_save(cr);
  circle(cr, kC, kC, kC - 1);
  cairo_clip(cr);
  // Drawn a little larger than the disc's lower half, so the face fills it.
  cairo_translate(cr, kC, kS);
  // Scaling about the bottom centre makes the figure grow upwards and sideways from there. The
  // extra 4 in the next shift lowers it by 4 * 1.14 = 4.56 units.
  cairo_scale(cr, 1.14, 1.14);
  cairo_translate(cr, -kC, -kS + 4);
  // Long hair falls behind the shoulders.
  if (style == 1 || style == 4) {
    roundedRect(cr, kC - 21, 22, 42, 44, 16);
    setColor(cr, hair);
    cairo_fill(cr);
  }
  // Shoulders.
  cairo_save(cr);
  // The circle becomes an ellipse because its points are transformed as they are added. Restoring
  // before the fill keeps the path but returns to normal coordinates, so the gradient is not
  // stretched. The head below works the same way.
  cairo_translate(cr, kC, kS + 6);
  cairo_scale(cr, 1.25, 0.85);
  circle(cr, 0, 0, 32);
  cairo_restore(cr);
  setLinear(cr, 0, 56, 0, kS, {{0, lighter(shirt, 0.15)}, {1, darker(shirt, 0.2)}});
  cairo_fill(cr);
  // Neck and head.
  roundedRect(cr, kC - 6, 48, 12, 12, 4);
  setColor(cr, darker(skin, 0.12));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, kC, 36);
  cairo_scale(cr, 0.9, 1);
  circle(cr, 0, 0, 17);
  cairo_restore(cr);
  setRadial(cr, kC - 5, 30, 2, 22, {{0, lighter(skin, 0.2)}, {1, darker(skin, 0.08)}});
  cairo_fill(cr);
  // Hair on top.
  cairo_new_path(cr);
  switch (style) {
    case 0:  // short
    case 1:  // long
    case 4:  // long with fringe
      // Cairo's angles run clockwise on screen, so going from just past pi to just short of 2 pi
      // passes over the top of the head. The curve then returns along the forehead as the
      // hairline.
      cairo_arc(cr, kC, 34, 16.5, M_PI * 1.02, M_PI * 1.98);
      cairo_curve_to(cr, kC + 10, 26, kC - 4, 28, kC - 16, 33);
      cairo_close_path(cr);
      break;
    case 2:  // spiky
      cairo_move_to(cr, kC - 16, 34);
      // Seven points alternate between tips at y 14 for even i and valleys at y 26 for odd i, so
      // both ends are tips.
      for (int i = 0; i <= 6; ++i) {
        const double x = kC - 16 + i * 32.0 / 6;
        cairo_line_to(cr, x, i % 2 ? 26 : 14);
      }
      cairo_line_to(cr, kC + 16, 34);
      cairo_curve_to(cr, kC + 8, 26, kC - 8, 26, kC - 16, 34);
      cairo_close_path(cr);
      break;
    case 3:  // bun
      cairo_arc(cr, kC, 15, 7, 0, 2 * M_PI);
      // Without a new sub-path cairo would join the bun to the hair below with a straight line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, kC, 34, 16.5, M_PI * 1.02, M_PI * 1.98);
      cairo_curve_to(cr, kC + 8, 25, kC - 8, 25, kC - 16, 33);
      cairo_close_path(cr);
      break;
    default:  // cap
      cairo_arc(cr, kC, 32, 17, M_PI, 2 * M_PI);
      cairo_line_to(cr, kC + 26, 32);
      cairo_line_to(cr, kC + 26, 35);
      cairo_line_to(cr, kC - 17, 35);
      cairo_close_path(cr);
      break;
  }
  // Style 5 is the cap, which takes the shirt's colour.
  setColor(cr, style == 5 ? shirt : hair);
  cairo_fill(cr);
  // Face: eyes, cheeks and a smile.
  for (int side : {-1, 1}) {
    circle(cr, kC + side * 6, 38, 2);
    setColor(cr, hex(0x2B1B10));
    cairo_fill(cr);
    glow(cr, kC + side * 10, 43, 4, hex(0xFF6F61, 0.4));
  }
  cairo_new_path(cr);
  // The negative direction runs from 0.8 pi down to 0.2 pi through the lowest point of the circle,
  // which makes a smile.
  cairo_arc_negative(cr, kC, 40, 7, M_PI * 0.8, M_PI * 0.2);
  setColor(cr, hex(0x8B3A2B));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Counts from 1, and 0 looks the same as 1. The different multipliers stop the parts from changing
// in step: for n = 4, i is 3, giving background 3, skin 9 % 5 = 4, hair 16 % 6 = 4, shirt 23 % 6 =
// 5 and style 3. Number 13 shares the background of 1 but has another skin.
void numbered(cairo_t* cr, unsigned n) {
  const unsigned i = n == 0 ? 0 : n - 1;
  disc(cr, hex(kBack[i % kBack.size()]));
  person(cr, hex(kSkin[(i * 3) % kSkin.size()]), hex(kHair[(i * 5 + 1) % kHair.size()]),
         hex(kShirt[(i * 7 + 2) % kShirt.size()]), int(i % 6));
  rim(cr);
}

// 32-bit FNV-1a, so a name keeps its colour from run to run. The multiplication is meant to wrap,
// which is well defined for unsigned. Reading unsigned chars keeps bytes above 127 from being
// sign-extended.
unsigned hashOf(std::string_view s) {
  unsigned h = 2166136261u;
  for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
  return h;
}

// Shows the first letter or digit in upper case, so "_bob" gives "B"; a key with neither shows
// "?". The casts matter because the cctype functions are undefined for negative chars.
void initial(cairo_t* cr, std::string_view key) {
  const unsigned h = hashOf(key);
  disc(cr, hex(kBack[h % kBack.size()]));
  std::string letter = "?";
  for (char ch : key)
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      letter = std::string(1, char(std::toupper(static_cast<unsigned char>(ch))));
      break;
    }
  outlinedText(cr, letter, kC, kC, 44, hex(0xFFFFFF), {0, 0, 0, 0.25}, 2);
  rim(cr);
}

void silhouette(cairo_t* cr, double, double) {
  disc(cr, hex(0xB0BEC5));
  cairo_save(cr);
  circle(cr, kC, kC, kC - 1);
  cairo_clip(cr);
  circle(cr, kC, 34, 15);
  setColor(cr, hex(0xECEFF1));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, kC, kS + 4);
  cairo_scale(cr, 1.2, 0.85);
  circle(cr, 0, 0, 32);
  cairo_restore(cr);
  // The head's colour is still the source here, since it was set before the inner save.
  cairo_fill(cr);
  cairo_restore(cr);
  rim(cr);
}

}  // namespace

// Only a key that is a number from start to end gets a face. "12a", an empty key or a number too
// large for unsigned goes to the initial instead.
Painter avatarPainter(std::string_view key) {
  unsigned n = 0;
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
  if (ec == std::errc() && end == key.data() + key.size())
    return [n](cairo_t* cr, double, double) { numbered(cr, n); };
  // The key is copied into the painter because the view may be gone by the time it runs.
  return [k = std::string(key)](cairo_t* cr, double, double) { initial(cr, k); };
}

void addAvatarArt(Catalogue& c) {
  // Twelve numbers use each background once; both folder spellings get the same faces.
  for (int n = 1; n <= 12; ++n)
    for (const char* family : {"Avtar/", "Avatar/"})
      c.add(family + std::to_string(n), kS, kS, 2, avatarPainter(std::to_string(n)));
  c.add("images/user-default", kS, kS, 2, silhouette);
  c.add("user", kS, kS, 2, silhouette);
}

}  // namespace zv::art
