// Sound through SDL2_mixer: players, clips, volumes, and silence without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/sdl/art/clips.h"
#include "platform/sdl/sdl_audio.h"
#include "support/temp_dir.h"

namespace zv::sdl {
namespace {

// Drives SdlAudio with SDL's dummy driver, with a driver name SDL does not know, and with a device
// opened later than the object. The fixture owns the log, the journal and a temporary sound
// directory, and hands them to the audio object under test. Tests call play, stop and setVolume by
// player name, then read the result back through isPlaying, the warnings in the log and the
// "sound" entries in the journal.
class SdlAudioTest : public ::testing::Test {
 protected:
  std::unique_ptr<SdlAudio> open(const char* driver) {
    // Set before the constructor runs, because SDL picks its driver when audio starts. The final 1
    // overwrites a value left by an earlier test in this process.
    setenv("SDL_AUDIODRIVER", driver, 1);
    return std::make_unique<SdlAudio>(log, journal, sounds.path());
  }
  Log log;
  Journal journal;
  test::TempDir sounds;
};

TEST_F(SdlAudioTest, VolumesAreClampedToFullScale) {
  // NaN compares false with everything, so it needs its own case beside the range checks; it has
  // to come out as silence.
  const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {1, 1}, {1.5f, 1},         {100, 1},
                                           {-1, 0},      {0, 0}, {std::nanf(""), 0}};
  for (auto [given, used] : cases) EXPECT_EQ(SdlAudio::clampVolume(given), used) << given;
}

TEST_F(SdlAudioTest, PlayersPlayTheirClipsAndStop) {
  auto audio = open("dummy");
  ASSERT_TRUE(audio->deviceOpen());
  const std::string music = "Canvas/Sound#1", effects = "Canvas/Sound#0";
  audio->play(music, "Sounds/Ludo/background", 2.f, true);
  audio->play(effects, "Sounds/Ludo/dice", 1.f, false);
  EXPECT_TRUE(audio->isPlaying(music));
  EXPECT_TRUE(audio->isPlaying(effects));
  audio->stop(music);
  EXPECT_FALSE(audio->isPlaying(music));
  EXPECT_TRUE(audio->isPlaying(effects)) << "players are independent";
  // Two plays and one stop make three entries; the isPlaying queries add none.
  EXPECT_EQ(journal.take("sound").size(), 3u);
  EXPECT_TRUE(log.take(LogLevel::Warn).empty());
}

TEST_F(SdlAudioTest, UnknownAndBrokenClipsAreLoggedOnce) {
  // The file name is the clip's path plus ".wav" under the directory given to the constructor.
  sounds.write("Sounds/Ludo/dice.wav", "RIFF this is not a wave file");
  auto audio = open("dummy");
  ASSERT_TRUE(audio->deviceOpen());
  audio->play("p", "Sounds/NoSuchClip", 1.f, false);
  audio->play("p", "Sounds/NoSuchClip", 1.f, false);
  EXPECT_FALSE(audio->isPlaying("p"));
  audio->play("q", "Sounds/Ludo/dice", 1.f, false);
  EXPECT_TRUE(audio->isPlaying("q")) << "a broken file gives way to the synthesised clip";
  const auto warnings = log.take(LogLevel::Warn);
  // Three plays, two warnings: the repeated unknown clip warns once and the broken file once. The
  // assertion guards the indexing below.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].message.find("Sounds/NoSuchClip"), std::string::npos);
  EXPECT_NE(warnings[1].message.find("dice.wav"), std::string::npos);
}

TEST_F(SdlAudioTest, MusicAskedForBeforeTheDeviceOpensStartsWhenItOpens) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudio audio(log, journal, sounds.path(), false);
  EXPECT_FALSE(audio.deviceOpen());
  audio.play("music", "Sounds/Ludo/background", 1.f, true);
  audio.setVolume("music", 0.4f);
  audio.play("fx", "Sounds/Ludo/dice", 1.f, false);
  audio.play("stopped", "Sounds/Ludo/lobby", 1.f, true);
  // Stopping must also cancel a remembered request, or this looping clip would start when the
  // device opens.
  audio.stop("stopped");
  audio.openDevice();
  ASSERT_TRUE(audio.deviceOpen());
  EXPECT_TRUE(audio.isPlaying("music"));
  EXPECT_FALSE(audio.isPlaying("fx")) << "a one-off sound from before is not played late";
  EXPECT_FALSE(audio.isPlaying("stopped"));
  audio.openDevice();  // once only
  EXPECT_TRUE(audio.isPlaying("music"));
  EXPECT_TRUE(log.take(LogLevel::Warn).empty());
}

TEST_F(SdlAudioTest, WithoutADeviceEverythingIsSilentAfterOneLogLine) {
  auto audio = open("no-such-audio-driver");
  EXPECT_FALSE(audio->deviceOpen());
  audio->play("music", "Sounds/Ludo/background", 1.f, true);
  audio->play("fx", "Sounds/Ludo/dice", 1.f, false);
  audio->setVolume("music", 0.3f);
  EXPECT_TRUE(audio->isPlaying("music")) << "looping music counts as playing, muted";
  EXPECT_FALSE(audio->isPlaying("fx"));
  audio->stop("music");
  EXPECT_FALSE(audio->isPlaying("music"));
  // The one warning must cover the whole test: two plays, a volume change and a stop add no more.
  EXPECT_EQ(log.take(LogLevel::Warn).size(), 1u);
  // Those same four calls are journalled although nothing can be heard.
  EXPECT_EQ(journal.take("sound").size(), 4u);
}

}  // namespace
}  // namespace zv::sdl
