#pragma once
// Checks on picture bytes from the network, made before any decoder sees them:
// the type from the leading bytes and the dimensions from the header, so that a
// small file that claims a huge picture is refused without being decoded.
#include <cstddef>
#include <string>
#include <string_view>

namespace zv::sdl {

enum class ImageType { Unknown, Png, Jpeg };

ImageType sniffImageType(std::string_view bytes);

// Width and height from a PNG's IHDR or a JPEG's frame header; false when the
// header is missing or malformed.
bool readImageSize(std::string_view bytes, int& width, int& height);

struct ImageLimits {
  std::size_t maxBytes = 2 * 1024 * 1024;
  int maxSide = 2048;  // pixels, either dimension
};

// "" when the bytes may be decoded, else why not (for the log).
std::string checkImage(std::string_view bytes, const ImageLimits& limits);

}  // namespace zv::sdl
