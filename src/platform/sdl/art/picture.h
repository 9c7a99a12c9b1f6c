#pragma once
// Pictures for the window: every picture name the screens use, drawn once with
// Cairo, or read from a PNG file that replaces the drawing.
//
// [SECTION] Image      RGBA8 pixels, straight alpha
// [SECTION] Drawing    draw a name, the list of names, placeholders
// [SECTION] Files      PNG overrides under a pictures folder, PNG writing
//
// Colours and tints: a layout gives most images a colour, and the renderer
// multiplies the picture by it. Pictures that the screens tint (panels, yards,
// dice, token icons, colour buttons, shades, backgrounds) are therefore drawn
// light, mostly white and grey, so that the tint decides their hue; the others
// carry their own colours and are shown with a white tint.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv::art {

// ---- [SECTION] Image ------------------------------------------------------------

// Pixels row by row from the top, four bytes R, G, B, A each, straight (not
// premultiplied) alpha: the layout of SDL_PIXELFORMAT_RGBA32.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool empty() const { return width <= 0 || height <= 0; }
  std::uint8_t alphaAt(int x, int y) const { return rgba[(std::size_t(y) * width + x) * 4 + 3]; }
};

// ---- [SECTION] Drawing ----------------------------------------------------------

enum class Source { Drawn, File, Placeholder };

struct Picture {
  Image image;
  Source source = Source::Drawn;
  std::string note;  // why a file was not used, or why the placeholder was drawn
  bool placeholder() const { return source == Source::Placeholder; }
};

// Draws the picture `name`. A name nobody draws gives a magenta and black
// checker with the name written on it, marked as a placeholder.
Picture draw(std::string_view name);

// Every name draw() knows, in a stable order: what the screens name plus the
// family members ("Avtar/1".."Avtar/12", "Emoji/E_1".."E_46", card codes 0-51).
// "Avtar/NAME" and "Avatar/NAME" are drawn for any NAME, not only these.
const std::vector<std::string>& knownPictures();
bool isKnownPicture(std::string_view name);

// The size draw() gives `name`, in pixels; {0, 0} for unknown names. Pictures are
// drawn at about twice the design size they are shown at (a whole screen once).
// `slice` is the nine-slice border: pixels at each edge (corners) that should
// keep their size when the picture is stretched to another shape; 0 means the
// picture stretches as a whole.
struct Size {
  int width = 0, height = 0;
  int slice = 0;
};
Size nativeSize(std::string_view name);

// Frees the drawing and font libraries' process-wide caches. Call once at exit,
// after the last draw, so that leak checkers see a clean exit.
void releaseCaches();

// ---- [SECTION] Files ------------------------------------------------------------

// The file that would replace `name`: picturesDir / (name + ".png").
std::filesystem::path overridePath(const std::filesystem::path& picturesDir, std::string_view name);

// The PNG override of `name` when it exists and reads as an image at most
// 4096 x 4096; otherwise draw(name), with `note` saying why a present file was
// not used. Never throws for a bad file.
Picture resolve(std::string_view name, const std::filesystem::path& picturesDir);

// Reads a PNG into straight-alpha RGBA; false (and `error`) on any failure.
bool loadPng(const std::filesystem::path& file, Image& out, std::string& error);
// Writes straight-alpha RGBA as PNG; false (and `error`) on failure.
bool savePng(const Image& image, const std::filesystem::path& file, std::string& error);

}  // namespace zv::art
