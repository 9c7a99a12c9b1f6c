/*
 * Recognises PNG and JPEG data by its leading bytes and reads the dimensions straight from the
 * header, without decoding pixels. checkImage applies the byte limit first, then the type, then
 * the size from readImageSize, and returns the first objection as text. For a JPEG, jpegSize has
 * to walk the segments until it meets a frame header.
 */
#include "platform/sdl/image_check.h"

#include <cstdint>

namespace zv::sdl {

namespace {

unsigned byteAt(std::string_view b, std::size_t i) {
  return static_cast<unsigned char>(b[i]);
}
unsigned be16(std::string_view b, std::size_t i) {
  return byteAt(b, i) << 8 | byteAt(b, i + 1);
}
std::uint32_t be32(std::string_view b, std::size_t i) {
  return std::uint32_t(be16(b, i)) << 16 | be16(b, i + 2);
}

// Returns false if the data ends, or a scan begins, before a frame header is found. The loop
// condition guarantees the four bytes of marker and length that each pass reads.
bool jpegSize(std::string_view b, int& w, int& h) {
  std::size_t i = 2;  // after SOI
  while (i + 4 <= b.size()) {
    if (byteAt(b, i) != 0xFF) return false;
    const unsigned marker = byteAt(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;  // markers without a length
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan before any frame
    const unsigned len = be16(b, i + 2);
    if (len < 2) return false;
    // Start-of-frame markers: C0-CF except DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // From the marker on: two marker bytes, two of length, one of precision, then height and
      // width, nine in all. The length leaves out the marker, hence 7.
      if (i + 9 > b.size() || len < 7) return false;
      h = int(be16(b, i + 5));
      w = int(be16(b, i + 7));
      return true;
    }
    // len counts its own two bytes but not the marker's: a segment at 2 with length 16 is followed
    // by one at 20.
    i += 2 + len;
  }
  return false;
}

}  // namespace

ImageType sniffImageType(std::string_view b) {
  static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
  if (b.substr(0, kPng.size()) == kPng) return ImageType::Png;
  if (b.size() >= 3 && byteAt(b, 0) == 0xFF && byteAt(b, 1) == 0xD8 && byteAt(b, 2) == 0xFF)
    return ImageType::Jpeg;
  return ImageType::Unknown;
}

bool readImageSize(std::string_view b, int& w, int& h) {
  switch (sniffImageType(b)) {
    // The width and height end at byte 24: 8 of signature, 4 of length, 4 of type and 4 for each
    // side.
    case ImageType::Png:
      // Signature, then the IHDR chunk: length, "IHDR", width, height.
      if (b.size() < 24 || b.substr(12, 4) != "IHDR") return false;
      // Larger values would not fit an int and could turn negative.
      if (be32(b, 16) > 0x7FFFFFFF || be32(b, 20) > 0x7FFFFFFF) return false;
      w = int(be32(b, 16));
      h = int(be32(b, 20));
      return true;
    case ImageType::Jpeg:
      return jpegSize(b, w, h);
    case ImageType::Unknown:
      break;
  }
  return false;
}

std::string checkImage(std::string_view bytes, const ImageLimits& limits) {
  if (bytes.size() > limits.maxBytes)
    return "is " + std::to_string(bytes.size()) + " bytes, more than the limit of " +
           std::to_string(limits.maxBytes);
  if (sniffImageType(bytes) == ImageType::Unknown) return "is not a PNG or JPEG picture";
  int w = 0, h = 0;
  if (!readImageSize(bytes, w, h)) return "has no readable picture header";
  // A header may parse and still hold a zero side. The limit below is inclusive, so a side equal
  // to maxSide passes.
  if (w <= 0 || h <= 0) return "claims an empty picture";
  if (w > limits.maxSide || h > limits.maxSide)
    return "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
           std::to_string(limits.maxSide) + " on a side";
  return "";
}

}  // namespace zv::sdl
