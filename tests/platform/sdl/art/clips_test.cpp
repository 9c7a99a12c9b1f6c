// Sound clips: every name makes a clip that is audible and within full scale;
// WAV files override the synthesis and bad ones fall back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sdl/art/clips.h"
#include "support/temp_dir.h"

namespace zv::art {
namespace {

// An empty clip gives 0, since the divisor is at least 1. The result is a share of full scale:
// samples all at 16384 give 0.5.
double rms(const Clip& c) {
  double sum = 0;
  for (auto s : c.samples) sum += double(s) * s;
  return std::sqrt(sum / std::max<std::size_t>(1, c.samples.size())) / 32768.0;
}

TEST(Clips, EveryClipNameGivesAnAudibleClipWithinFullScale) {
  ASSERT_FALSE(knownClips().empty());
  for (const std::string& name : knownClips()) {
    const Clip c = synthesize(name);
    // Fatal, because back() at the end of the loop body needs at least one sample.
    ASSERT_FALSE(c.samples.empty()) << name;
    EXPECT_EQ(c.sampleRate, kClipRate) << name;
    EXPECT_GT(c.seconds(), 0.03) << name;
    EXPECT_LT(c.seconds(), 10.0) << name;
    int peak = 0;
    // Taken as an int, -32768 has magnitude 32768, which the limit of 32767 below rejects.
    for (auto s : c.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << name << " is nearly silent";
    EXPECT_LE(peak, 32767) << name;
    // A single loud spike can pass the peak check, but not this mean over the whole clip.
    EXPECT_GT(rms(c), 0.01) << name;
    // Clips start and end near silence, so they never click.
    EXPECT_LT(std::abs(int(c.samples.back())), 3000) << name;
  }
}

TEST(Clips, TheScreensClipNamesAreKnownAndUnknownNamesAreEmpty) {
  for (const char* name :
       {"Sounds/Ludo/goti", "Sounds/Ludo/dice", "Sounds/Ludo/cut", "Sounds/Ludo/turn",
        "Sounds/Ludo/clapping", "Sounds/Ludo/safe_place", "Sounds/Ludo/background"})
    EXPECT_TRUE(isKnownClip(name)) << name;
  EXPECT_TRUE(synthesize("Sounds/Ludo/background").loops);
  EXPECT_FALSE(synthesize("Sounds/Ludo/dice").loops);
  EXPECT_FALSE(isKnownClip("Sounds/nothing"));
  EXPECT_TRUE(synthesize("Sounds/nothing").samples.empty());
}

TEST(Clips, SynthesisIsRepeatableAndClipsDiffer) {
  // Two separate calls must agree sample by sample. The fallback test below relies on this when it
  // synthesizes its expected bytes again.
  EXPECT_EQ(synthesize("Sounds/Ludo/dice").samples, synthesize("Sounds/Ludo/dice").samples);
  EXPECT_NE(synthesize("Sounds/Ludo/turn").samples, synthesize("Sounds/TeenPatti/turn").samples);
}

TEST(Wav, EncodingGivesAWellFormedFileWithTheSamples) {
  Clip c;
  c.samples = {0, 1000, -1000, 32767, -32767};
  const auto wav = encodeWav(c);
  std::string error;
  ASSERT_TRUE(checkWav(wav, error)) << error;
  // The header takes 44 bytes and five 16-bit samples take 10. Sample i starts at byte 44 + 2i, so
  // 1000 is at 46 and -32767 at 52.
  ASSERT_EQ(wav.size(), 44u + 10u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(wav[22], 1);  // mono
  EXPECT_EQ(wav[24] | wav[25] << 8, 44100 & 0xFFFF);
  EXPECT_EQ(std::int16_t(wav[46] | wav[47] << 8), 1000);
  // Bytes 01 80 join to 0x8001, or 32769; the cast to 16 bits turns that back into -32767.
  EXPECT_EQ(std::int16_t(wav[52] | wav[53] << 8), -32767);
}

TEST(Wav, CheckRejectsBrokenFiles) {
  Clip c;
  c.samples = {1, 2, 3};
  const auto good = encodeWav(c);
  auto truncated = good;
  truncated.resize(40);  // the data chunk now runs past the end
  auto notPcm = good;
  // Byte 20 is the low byte of the format tag, where 1 means PCM.
  notPcm[20] = 7;
  auto noData = std::vector<std::uint8_t>(good.begin(), good.begin() + 36);
  // The RIFF size leaves out the first 8 bytes of the file, so 36 bytes need 28 here. The missing
  // data chunk is then the only fault.
  noData[4] = 28;
  for (const auto& bad : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(12, 'x'),
                          truncated, notPcm, noData}) {
    std::string error;
    EXPECT_FALSE(checkWav(bad, error));
    EXPECT_FALSE(error.empty());
  }
}

class ClipFiles : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir_ / "Sounds/Ludo"); }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before resolveClip reads it.
    std::ofstream(clipOverridePath(dir_, name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  test::TempDir tmp_;
  // Initialised from tmp_, so it must stay declared after it.
  const std::filesystem::path dir_ = tmp_.path();
};

TEST_F(ClipFiles, AWavFileWinsOverTheSynthesis) {
  Clip c;
  c.samples = {5, -5, 5, -5};
  const auto bytes = encodeWav(c);
  write("Sounds/Ludo/dice", bytes);
  const ClipSource s = resolveClip("Sounds/Ludo/dice", dir_);
  EXPECT_TRUE(s.fromFile);
  EXPECT_EQ(s.wav, bytes);
}

TEST_F(ClipFiles, ABadWavFallsBackToTheSynthesisAndSaysSo) {
  write("Sounds/Ludo/dice", {'R', 'I', 'F', 'F', 1, 2});
  const ClipSource s = resolveClip("Sounds/Ludo/dice", dir_);
  EXPECT_FALSE(s.fromFile);
  EXPECT_EQ(s.wav, encodeWav(synthesize("Sounds/Ludo/dice")));
  EXPECT_NE(s.note.find("dice.wav"), std::string::npos) << s.note;
}

TEST_F(ClipFiles, AnUnknownNameWithoutAFileGivesNothingAndSaysSo) {
  const ClipSource s = resolveClip("Sounds/Ludo/nothing", dir_);
  EXPECT_TRUE(s.wav.empty());
  EXPECT_NE(s.note.find("Sounds/Ludo/nothing"), std::string::npos);
  // A missing file is the normal case for a known name, so the note stays empty.
  const ClipSource known = resolveClip("Sounds/Ludo/goti", dir_);
  EXPECT_FALSE(known.fromFile);
  EXPECT_TRUE(known.note.empty());
}

}  // namespace
}  // namespace zv::art
