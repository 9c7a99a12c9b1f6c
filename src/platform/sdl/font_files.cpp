/*
 * Builds an ordered list of font paths and returns the first whose bytes SDL_ttf can open,
 * together with those bytes. fontconfigMatch turns a pattern into a path, tryLoad reads and
 * test-opens a file, and loadLabelFont walks the list and logs each path it rejects. The list is
 * complete before the first file is read.
 */
#include "platform/sdl/font_files.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <fstream>
#include <iterator>

namespace zv::sdl {

namespace {

// fontconfig answers with the closest installed font, so asking for DejaVu can bring back the path
// of another family. The result is "" if the pattern does not parse or the match names no file.
std::string fontconfigMatch(const char* pattern) {
  std::string out;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return out;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
    FcChar8* file = nullptr;
    // file points into match, so the path is copied before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      out = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return out;
}

// Reads path and checks that SDL_ttf opens it; "" or why not.
std::string tryLoad(const std::string& path, FontFile& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot be read";
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.empty()) return "is empty";
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  // The 1 makes SDL_ttf close rw, also when opening fails; 16 is only the size for this trial.
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, 16) : nullptr;
  if (!f) return std::string("is not a usable font: ") + TTF_GetError();
  TTF_CloseFont(f);
  out.path = path;
  out.bytes = std::move(bytes);
  return "";
}

}  // namespace

FontFile loadLabelFont(Log& log, const std::string& preferred) {
  std::vector<std::string> candidates;
  if (!preferred.empty()) candidates.push_back(preferred);
  if (FcInit()) {
    const std::string dejavu = fontconfigMatch("DejaVu Sans:bold");
    if (!dejavu.empty()) candidates.push_back(dejavu);
  }
  candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const std::string sans = fontconfigMatch("sans-serif:bold");
  if (!sans.empty()) candidates.push_back(sans);
  for (const std::string& path : candidates) {
    FontFile f;
    const std::string why = tryLoad(path, f);
    if (why.empty()) {
      // Success with the first candidate goes unlogged; a fallback is named.
      if (path != candidates.front()) log.info("Text", "labels use the font " + path);
      return f;
    }
    log.warn("Text", "font " + path + " " + why + "; trying the next one");
  }
  log.error("Text",
            "no usable font was found: labels will not be drawn "
            "(install fonts-dejavu-core)");
  return {};
}

}  // namespace zv::sdl
