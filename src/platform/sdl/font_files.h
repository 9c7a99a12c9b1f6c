#pragma once
// Where the window's fonts come from: DejaVu Sans (bold for labels), found
// through fontconfig, else at Debian's usual path, else any sans-serif face
// fontconfig offers. Each file is read whole and checked by opening it; a
// missing or unreadable one is logged and the next candidate is tried.
#include <string>
#include <vector>

#include "platform/log.h"

namespace zv::sdl {

struct FontFile {
  std::string path;
  std::vector<unsigned char> bytes;  // the whole file, opened from memory at every size
  bool usable() const { return !bytes.empty(); }
};

// The first candidate that reads and opens as a font; unusable if none does.
// An explicit path (a setting or a test) is tried first when not empty.
FontFile loadLabelFont(Log& log, const std::string& preferred = {});

}  // namespace zv::sdl
