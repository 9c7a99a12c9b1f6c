/*
 * Reads and writes PNG files through Cairo and decides whether a picture comes from a file or from
 * the drawing code. resolve builds the path, tries loadPng and falls back to draw when the file is
 * missing or unusable. Pixels cross between Cairo's premultiplied surfaces and straight-alpha
 * Images in fromSurface and toSurface.
 */
#include <system_error>

#include "platform/sdl/art/paint.h"

namespace zv::art {

namespace {
constexpr int kMaxSide = 4096;
}

std::filesystem::path overridePath(const std::filesystem::path& picturesDir,
                                   std::string_view name) {
  return picturesDir / (std::string(name) + ".png");
}

bool loadPng(const std::filesystem::path& file, Image& out, std::string& error) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
  const cairo_status_t status = cairo_surface_status(s);
  // Cairo reports a failed read through the status of the surface it returns, not through a null
  // pointer, so the surface is destroyed here too.
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    cairo_surface_destroy(s);
    return false;
  }
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = "size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range";
    cairo_surface_destroy(s);
    return false;
  }
  const cairo_format_t format = cairo_image_surface_get_format(s);
  if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) {
    out = fromSurface(s);
  } else {
    // Grey or alpha-only files: paint them onto a colour surface first.
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    out = fromSurface(argb);
    cairo_surface_destroy(argb);
  }
  cairo_surface_destroy(s);
  return true;
}

bool savePng(const Image& image, const std::filesystem::path& file, std::string& error) {
  if (image.empty()) {
    error = "empty image";
    return false;
  }
  cairo_surface_t* s = toSurface(image);
  cairo_status_t status = cairo_surface_status(s);
  // Writing is skipped when the surface is already in error, so the first failure is the one
  // reported.
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(s, file.c_str());
  cairo_surface_destroy(s);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

Picture resolve(std::string_view name, const std::filesystem::path& picturesDir) {
  const std::filesystem::path file = overridePath(picturesDir, name);
  std::error_code ec;
  // The error_code overload keeps a failed lookup from throwing; a missing file is the normal case
  // and leaves no note.
  if (!std::filesystem::is_regular_file(file, ec)) return draw(name);
  Picture p;
  std::string error;
  if (loadPng(file, p.image, error)) {
    p.source = Source::File;
    return p;
  }
  p = draw(name);
  const std::string why = file.string() + " is not a usable PNG (" + error + "); drawn instead";
  // draw may have left its own note, for a placeholder say, so the file's reason goes in front of
  // it.
  p.note = p.note.empty() ? why : why + "; " + p.note;
  return p;
}

}  // namespace zv::art
