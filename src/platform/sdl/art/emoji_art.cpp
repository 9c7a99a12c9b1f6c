// Emoji "Emoji/E_1".."E_46": 36 faces built from eyes, mouth, extra and skin,
// then ten symbols (hearts, thumbs, fire, star, crown, lightning, GG, 100).
#include <array>
#include <cmath>
#include <string>

#include "platform/sdl/art/painters.h"
#include "wire/ludo/ludo_tags.h"

namespace zv::art {

namespace {

// Design units, with y growing downwards. The head is centred at (35, 35) on a 70-unit square, and
// radius 31 leaves 4 units around it for the rim and the shadow.
constexpr double kSize = 70, kC = 35, kR = 31;
// Eye centres fall at x = 35 - 11 = 24 and 35 + 11 = 46.
constexpr double kEyeY = 29, kEyeDx = 11, kMouthY = 47;

// Each value is a case in eyes(), whose switch has no default, so a new value without a case draws
// no eyes.
enum class Eyes {
  Dots,
  Happy,
  Wink,
  Hearts,
  Stars,
  Cross,
  Closed,
  Big,
  Shades,
  Angry,
  Sad,
  Tears,
  Spiral,
  Money,
  Rolling,
  Side,
  Surprised
};
enum class Mouth {
  Smile,
  Grin,
  Laugh,
  Frown,
  Flat,
  O,
  Tongue,
  Kiss,
  Wavy,
  Teeth,
  Smirk,
  Zip,
  OpenSad
};
enum class Extra { None, Blush, Tear, Sweat, Halo, Horns, Zzz, Steam, Hat, Crown, Bandage };
enum class Skin { Yellow, Red, Green, Blue, Purple };

// One row of kFaces. The defaults let a plain yellow face name only its eyes and mouth; a row that
// sets the skin must spell out the extra before it.
struct Face {
  Eyes eyes;
  Mouth mouth;
  Extra extra = Extra::None;
  Skin skin = Skin::Yellow;
};

// The position is the identity: row i is painted under emojiName(i + 1), so inserting or
// reordering rows changes which face a name shows. The array size also marks where the symbols
// begin in addEmojiArt(). With fewer rows than the stated size, the rest would silently become
// Dots and Smile, the zero values.
constexpr std::array<Face, 36> kFaces = {{
    {Eyes::Dots, Mouth::Smile},
    {Eyes::Happy, Mouth::Grin},
    {Eyes::Tears, Mouth::Laugh},
    {Eyes::Wink, Mouth::Tongue},
    {Eyes::Hearts, Mouth::Smile},
    {Eyes::Stars, Mouth::Grin},
    {Eyes::Shades, Mouth::Smirk},
    {Eyes::Closed, Mouth::Kiss, Extra::Blush},
    {Eyes::Happy, Mouth::Smile, Extra::Blush},
    {Eyes::Happy, Mouth::Smile, Extra::Halo},
    {Eyes::Side, Mouth::Wavy},
    {Eyes::Dots, Mouth::Flat},
    {Eyes::Side, Mouth::Frown},
    {Eyes::Rolling, Mouth::Flat},
    {Eyes::Surprised, Mouth::O},
    {Eyes::Big, Mouth::OpenSad, Extra::None, Skin::Blue},
    {Eyes::Sad, Mouth::Frown},
    {Eyes::Sad, Mouth::OpenSad, Extra::Tear},
    {Eyes::Angry, Mouth::Frown, Extra::None, Skin::Red},
    {Eyes::Angry, Mouth::Teeth, Extra::Steam, Skin::Red},
    {Eyes::Angry, Mouth::Grin, Extra::Horns, Skin::Purple},
    {Eyes::Closed, Mouth::O, Extra::Zzz},
    {Eyes::Spiral, Mouth::O},
    {Eyes::Cross, Mouth::Flat},
    {Eyes::Closed, Mouth::Wavy, Extra::None, Skin::Green},
    {Eyes::Big, Mouth::Teeth, Extra::None, Skin::Blue},
    {Eyes::Money, Mouth::Grin},
    {Eyes::Happy, Mouth::Laugh, Extra::Hat},
    {Eyes::Dots, Mouth::Zip},
    {Eyes::Happy, Mouth::Grin, Extra::Sweat},
    {Eyes::Big, Mouth::Teeth},
    {Eyes::Happy, Mouth::Smile, Extra::Crown},
    {Eyes::Dots, Mouth::Frown, Extra::Bandage},
    {Eyes::Dots, Mouth::Tongue},
    {Eyes::Side, Mouth::Smirk},
    {Eyes::Wink, Mouth::Smile},
}};

const Rgb kInk = hex(0x4A2C0A);

// Paints the head that the features are laid on, so it has to come before them. Yellow is the
// starting palette and falls through the default case; the other skins replace all three colours
// together.
void skin(cairo_t* cr, Skin s) {
  Rgb top = hex(0xFFE45C), bottom = hex(0xFFB120), rim = hex(0xD98200);
  switch (s) {
    case Skin::Red:
      top = hex(0xFF8A65), bottom = hex(0xE53935), rim = hex(0xB71C1C);
      break;
    case Skin::Green:
      top = hex(0xC5E86C), bottom = hex(0x7CB342), rim = hex(0x558B2F);
      break;
    case Skin::Blue:
      top = hex(0xB3E5FC), bottom = hex(0x4FC3F7), rim = hex(0x0288D1);
      break;
    case Skin::Purple:
      top = hex(0xCE93D8), bottom = hex(0x8E24AA), rim = hex(0x5E1380);
      break;
    default:
      break;
  }
  // The same disc 1.5 units lower, painted first, leaves only a thin dark crescent showing under
  // the head.
  circle(cr, kC, kC + 1.5, kR);
  setColor(cr, {0, 0, 0, 0.25});
  cairo_fill(cr);
  circle(cr, kC, kC, kR);
  // The gradient starts up and to the left of the centre, at (27, 25), which puts the highlight
  // there. Its outer radius of 38.75 is larger than the head, to reach the far edge from that
  // shifted centre.
  setRadial(cr, kC - 8, kC - 10, 2, kR * 1.25, {{0, lighter(top, 0.3)}, {0.5, top}, {1, bottom}});
  cairo_fill_preserve(cr);
  setColor(cr, rim);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// Strokes whatever path is current and uses it up, so a caller that needs the path again has to
// rebuild it.
void stroke(cairo_t* cr, Rgb c, double width) {
  setColor(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void heartAt(cairo_t* cr, double cx, double cy, double s, Rgb c) {
  suitPath(cr, 1, cx, cy, s);
  setColor(cr, c);
  cairo_fill(cr);
}

// Draws one eye per pass, with side -1 for the left and 1 for the right. Multiplying an x offset
// by side mirrors it about the nose, so a positive offset points outwards on both eyes; offsets
// without side move both eyes the same way.
void eyes(cairo_t* cr, Eyes e) {
  for (int side : {-1, 1}) {
    const double x = kC + side * kEyeDx, y = kEyeY;
    switch (e) {
      case Eyes::Dots:
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // The scale is active only while the path is built, which turns the circle into an oval
        // 3.2 by 4.4 units in radius.
        cairo_scale(cr, 0.8, 1.1);
        circle(cr, 0, 0, 4);
        cairo_restore(cr);
        setColor(cr, kInk);
        cairo_fill(cr);
        break;
      case Eyes::Happy:
      case Eyes::Tears:
        cairo_new_path(cr);
        // With y pointing down, angles from 1.1 to 1.9 pi run over the top of the circle, giving
        // an arched eye. Closed uses cairo_arc_negative to run through the bottom instead and
        // gives a sagging lid.
        cairo_arc(cr, x, y + 2, 5, M_PI * 1.1, M_PI * 1.9);
        stroke(cr, kInk, 2.6);
        if (e == Eyes::Tears) {
          // The drop hangs from the outer corner of the eye: for the left eye it starts at x = 24
          // - 6 = 18 and bulges further left, away from the mouth.
          cairo_new_path(cr);
          cairo_move_to(cr, x + side * 6, y + 3);
          cairo_curve_to(cr, x + side * 12, y + 8, x + side * 11, y + 14, x + side * 8, y + 14);
          cairo_curve_to(cr, x + side * 5, y + 14, x + side * 4, y + 9, x + side * 6, y + 3);
          setColor(cr, hex(0x4FC3F7));
          cairo_fill(cr);
        }
        break;
      case Eyes::Wink:
        // Only the left eye on screen is shut; the right one is a plain round dot.
        if (side < 0) {
          cairo_new_path(cr);
          cairo_arc(cr, x, y + 2, 5, M_PI * 1.1, M_PI * 1.9);
          stroke(cr, kInk, 2.6);
        } else {
          circle(cr, x, y, 4);
          setColor(cr, kInk);
          cairo_fill(cr);
        }
        break;
      case Eyes::Hearts:
        heartAt(cr, x, y, 13, hex(0xE91E63));
        break;
      case Eyes::Stars:
        starPath(cr, x, y, 7.5, 3.2, 5);
        fillStroke(cr, hex(0xFFF59D), hex(0xF57F17), 1.2);
        break;
      case Eyes::Cross:
        cairo_new_path(cr);
        cairo_move_to(cr, x - 4, y - 4);
        cairo_line_to(cr, x + 4, y + 4);
        cairo_move_to(cr, x + 4, y - 4);
        cairo_line_to(cr, x - 4, y + 4);
        stroke(cr, kInk, 2.6);
        break;
      case Eyes::Closed:
        cairo_new_path(cr);
        cairo_arc_negative(cr, x, y - 1, 5, M_PI * 0.9, M_PI * 0.1);
        stroke(cr, kInk, 2.4);
        break;
      case Eyes::Big:
      case Eyes::Surprised:
      case Eyes::Rolling:
      case Eyes::Side: {
        // These four share a white eyeball and differ only in its radius and in the pupil's size
        // and place.
        const double r = e == Eyes::Surprised ? 7 : 6;
        circle(cr, x, y, r);
        fillStroke(cr, hex(0xFFFFFF), kInk, 1.4);
        double px = x, py = y;
        // The pupil shifts by 3 and has radius 3, so it just touches the edge of the 6-unit
        // eyeball. A larger shift would push it outside, as nothing clips it.
        if (e == Eyes::Rolling) py -= 3;
        // There is no side factor here, so both pupils move right and the eyes look the same way.
        if (e == Eyes::Side) px += 2.5;
        circle(cr, px, py, e == Eyes::Big ? 2.2 : 3);
        setColor(cr, kInk);
        cairo_fill(cr);
        break;
      }
      case Eyes::Shades:
        break;  // drawn once below, across both eyes
      case Eyes::Angry:
      case Eyes::Sad:
        circle(cr, x, y + 2, 3.6);
        setColor(cr, kInk);
        cairo_fill(cr);
        cairo_new_path(cr);
        // Angry brows drop towards the nose, sad ones rise towards it.
        if (e == Eyes::Angry) {
          // The first point is the end at the nose. For the left eye, x = 24, the brow runs from
          // (29, 26) up to (18, 21).
          cairo_move_to(cr, x - side * 5, y - 3);
          cairo_line_to(cr, x + side * 6, y - 8);
        } else {
          cairo_move_to(cr, x - side * 5, y - 7);
          cairo_line_to(cr, x + side * 5, y - 3);
        }
        stroke(cr, kInk, 2.4);
        break;
      case Eyes::Spiral:
        cairo_new_path(cr);
        // Forty short segments approximate the spiral: the radius grows to 6 while the angle
        // reaches 14 radians, a little over two turns. The side factor on the angle makes the two
        // eyes wind in opposite directions.
        for (int i = 0; i <= 40; ++i) {
          const double a = i * 0.35 * side, r = i * 0.15;
          const double px = x + r * std::cos(a), py = y + r * std::sin(a);
          if (i == 0)
            cairo_move_to(cr, px, py);
          else
            cairo_line_to(cr, px, py);
        }
        stroke(cr, kInk, 1.6);
        break;
      case Eyes::Money:
        outlinedText(cr, "$", x, y, 14, hex(0x2E7D32), hex(0xFFFFFF), 1);
        break;
    }
  }
  // Done after the loop because the bar spans both eyes; inside it, the second pass would paint
  // the bar over the first lens.
  if (e == Eyes::Shades) {
    cairo_new_path(cr);
    cairo_move_to(cr, kC - 22, kEyeY - 4);
    cairo_line_to(cr, kC + 22, kEyeY - 4);
    stroke(cr, hex(0x1A1A1A), 2.5);
    for (int side : {-1, 1}) {
      roundedRect(cr, kC + side * 11 - 9, kEyeY - 5, 18, 12, 5);
      // The gradient runs from 24 to 36, exactly the height of a lens, so both lenses shade alike
      // from top to bottom.
      setLinear(cr, 0, kEyeY - 5, 0, kEyeY + 7, {{0, hex(0x444444)}, {1, hex(0x000000)}});
      cairo_fill(cr);
      cairo_new_path(cr);
      cairo_move_to(cr, kC + side * 11 - 5, kEyeY - 2);
      cairo_line_to(cr, kC + side * 11 - 1, kEyeY - 2);
      stroke(cr, {1, 1, 1, 0.7}, 1.5);
    }
  }
}

// Draws around y = 47 in the same unit space as skin() and eyes(). Like eyes(), the switch has no
// default, so a new Mouth value needs its own case to show up.
void mouth(cairo_t* cr, Mouth m) {
  const double y = kMouthY;
  switch (m) {
    case Mouth::Smile:
      cairo_new_path(cr);
      // Runs through the bottom of a circle centred 8 units above the mouth line, so the lowest
      // point is at 39 + 11 = 50. Tongue repeats this arc and has to follow any change to it.
      cairo_arc_negative(cr, kC, y - 8, 11, M_PI * 0.85, M_PI * 0.15);
      stroke(cr, kInk, 2.6);
      break;
    case Mouth::Grin:
    case Mouth::Laugh: {
      // The radius is the only difference between the two: the open mouth reaches down to 55 for
      // Grin and 58 for Laugh.
      const double r = m == Mouth::Laugh ? 14 : 11;
      cairo_new_path(cr);
      cairo_move_to(cr, kC - r, y - 3);
      cairo_line_to(cr, kC + r, y - 3);
      cairo_arc(cr, kC, y - 3, r, 0, M_PI);
      cairo_close_path(cr);
      setColor(cr, hex(0x7A1F1F));
      // The path is kept because the clip below takes the same half disc as its outline.
      cairo_fill_preserve(cr);
      cairo_save(cr);
      // Keeps the teeth and tongue inside the lips. For Grin the tongue circle is centred at 57
      // with radius 6.05 and would otherwise hang well below the lip at 55. The surrounding save
      // and restore lift the clip again, or everything drawn later would be cut to the mouth.
      cairo_clip(cr);
      cairo_rectangle(cr, kC - r, y - 3, 2 * r, 4);
      setColor(cr, hex(0xFFFFFF));
      cairo_fill(cr);
      circle(cr, kC, y + r - 1, r * 0.55);
      setColor(cr, hex(0xF06292));
      cairo_fill(cr);
      cairo_restore(cr);
      break;
    }
    case Mouth::Frown:
      cairo_new_path(cr);
      cairo_arc(cr, kC, y + 8, 10, M_PI * 1.2, M_PI * 1.8);
      stroke(cr, kInk, 2.6);
      break;
    case Mouth::Flat:
      cairo_new_path(cr);
      cairo_move_to(cr, kC - 8, y);
      cairo_line_to(cr, kC + 8, y);
      stroke(cr, kInk, 2.6);
      break;
    case Mouth::O:
      cairo_save(cr);
      cairo_translate(cr, kC, y + 1);
      cairo_scale(cr, 0.8, 1);
      circle(cr, 0, 0, 6);
      cairo_restore(cr);
      setColor(cr, hex(0x7A1F1F));
      cairo_fill(cr);
      break;
    case Mouth::Tongue:
      cairo_new_path(cr);
      cairo_arc_negative(cr, kC, y - 8, 11, M_PI * 0.85, M_PI * 0.15);
      stroke(cr, kInk, 2.6);
      // Painted after the smile so that the tongue covers the part of the lip it hangs over.
      roundedRect(cr, kC - 2, y, 11, 11, 5.5);
      fillStroke(cr, hex(0xF06292), hex(0xC2185B), 1.2);
      break;
    case Mouth::Kiss:
      cairo_new_path(cr);
      // Two right-hand half circles stacked to form a "3". Their centres are 7 apart, twice the
      // radius, so the first ends at (35, 47.5) where the second begins, and the line cairo adds
      // between arcs has no length.
      cairo_arc(cr, kC, y - 3, 3.5, -M_PI / 2, M_PI / 2);
      cairo_arc(cr, kC, y + 4, 3.5, -M_PI / 2, M_PI / 2);
      stroke(cr, kInk, 2.4);
      heartAt(cr, kC + 20, y - 6, 9, hex(0xE91E63));
      break;
    case Mouth::Wavy:
      cairo_new_path(cr);
      cairo_move_to(cr, kC - 10, y);
      // The control points of the two curves mirror each other about (35, 47), so the wave passes
      // through the middle without a kink.
      cairo_curve_to(cr, kC - 6, y - 5, kC - 3, y - 5, kC, y);
      cairo_curve_to(cr, kC + 3, y + 5, kC + 6, y + 5, kC + 10, y);
      stroke(cr, kInk, 2.4);
      break;
    case Mouth::Teeth:
      roundedRect(cr, kC - 12, y - 5, 24, 11, 4);
      fillStroke(cr, hex(0xFFFFFF), kInk, 1.8);
      cairo_new_path(cr);
      cairo_move_to(cr, kC - 12, y + 0.5);
      cairo_line_to(cr, kC + 12, y + 0.5);
      // Dividers at 29, 35 and 41, which with the middle line make two rows of four teeth. The
      // extra 0.1 in the limit keeps rounding in the sum from dropping the last one.
      for (double x = kC - 6; x <= kC + 6.1; x += 6) {
        cairo_move_to(cr, x, y - 5);
        cairo_line_to(cr, x, y + 6);
      }
      stroke(cr, kInk, 1.2);
      break;
    case Mouth::Smirk:
      cairo_new_path(cr);
      cairo_move_to(cr, kC - 8, y + 1);
      cairo_curve_to(cr, kC, y + 3, kC + 6, y + 1, kC + 10, y - 4);
      stroke(cr, kInk, 2.6);
      break;
    case Mouth::Zip:
      cairo_new_path(cr);
      cairo_move_to(cr, kC - 12, y);
      cairo_line_to(cr, kC + 12, y);
      stroke(cr, kInk, 2.4);
      // Five stitches, from 26 to 44 in steps of 4.5, with the same slack of 0.1 in the limit.
      for (double x = kC - 9; x <= kC + 9.1; x += 4.5) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, y - 3);
        cairo_line_to(cr, x, y + 3);
        stroke(cr, kInk, 1.4);
      }
      roundedRect(cr, kC + 11, y - 3, 5, 7, 1.5);
      fillStroke(cr, hex(0xB0BEC5), kInk, 1);
      break;
    case Mouth::OpenSad:
      cairo_new_path(cr);
      // The arc runs over the top from left to right, and closing the path adds the flat lower
      // edge, the reverse of Grin.
      cairo_arc(cr, kC, y + 7, 9, M_PI, 2 * M_PI);
      cairo_close_path(cr);
      setColor(cr, hex(0x7A1F1F));
      cairo_fill(cr);
      break;
  }
}

// Adds the one accessory a face may have. Several shapes reach past the top or side of the square,
// with y down to -3, and rely on face() having shrunk the drawing; a new accessory that sticks out
// must also be listed there.
void extra(cairo_t* cr, Extra x) {
  switch (x) {
    case Extra::None:
      break;
    case Extra::Blush:
      for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, kC + side * 19, kEyeY + 11);
        // Flattens the round glow into an oval cheek; the colour spreads 7 units sideways but only
        // 4.2 up and down.
        cairo_scale(cr, 1, 0.6);
        glow(cr, 0, 0, 7, hex(0xFF5C8A, 0.75));
        cairo_restore(cr);
      }
      break;
    case Extra::Tear:
      cairo_new_path(cr);
      cairo_move_to(cr, kC - 13, kEyeY + 4);
      cairo_curve_to(cr, kC - 8, kEyeY + 12, kC - 8, kEyeY + 17, kC - 13, kEyeY + 17);
      cairo_curve_to(cr, kC - 18, kEyeY + 17, kC - 18, kEyeY + 12, kC - 13, kEyeY + 4);
      fillStroke(cr, hex(0x81D4FA), hex(0x0288D1), 1);
      break;
    case Extra::Sweat:
      cairo_new_path(cr);
      cairo_move_to(cr, kC + 22, 8);
      cairo_curve_to(cr, kC + 28, 16, kC + 28, 22, kC + 22, 22);
      cairo_curve_to(cr, kC + 16, 22, kC + 16, 16, kC + 22, 8);
      fillStroke(cr, hex(0x81D4FA), hex(0x0288D1), 1);
      break;
    case Extra::Halo:
      cairo_save(cr);
      cairo_translate(cr, kC, 5);
      cairo_scale(cr, 1, 0.3);
      circle(cr, 0, 0, 18);
      // Restored before stroking so that the ring is squashed but the pen is not; otherwise the
      // line would be thinner at the front and back than at the sides.
      cairo_restore(cr);
      stroke(cr, hex(0xFFD54F), 3);
      break;
    case Extra::Horns:
      for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, kC + side * 12, 8);
        cairo_curve_to(cr, kC + side * 20, 6, kC + side * 26, 2, kC + side * 27, -2);
        cairo_curve_to(cr, kC + side * 30, 6, kC + side * 28, 12, kC + side * 24, 15);
        cairo_close_path(cr);
        fillStroke(cr, hex(0x6A1B9A), hex(0x4A148C), 1);
      }
      break;
    case Extra::Zzz:
      outlinedText(cr, "z", 55, 20, 10, hex(0x5C6BC0), hex(0xFFFFFF), 1);
      outlinedText(cr, "Z", 62, 10, 13, hex(0x3949AB), hex(0xFFFFFF), 1);
      break;
    case Extra::Steam:
      for (int side : {-1, 1}) {
        for (int i = 0; i < 3; ++i) {
          // Each puff is further out, higher and bigger than the one before: the centres lie 27,
          // 30 and 33 units from the middle, at heights 12, 8 and 4.
          circle(cr, kC + side * (27 + i * 3), 12 - i * 4, 3 + i * 0.8);
          setColor(cr, grey(0.95, 0.95));
          cairo_fill(cr);
        }
      }
      break;
    case Extra::Hat:
      cairo_new_path(cr);
      cairo_move_to(cr, kC - 4, 10);
      cairo_line_to(cr, kC + 12, -2);
      cairo_line_to(cr, kC + 18, 16);
      cairo_close_path(cr);
      setLinear(cr, kC, 0, kC + 18, 16, {{0, hex(0x29B6F6)}, {1, hex(0x7E57C2)}});
      cairo_fill(cr);
      circle(cr, kC + 12, -1, 3);
      setColor(cr, hex(0xFFEB3B));
      cairo_fill(cr);
      break;
    case Extra::Crown:
      cairo_new_path(cr);
      cairo_move_to(cr, kC - 14, 12);
      cairo_line_to(cr, kC - 16, 0);
      cairo_line_to(cr, kC - 7, 6);
      cairo_line_to(cr, kC, -3);
      cairo_line_to(cr, kC + 7, 6);
      cairo_line_to(cr, kC + 16, 0);
      cairo_line_to(cr, kC + 14, 12);
      cairo_close_path(cr);
      fillStroke(cr, hex(0xFFD54F), hex(0xF57F17), 1.4);
      break;
    case Extra::Bandage:
      cairo_save(cr);
      cairo_translate(cr, kC + 14, 14);
      // The origin has been moved to the plaster's centre, so it turns in place instead of
      // swinging around the corner of the picture.
      cairo_rotate(cr, 0.6);
      roundedRect(cr, -10, -3.5, 20, 7, 3);
      fillStroke(cr, hex(0xFFE0B2), hex(0xBF8A5A), 1);
      cairo_restore(cr);
      break;
  }
}

