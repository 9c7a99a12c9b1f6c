#pragma once
// Cairo helpers shared by the painters: colours, rounded shapes, gradients,
// soft shadows, stars, suits, centred text and surface conversion. Internal to
// the art library; nothing outside it sees Cairo.
#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/sdl/art/picture.h"

namespace zv::art {

struct Rgb {
  double r = 1, g = 1, b = 1, a = 1;
};
// 0xRRGGBB with an alpha.
constexpr Rgb hex(unsigned v, double a = 1) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, a};
}
Rgb mix(Rgb a, Rgb b, double t);  // a at t = 0, b at t = 1
Rgb lighter(Rgb c, double t);     // towards white
Rgb darker(Rgb c, double t);      // towards black
Rgb grey(double v, double a = 1);

void setColor(cairo_t* cr, Rgb c);
using Stops = std::initializer_list<std::pair<double, Rgb>>;
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Stops stops);
void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, Stops stops);

// Paths (the current path is replaced).
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation = 0);
// Suits fill a box of size s centred on (cx, cy): 0 spades, 1 hearts, 2 diamonds, 3 clubs.
void suitPath(cairo_t* cr, int suit, double cx, double cy, double s);

// A soft shadow under a rounded rectangle: stacked rings fading outwards.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread,
                double alpha, double dy = 0);
// A soft radial glow centred on (cx, cy).
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c);

// Text centred on (cx, cy) in "DejaVu Sans" (bold unless told), size in design units.
void centredText(cairo_t* cr, std::string_view text, double cx, double cy, double size, Rgb c,
                 bool bold = true);
// The same with a dark outline around the letters.
void outlinedText(cairo_t* cr, std::string_view text, double cx, double cy, double size, Rgb fill,
                  Rgb outline, double outlineWidth);

// Draws the current path again `dy` lower in `shadow` (filled, or stroked
// when width > 0), keeping the path for what goes on top: a drop edge.
void dropPath(cairo_t* cr, Rgb shadow, double dy, double width = 0);

// Fill then stroke the current path.
void fillStroke(cairo_t* cr, Rgb fill, Rgb stroke, double width);

// Draws into a fresh transparent surface of w x h pixels, with the drawing
// scaled so that the painter works in design units (pixels / scale).
using Painter = std::function<void(cairo_t* cr, double w, double h)>;
Image render(int w, int h, double scale, const Painter& paint);

// Premultiplied Cairo ARGB32 to straight RGBA and back.
Image fromSurface(cairo_surface_t* s);
cairo_surface_t* toSurface(const Image& image);

}  // namespace zv::art
