/*
 * Wraps cairo in small drawing helpers and converts between cairo surfaces and plain RGBA images.
 * The public shape builders start a new path and leave it current for the caller to fill or
 * stroke, while the colour and gradient setters only replace the source. render() creates a
 * surface, lets a painter draw on it in design units and passes it to fromSurface, which turns
 * cairo's premultiplied pixels into straight alpha. toSurface goes the opposite way.
 */
#include "platform/sdl/art/paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace zv::art {

// Blends all four channels, alpha included. t = 0 gives a and t = 1 gives b; values outside that
// range are not clamped and extrapolate.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
Rgb lighter(Rgb c, double t) {
  return mix(c, {1, 1, 1, c.a}, t);
}
Rgb darker(Rgb c, double t) {
  return mix(c, {0, 0, 0, c.a}, t);
}
Rgb grey(double v, double a) {
  return {v, v, v, a};
}

void setColor(cairo_t* cr, Rgb c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

namespace {
// Takes over the caller's reference to p. cairo_set_source holds a reference of its own, so the
// pattern outlives the destroy for as long as it is the source.
void applyPattern(cairo_t* cr, cairo_pattern_t* p, Stops stops) {
  for (auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}
}  // namespace

void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Stops stops) {
  applyPattern(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

// Both circles share one centre, so the gradient is symmetrical. Inside r0 the first stop's colour
// holds, and beyond r1 the last one's.
void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, Stops stops) {
  applyPattern(cr, cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1), stops);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is held between 0 and half the shorter side, so opposite corners cannot overlap: a
  // 10 by 5 box asked for 8 gets 2.5.
  r = std::max(0.0, std::min({r, w / 2, h / 2}));
  cairo_new_path(cr);
  // Only the corners are drawn. cairo_arc joins each one to the end of the last with a straight
  // line, and those lines form the sides.
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation) {
  cairo_new_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    const double r = (i % 2 == 0) ? outer : inner;
    // Vertices alternate between the outer and inner radius, starting at the top. Five points give
    // ten vertices 36 degrees apart, and a positive rotation turns the star clockwise.
    const double a = rotation - M_PI / 2 + i * M_PI / points;
    const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

namespace {
// A heart in a unit box centred on the origin, point down.
void heartUnit(cairo_t* cr) {
  cairo_move_to(cr, 0, 0.46);
  cairo_curve_to(cr, -0.12, 0.30, -0.50, 0.08, -0.50, -0.18);
  cairo_curve_to(cr, -0.50, -0.44, -0.12, -0.54, 0, -0.28);
  cairo_curve_to(cr, 0.12, -0.54, 0.50, -0.44, 0.50, -0.18);
  cairo_curve_to(cr, 0.50, 0.08, 0.12, 0.30, 0, 0.46);
  cairo_close_path(cr);
}
// Like heartUnit it adds to the current path without clearing it, so suitPath can combine the
// pieces.
void stemUnit(cairo_t* cr) {
  cairo_move_to(cr, -0.05, 0.12);
  cairo_curve_to(cr, -0.06, 0.32, -0.14, 0.42, -0.24, 0.48);
  cairo_line_to(cr, 0.24, 0.48);
  cairo_curve_to(cr, 0.14, 0.42, 0.06, 0.32, 0.05, 0.12);
  cairo_close_path(cr);
}
}  // namespace

// The shape is built in a unit box and scaled to s about (cx, cy). Suit 0 is a spade, 1 a heart, 2
// a diamond, and any other value gives a club. The path outlives the restore, so callers fill it
// in their own coordinates.
void suitPath(cairo_t* cr, int suit, double cx, double cy, double s) {
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, s, s);
  switch (suit) {
    case 0:  // spade: a heart upside down on a stem
      cairo_save(cr);
      cairo_translate(cr, 0, -0.08);
      // The negative y scale turns the heart over: its tip at 0.46 lands at -0.08 - 0.391, about
      // -0.47, near the top of the box.
      cairo_scale(cr, 0.92, -0.85);
      heartUnit(cr);
      cairo_restore(cr);
      stemUnit(cr);
      break;
    case 1:
      heartUnit(cr);
      break;
    case 2:
      cairo_move_to(cr, 0, -0.5);
      cairo_curve_to(cr, 0.12, -0.30, 0.26, -0.14, 0.38, 0);
      cairo_curve_to(cr, 0.26, 0.14, 0.12, 0.30, 0, 0.5);
      cairo_curve_to(cr, -0.12, 0.30, -0.26, 0.14, -0.38, 0);
      cairo_curve_to(cr, -0.26, -0.14, -0.12, -0.30, 0, -0.5);
      cairo_close_path(cr);
      break;
    default:  // club: three leaves and a stem
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, -0.24, 0.22, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_arc(cr, -0.24, 0.06, 0.22, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0.24, 0.06, 0.22, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_rectangle(cr, -0.1, -0.12, 0.2, 0.2);
      stemUnit(cr);
      break;
  }
  cairo_restore(cr);
  // Set after the restore, which would otherwise undo it, so it stays in force for the caller's
  // fill. Under even-odd the club's leaves would cancel out where they overlap.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void softShadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread,
                double alpha, double dy) {
  const int steps = 8;
  for (int i = steps; i >= 1; --i) {
    const double k = spread * i / steps;
    roundedRect(cr, x - k, y - k + dy, w + 2 * k, h + 2 * k, r + k);
    setColor(cr, {0, 0, 0, alpha / steps});
    cairo_fill(cr);
  }
}

void glow(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  // The last stop keeps the colour and drops only the alpha, so the rim fades without shifting in
  // hue.
  Rgb clear = c;
  clear.a = 0;
  setRadial(cr, cx, cy, 0, r, {{0, c}, {0.45, {c.r, c.g, c.b, c.a * 0.5}}, {1, clear}});
  circle(cr, cx, cy, r);
  cairo_fill(cr);
}

namespace {
void textPath(cairo_t* cr, std::string_view text, double cx, double cy, double size, bool bold) {
  // Cairo needs a null-terminated string, which a string_view does not promise.
  const std::string s(text);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_new_path(cr);
  // Centres the visible ink rather than the pen advance. With a width of 20 and a bearing of 1 at
  // cx = 50, the pen starts at 39 and the ink covers 40 to 60.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, s.c_str());
}
}  // namespace

void centredText(cairo_t* cr, std::string_view text, double cx, double cy, double size, Rgb c,
                 bool bold) {
  textPath(cr, text, cx, cy, size, bold);
  setColor(cr, c);
  cairo_fill(cr);
}

void outlinedText(cairo_t* cr, std::string_view text, double cx, double cy, double size, Rgb fill,
                  Rgb outline, double outlineWidth) {
  textPath(cr, text, cx, cy, size, true);
  setColor(cr, outline);
  // The stroke straddles the glyph edge and the fill painted afterwards covers its inner half.
  // Doubling the width leaves outlineWidth visible outside.
  cairo_set_line_width(cr, outlineWidth * 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  setColor(cr, fill);
  cairo_fill(cr);
}

// Paints a shifted copy of the current path, stroked if width is positive and filled otherwise,
// then puts the original path back for the caller.
void dropPath(cairo_t* cr, Rgb shadow, double dy, double width) {
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_save(cr);
  cairo_new_path(cr);
  // The path is copied in user coordinates, so appending it after the translate is what moves the
  // shadow by dy.
  cairo_translate(cr, 0, dy);
  cairo_append_path(cr, path);
  setColor(cr, shadow);
  if (width > 0) {
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
}

void fillStroke(cairo_t* cr, Rgb fill, Rgb stroke, double width) {
  setColor(cr, fill);
  cairo_fill_preserve(cr);
  setColor(cr, stroke);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// w and h are pixels, while the painter sees them divided by scale: 140 by 140 at scale 2 is
// painted as 70 by 70. Round caps and joins are the starting state for each painter.
Image render(int w, int h, double scale, const Painter& paint) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale, scale);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  paint(cr, w / scale, h / scale);
  cairo_destroy(cr);
  // The pixels are copied out here, so the surface can be destroyed straight after.
  Image out = fromSurface(s);
  cairo_surface_destroy(s);
  return out;
}

// Expects a surface with 32-bit pixels, as the rows are read one word at a time. The flush makes
// sure pending drawing has reached memory first.
Image fromSurface(cairo_surface_t* s) {
  cairo_surface_flush(s);
  Image out;
  out.width = cairo_image_surface_get_width(s);
  out.height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // RGB24 leaves the top byte of each pixel undefined, so alpha is taken as 255 instead of being
  // read.
  const bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
  out.rgba.resize(std::size_t(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    // Rows are stepped by the stride, which may be larger than the width times 4.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < out.width; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = opaque ? 255 : (p >> 24) & 255;
      unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      // Zero alpha would divide by zero, and 255 needs no change. Otherwise the colour is divided
      // by alpha with rounding: 64 at alpha 128 becomes 128. The clamp catches channels larger
      // than their alpha.
      if (a != 0 && a != 255) {
        r = std::min(255u, (r * 255 + a / 2) / a);
        g = std::min(255u, (g * 255 + a / 2) / a);
        b = std::min(255u, (b * 255 + a / 2) / a);
      }
      std::uint8_t* o = &out.rgba[(std::size_t(y) * out.width + x) * 4];
      o[0] = std::uint8_t(r);
      o[1] = std::uint8_t(g);
      o[2] = std::uint8_t(b);
      o[3] = std::uint8_t(a);
    }
  }
  return out;
}

// The caller owns the result and must destroy it. If cairo cannot create the surface it is
// returned in its error state, so its status needs checking. image.rgba must hold width times
// height times 4 bytes.
cairo_surface_t* toSurface(const Image& image) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.rgba[(std::size_t(y) * image.width + x) * 4];
      const unsigned a = p[3];
      // Premultiplies with rounding, which loses some precision at low alpha: 200 at alpha 128 is
      // stored as 100 and comes back from fromSurface as 199. At alpha 0 the colour is lost
      // altogether.
      const unsigned r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255,
                     b = (p[2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Cairo has to be told that the pixels were changed behind its back, or it may go on using stale
  // cached content.
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace zv::art
