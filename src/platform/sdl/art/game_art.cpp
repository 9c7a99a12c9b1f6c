// The main lobby's game pictures, one on each game's button: a Ludo board
// with tokens on their way and a die, and a fanned hand of Teen Patti cards
// with chips. Both are composed from the pictures the games themselves show.
#include <cmath>

#include "platform/sdl/art/painters.h"
#include "wire/teenpatti/card_codes.h"

namespace zv::art {

namespace {

// Paints the catalogue's picture `name` into the box (x, y, w, h), rotated
// by `angle` about the box's centre.
void place(cairo_t* cr, const char* name, double x, double y, double w, double h,
           double angle = 0) {
  const Entry* e = catalogue().find(name);
  if (!e) return;
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_rotate(cr, angle);
  cairo_translate(cr, -w / 2, -h / 2);
  cairo_scale(cr, w / e->width, h / e->height);
  e->paint(cr, e->width, e->height);
  cairo_restore(cr);
}

// A token pin in a seat colour: the grey pin multiplied by the colour, the
// way the match screen tints it, on its white base.
void token(cairo_t* cr, double cx, double cy, double size, Rgb c) {
  place(cr, "LudoImage/goti_base", cx - size * 0.55, cy - size * 0.4, size * 1.1, size * 1.1);
  const Entry* pin = catalogue().find("LudoImage/goti");
  if (!pin) return;
  cairo_save(cr);
  cairo_translate(cr, cx - size / 2, cy - size * 0.55);
  cairo_scale(cr, size / pin->width, size / pin->height);
  cairo_push_group(cr);
  pin->paint(cr, pin->width, pin->height);
  cairo_pattern_t* shape = cairo_pop_group(cr);
  cairo_set_source(cr, shape);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
  setColor(cr, c);
  cairo_mask(cr, shape);
  cairo_pattern_destroy(shape);
  cairo_restore(cr);
}

void ludo(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2, side = w * 0.74;
  // The board, turned a little, on a soft shadow.
  cairo_save(cr);
  cairo_translate(cr, cx, cy + 4);
  cairo_rotate(cr, -0.14);
  softShadow(cr, -side / 2, -side / 2, side, side, 10, 8, 0.45, 4);
  cairo_restore(cr);
  place(cr, "LudoImage/board", cx - side / 2, cy - side / 2 - 4, side, side, -0.14);
  // Tokens under way and a die just thrown, over the board's lower edge.
  token(cr, cx - 20, cy - 4, 30, kRed);
  token(cr, cx + 24, cy - 30, 30, kGreen);
  token(cr, cx + 6, cy + 30, 30, kBlue);
  cairo_save(cr);
  cairo_translate(cr, w * 0.8, h * 0.8);
  softShadow(cr, -23, -23, 46, 46, 9, 6, 0.5, 4);
  cairo_restore(cr);
  place(cr, "Dices/dice_6", w * 0.8 - 25, h * 0.8 - 25, 50, 50, 0.35);
}

void teenPatti(cairo_t* cr, double w, double h) {
  // Three cards fanned from a point below the hand: a trail of aces.
  const double cx = w * 0.5, pivotY = h * 1.02, cardW = w * 0.4, cardH = cardW * 1.4;
  namespace card = wire::teenpatti;
  const int codes[3] = {card::cardOf(12, 2), card::cardOf(12, 1), card::cardOf(12, 0)};  // aces
  const double angles[3] = {-0.36, 0, 0.36};
  for (int i = 0; i < 3; ++i) {
    cairo_save(cr);
    cairo_translate(cr, cx, pivotY);
    cairo_rotate(cr, angles[i]);
    cairo_translate(cr, 0, -h * 0.5);
    softShadow(cr, -cardW / 2, -cardH / 2, cardW, cardH, 7, 6, 0.4, 3);
    place(cr, (card::kCardPictures + std::to_string(codes[i])).c_str(), -cardW / 2, -cardH / 2,
          cardW, cardH);
    cairo_restore(cr);
  }
  // Two chips in front, as if just put in the pot.
  const double chip = w * 0.24;
  place(cr, "Images_Teenpatti/chip_blue", w * 0.6, h * 0.72, chip, chip, 0.4);
  place(cr, "Images_Teenpatti/chip", w * 0.72, h * 0.66, chip, chip);
}

}  // namespace

void addGameArt(Catalogue& c) {
  c.add("Common/game_ludo", 200, 200, 2, ludo);
  c.add("Common/game_teenpatti", 200, 200, 2, teenPatti);
}

}  // namespace zv::art