// Builds a face from back to front: head, accessory, eyes, mouth. Blush and tears therefore lie
// under the features, while horns are held back and painted last.
void face(cairo_t* cr, const Face& f) {
  // Faces with something on top are drawn a little smaller and lower.
  const bool topped = f.extra == Extra::Halo || f.extra == Extra::Crown || f.extra == Extra::Hat ||
                      f.extra == Extra::Horns || f.extra == Extra::Steam;
  if (topped) {
    // Cairo applies the last call to a point first: move the pivot to the origin, scale, move
    // back. The pivot is near the bottom edge, so the chin barely moves while the top comes down.
    // A horn tip at y = -2 lands at 69 - 71 * 0.84 = 9.36, inside the picture. The scale is not
    // undone here and stays on the context.
    cairo_translate(cr, kC, kSize - 1);
    cairo_scale(cr, 0.84, 0.84);
    cairo_translate(cr, -kC, -(kSize - 1));
  }
  skin(cr, f.skin);
  extra(cr, f.extra == Extra::Horns ? Extra::None : f.extra);
  eyes(cr, f.eyes);
  mouth(cr, f.mouth);
  if (f.extra == Extra::Horns) extra(cr, Extra::Horns);
}

// ---- symbols ---------------------------------------------------------------------

void thumb(cairo_t* cr, bool up) {
  cairo_save(cr);
  if (!up) {
    // A half turn about the middle of the square: (x, y) becomes (70 - x, 70 - y). It is a
    // rotation and not a flip, so the cuff moves from the left side to the right, and the
    // gradients turn with the shape.
    cairo_translate(cr, kSize, kSize);
    cairo_rotate(cr, M_PI);
  }
  roundedRect(cr, 12, 30, 11, 28, 3);
  fillStroke(cr, hex(0x1E88E5), hex(0x0D47A1), 1.6);
  cairo_new_path(cr);
  // The outline starts at the top of the palm, goes up and around the thumb, then down the right
  // side, where each curve bulges out as a finger, and closes along the cuff.
  cairo_move_to(cr, 25, 30);
  cairo_line_to(cr, 33, 14);
  cairo_curve_to(cr, 35, 8, 43, 8, 43, 16);
  cairo_line_to(cr, 41, 27);
  cairo_line_to(cr, 54, 27);
  cairo_curve_to(cr, 60, 27, 61, 34, 57, 36);
  cairo_curve_to(cr, 61, 39, 59, 45, 55, 45);
  cairo_curve_to(cr, 58, 48, 56, 53, 52, 53);
  cairo_curve_to(cr, 54, 56, 51, 60, 47, 59);
  cairo_line_to(cr, 25, 58);
  cairo_close_path(cr);
  setLinear(cr, 25, 10, 55, 60, {{0, hex(0xFFE082)}, {1, hex(0xFFB300)}});
  cairo_fill_preserve(cr);
  setColor(cr, hex(0xC77800));
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Draws the symbol with the zero-based index i, counted from the end of the faces. The cases
// assume the plain 70-unit square, and their order decides which emoji name gets which symbol.
void symbol(cairo_t* cr, int i) {
  switch (i) {
    case 0:  // heart
      suitPath(cr, 1, kC, kC + 2, 60);
      setLinear(cr, 0, 8, 0, 64, {{0, hex(0xFF6F91)}, {1, hex(0xD50032)}});
      cairo_fill_preserve(cr);
      stroke(cr, hex(0x9A0024), 2);
      circle(cr, kC - 14, kC - 10, 5);
      setColor(cr, {1, 1, 1, 0.7});
      cairo_fill(cr);
      break;
    case 1:  // broken heart
      for (int side : {-1, 1}) {
        cairo_save(cr);
        // Each pass draws the whole heart but keeps one half. The clip is set after the shift, so
        // the cut edge moves with its half: the left one ends at 31.5 and the right one starts at
        // 38.5, a gap of 7 units, with the right half 3 units lower.
        cairo_translate(cr, side * 3.5, side * 1.5);
        cairo_rectangle(cr, side < 0 ? 0 : kC, 0, kC, kSize);
        cairo_clip(cr);
        suitPath(cr, 1, kC, kC + 2, 58);
        setLinear(cr, 0, 8, 0, 64, {{0, hex(0xFF8A80)}, {1, hex(0xC62828)}});
        cairo_fill_preserve(cr);
        stroke(cr, hex(0x8E0000), 2);
        cairo_restore(cr);
      }
      // The crack is drawn after the restore, so neither the shift nor the clip affects it and it
      // stays centred in the gap.
      cairo_new_path(cr);
      cairo_move_to(cr, kC, 16);
      cairo_line_to(cr, kC - 5, 28);
      cairo_line_to(cr, kC + 4, 38);
      cairo_line_to(cr, kC - 2, 50);
      stroke(cr, hex(0xFFFFFF), 2.4);
      break;
    case 2:
      thumb(cr, true);
      break;
    case 3:
      thumb(cr, false);
      break;
    case 4:  // fire
      cairo_new_path(cr);
      cairo_move_to(cr, kC, 4);
      cairo_curve_to(cr, kC + 26, 24, kC + 28, 44, kC + 20, 56);
      cairo_curve_to(cr, kC + 12, 66, kC - 12, 66, kC - 20, 56);
      cairo_curve_to(cr, kC - 28, 44, kC - 20, 30, kC - 12, 22);
      cairo_curve_to(cr, kC - 10, 32, kC - 6, 34, kC - 2, 34);
      cairo_curve_to(cr, kC - 6, 22, kC - 4, 12, kC, 4);
      cairo_close_path(cr);
      // The gradient covers the full height of the flame, pale at the tip and red at the base; the
      // smaller yellow flame is then laid on top.
      setLinear(cr, 0, 4, 0, 64, {{0, hex(0xFFCA28)}, {0.6, hex(0xFF7043)}, {1, hex(0xE53935)}});
      cairo_fill(cr);
      cairo_new_path(cr);
      cairo_move_to(cr, kC, 30);
      cairo_curve_to(cr, kC + 14, 42, kC + 12, 60, kC, 60);
      cairo_curve_to(cr, kC - 12, 60, kC - 12, 46, kC, 30);
      setColor(cr, hex(0xFFF176));
      cairo_fill(cr);
      break;
    case 5:  // star
      starPath(cr, kC, kC + 2, 32, 14, 5);
      setLinear(cr, 0, 4, 0, 64, {{0, hex(0xFFF176)}, {1, hex(0xFFA000)}});
      cairo_fill_preserve(cr);
      stroke(cr, hex(0xE65100), 2);
      break;
    case 6:  // crown
      cairo_new_path(cr);
      cairo_move_to(cr, 10, 52);
      cairo_line_to(cr, 6, 20);
      cairo_line_to(cr, 22, 34);
      cairo_line_to(cr, kC, 12);
      cairo_line_to(cr, 48, 34);
      cairo_line_to(cr, 64, 20);
      cairo_line_to(cr, 60, 52);
      cairo_close_path(cr);
      setLinear(cr, 0, 12, 0, 52, {{0, hex(0xFFE57F)}, {1, hex(0xFFA000)}});
      cairo_fill_preserve(cr);
      stroke(cr, hex(0xB26A00), 2);
      // Painted after the points so that the band hides the lower outline of the crown.
      roundedRect(cr, 9, 52, 52, 9, 3);
      fillStroke(cr, hex(0xFFB300), hex(0xB26A00), 2);
      for (double x : {22.0, kC, 48.0}) {
        circle(cr, x, 44, 4);
        // Comparing doubles for equality works here because the middle value in the list is kC
        // itself, not a computed one.
        setColor(cr, x == kC ? hex(0xE53935) : hex(0x1E88E5));
        cairo_fill(cr);
      }
      break;
    case 7:  // lightning
      cairo_new_path(cr);
      cairo_move_to(cr, 42, 3);
      cairo_line_to(cr, 14, 40);
      cairo_line_to(cr, 32, 40);
      cairo_line_to(cr, 24, 67);
      cairo_line_to(cr, 56, 26);
      cairo_line_to(cr, 38, 26);
      cairo_close_path(cr);
      setLinear(cr, 0, 3, 0, 67, {{0, hex(0xFFF59D)}, {1, hex(0xFFC107)}});
      cairo_fill_preserve(cr);
      stroke(cr, hex(0xE65100), 2);
      break;
    case 8:  // "GG" in a bubble
      roundedRect(cr, 4, 10, 62, 42, 14);
      // Starts a second subpath for the tail, so bubble and tail are filled with one gradient.
      // Filling closes the tail by itself, while the stroke leaves its upper side, inside the
      // bubble, without a line.
      cairo_move_to(cr, 16, 50);
      cairo_line_to(cr, 12, 64);
      cairo_line_to(cr, 28, 51);
      setLinear(cr, 0, 10, 0, 64, {{0, hex(0x7C4DFF)}, {1, hex(0x512DA8)}});
      cairo_fill_preserve(cr);
      stroke(cr, hex(0xFFFFFF), 2.5);
      outlinedText(cr, "GG", kC, 31, 24, hex(0xFFFFFF), hex(0x311B92), 1.5);
      break;
    // Takes index 9 and anything above it, so a longer emoji list would repeat this picture until
    // new cases are added.
    default:  // "100"
      outlinedText(cr, "100", kC, 30, 26, hex(0xF44336), hex(0xFFFFFF), 2);
      for (int k = 0; k < 2; ++k) {
        cairo_new_path(cr);
        // Two underlines 7 units apart, each rising by 2 from left to right: 46 to 44, then 53 to
        // 51.
        cairo_move_to(cr, 10, 46 + k * 7);
        cairo_line_to(cr, 60, 44 + k * 7);
        stroke(cr, hex(0xF44336), 3.5);
      }
      break;
  }
}

}  // namespace

// Registers the faces first and the symbols after them. Names count from 1 and the tables from 0:
// i = 35 is the last face, i = 36 gives k = 0, the heart. The painters run later, when a picture
// is drawn, so they capture the index by value. They ignore the size they are given, because the
// art is laid out for kSize; at scale 2 that makes 140 by 140 pixels.
void addEmojiArt(Catalogue& c) {
  for (int i = 0; i < wire::ludo::kEmojiCount; ++i) {
    const std::string name = wire::ludo::emojiName(i + 1);
    if (i < int(kFaces.size()))
      c.add(name, kSize, kSize, 2, [i](cairo_t* cr, double, double) { face(cr, kFaces[i]); });
    else
      c.add(name, kSize, kSize, 2,
            [k = i - int(kFaces.size())](cairo_t* cr, double, double) { symbol(cr, k); });
  }
}

}  // namespace zv::art
