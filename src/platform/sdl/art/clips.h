#pragma once
// Sound clips for the window: every clip name the screens use, synthesised as
// short mono PCM, or read from a WAV file that replaces the synthesis.
//
// [SECTION] Clips   synthesis by name, the list of names
// [SECTION] WAV     in-memory WAV encoding, WAV overrides under a sounds folder
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv::art {

// ---- [SECTION] Clips ------------------------------------------------------------

inline constexpr int kClipRate = 44100;

// Mono signed 16-bit samples at `sampleRate`.
struct Clip {
  int sampleRate = kClipRate;
  std::vector<std::int16_t> samples;
  bool loops = false;  // music made to repeat without a seam
  double seconds() const { return double(samples.size()) / sampleRate; }
};

// The clip `name`, the same samples on every call; empty for unknown names.
Clip synthesize(std::string_view name);

// Every clip name synthesize() knows: the match screen's and the table's.
const std::vector<std::string>& knownClips();
bool isKnownClip(std::string_view name);

// ---- [SECTION] WAV --------------------------------------------------------------

// A complete RIFF/WAVE file (PCM, mono, 16-bit) holding the clip.
std::vector<std::uint8_t> encodeWav(const Clip& clip);

// Whether the bytes are a RIFF/WAVE file with a PCM format chunk and a data
// chunk that fit inside it; `error` says what is wrong otherwise.
bool checkWav(const std::vector<std::uint8_t>& bytes, std::string& error);

struct ClipSource {
  std::vector<std::uint8_t> wav;  // a WAV file's bytes; empty for an unknown name
  bool fromFile = false;
  std::string note;  // why a present file was not used, or that the name is unknown
};

// The file that would replace `name`: soundsDir / (name + ".wav").
std::filesystem::path clipOverridePath(const std::filesystem::path& soundsDir,
                                       std::string_view name);

// The WAV override of `name` when it exists, is at most 8 MiB and passes
// checkWav(); otherwise the synthesised clip as WAV, with `note` saying why a
// present file was not used. Never throws for a bad file.
ClipSource resolveClip(std::string_view name, const std::filesystem::path& soundsDir);

}  // namespace zv::art
