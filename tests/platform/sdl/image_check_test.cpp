// Checks on picture bytes from the network, before any decoder sees them.
#include <gtest/gtest.h>

#include "platform/sdl/image_check.h"

namespace zv::sdl {
namespace {

// Gives v as four bytes, highest first, as PNG stores its numbers: 300 becomes 00 00 01 2C.
std::string be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)};
}

// Stops after the 13 data bytes of IHDR, 29 bytes in all, with no checksum or pixels, so type and
// size must be found from these bytes alone. Cutting it to 20 bytes keeps the width and loses the
// height.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
         std::string("\x08\x06\x00\x00\x00", 5);
}

// SOI, an APP0 segment, then a baseline frame header of w x h.
std::string jpegHeader(unsigned w, unsigned h) {
  // The length is passed because the literal holds zero bytes, at which a plain C string would
  // end. A reader has to step over this segment to reach the frame header.
  std::string app0 =
      std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  // JPEG stores the height before the width. The tests use unequal sides, so a swap of the two
  // would show.
  std::string sof = std::string("\xFF\xC0\x00\x11\x08", 5) + char(h >> 8) + char(h & 255) +
                    char(w >> 8) + char(w & 255) + std::string(12, '\x01');
  return std::string("\xFF\xD8", 2) + app0 + sof;
}

TEST(ImageCheckTest, HeadersGiveTypeAndSize) {
  int w = 0, h = 0;
  EXPECT_EQ(sniffImageType(pngHeader(3, 4)), ImageType::Png);
  ASSERT_TRUE(readImageSize(pngHeader(300, 200), w, h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(sniffImageType(jpegHeader(3, 4)), ImageType::Jpeg);
  ASSERT_TRUE(readImageSize(jpegHeader(640, 480), w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST(ImageCheckTest, OnlyPicturesWithinTheLimitsMayBeDecoded) {
  // At most 1000 bytes and 512 pixels on a side; the cases below go just past each, with 1029
  // bytes and a side of 513.
  const ImageLimits limits{1000, 512};
  struct Case {
    const char* what;
    std::string bytes;
    const char* refusal;  // part of the reason, "" when accepted
  };
  const Case cases[] = {
      {"a small PNG", pngHeader(64, 64), ""},
      {"a small JPEG", jpegHeader(64, 48), ""},
      {"a picture claiming too many pixels", pngHeader(513, 10), "more than 512 on a side"},
      {"a JPEG claiming too many pixels", jpegHeader(10, 4000), "more than 512 on a side"},
      {"too many bytes", pngHeader(8, 8) + std::string(1000, '\0'), "more than the limit"},
      {"a web page", "<html>not found</html>", "not a PNG or JPEG"},
      {"a GIF", "GIF89a\x01\x00\x01\x00", "not a PNG or JPEG"},
      {"nothing", "", "not a PNG or JPEG"},
      {"a cut-off PNG", pngHeader(8, 8).substr(0, 20), "no readable picture header"},
      {"a JPEG without a frame", std::string("\xFF\xD8\xFF\xD9", 4), "no readable picture header"},
      {"an empty picture", pngHeader(0, 8), "empty picture"},
      {"a width past 31 bits", pngHeader(0x80000000u, 8), "no readable picture header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string why = checkImage(c.bytes, limits);
    // An accepted picture needs its own branch: find("") succeeds in any string, so the search
    // below would pass whatever the reason was.
    if (std::string(c.refusal).empty())
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace zv::sdl
