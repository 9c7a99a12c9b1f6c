/*
 * Supplies a named clip as WAV bytes, preferring a file in the sounds folder over the built-in
 * synthesiser. A file is used only if it is small enough, reads completely and passes a walk over
 * its chunks; otherwise the clip is synthesised and encoded as 16-bit mono. The result's note
 * tells why a file was turned down or that no clip exists.
 */
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/sdl/art/clips.h"

namespace zv::art {

namespace {

// 8 MiB, or 8388608 bytes; a file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxWavBytes = 8u << 20;

void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(std::uint8_t(v & 255));
  out.push_back(std::uint8_t((v >> 8) & 255));
}
// WAV numbers are little-endian, so the low half goes first: 0x12345678 is written as 78 56 34 12.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// The array type admits only four-character literals; their terminating zero is not written.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(tag[i]));
}
// The caller must make sure that four bytes exist at this offset. Each byte is widened before
// shifting so that a high top byte cannot overflow a signed int.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
unsigned get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return unsigned(b[at]) | unsigned(b[at + 1]) << 8;
}
bool tagAt(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
  return std::memcmp(&b[at], tag, 4) == 0;
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const Clip& clip) {
  const std::uint32_t data = std::uint32_t(clip.samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: three samples give 6 data bytes, 42 here
  // and a 50-byte file.
  put32(out, 36 + data);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, std::uint32_t(clip.sampleRate));
  put32(out, std::uint32_t(clip.sampleRate) * 2);
  put16(out, 2);
  put16(out, 16);
  putTag(out, "data");
  put32(out, data);
  for (std::int16_t s : clip.samples) put16(out, std::uint16_t(s));
  return out;
}

// Succeeds at the first non-empty data chunk that follows an accepted format chunk, without
// looking further. The error text is written only on failure.
bool checkWav(const std::vector<std::uint8_t>& b, std::string& error) {
  if (b.size() < 12 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  bool format = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = get32(b, at + 4);
    // Comparing with the bytes left avoids an overflowing sum; the loop condition keeps the
    // subtraction from going below zero.
    if (size > b.size() - at - 8) {
      error = "a chunk runs past the end of the file";
      return false;
    }
    if (tagAt(b, at, "fmt ")) {
      if (size < 16) {
        error = "format chunk too short";
        return false;
      }
      const unsigned code = get16(b, at + 8), channels = get16(b, at + 10);
      const std::uint32_t rate = get32(b, at + 12);
      if ((code != 1 && code != 3 && code != 0xFFFE) || channels == 0 || channels > 2 ||
          rate < 8000 || rate > 192000) {
        error = "not PCM mono or stereo at a usual rate";
        return false;
      }
      format = true;
    } else if (tagAt(b, at, "data")) {
      if (!format) {
        error = "data before the format chunk";
        return false;
      }
      if (size == 0) {
        error = "no samples";
        return false;
      }
      return true;
    }
    // Chunks are padded to even lengths: a 5-byte chunk at 12 puts the next at 26.
    at += 8 + size + (size & 1);
  }
  error = format ? "no data chunk" : "no format chunk";
  return false;
}

std::filesystem::path clipOverridePath(const std::filesystem::path& soundsDir,
                                       std::string_view name) {
  return soundsDir / (std::string(name) + ".wav");
}

ClipSource resolveClip(std::string_view name, const std::filesystem::path& soundsDir) {
  ClipSource out;
  const std::filesystem::path file = clipOverridePath(soundsDir, name);
  std::error_code ec;
  std::string why;
  // With an error code this does not throw, and a missing file leaves the reason empty, so using
  // the synthesiser then adds no note.
  if (std::filesystem::is_regular_file(file, ec)) {
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxWavBytes) {
      why = ec ? ec.message() : "larger than 8 MiB";
    } else {
      std::ifstream in(file, std::ios::binary);
      std::vector<std::uint8_t> bytes(std::size_t(size), 0);
      in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
      if (!in || in.gcount() != std::streamsize(size))
        why = "could not be read";
      else if (checkWav(bytes, why)) {
        out.wav = std::move(bytes);
        out.fromFile = true;
        return out;
      }
    }
    why = file.string() + " is not a usable WAV (" + why + ")";
  }
  const Clip clip = synthesize(name);
  // An empty clip means the name is unknown; the returned WAV stays empty too.
  if (clip.samples.empty()) {
    out.note =
        (why.empty() ? "" : why + "; ") + "no clip is made for \"" + std::string(name) + "\"";
    return out;
  }
  out.wav = encodeWav(clip);
  out.note = why.empty() ? "" : why + "; synthesised instead";
  return out;
}

}  // namespace zv::art
