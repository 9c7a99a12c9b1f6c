#pragma once
// SdlAudio: the engine's audio players on SDL2_mixer.
//
// Each player name the screens use gets a mixer channel of its own, so a
// player plays one clip at a time (a new clip replaces the one playing) and
// music and effects on different players mix. Clips come from the art
// library by name (a WAV under assets/sounds wins) and are decoded once.
// Volumes are clamped to 0..1. With no audio device everything is silent and
// one log line says so; an unknown or broken clip is silent and logged once.
// Every call is also recorded in the journal, as the headless host does.
//
// Opening the device can take a good part of a second (the sound server is
// probed); the window opens it after its first frame is on the screen. Until
// then players are silent, and looping clips (music) start when it opens.
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/audio.h"
#include "platform/journal.h"
#include "platform/log.h"

struct Mix_Chunk;

namespace zv::sdl {

class SdlAudio : public Audio {
 public:
  // Opens the device now, or (openNow false) at openDevice().
  SdlAudio(Log& log, Journal& journal, std::filesystem::path soundsDir, bool openNow = true);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void play(const std::string& player, const std::string& clip, float volume, bool loop) override;
  void stop(const std::string& player) override;
  void setVolume(const std::string& player, float volume) override;
  bool isPlaying(const std::string& player) const override;

  // Opens the audio device, once; later calls do nothing.
  void openDevice();
  bool deviceOpen() const { return open_; }
  static float clampVolume(float v);

 private:
  int channelOf(const std::string& player);
  void start(const std::string& player, const std::string& clip, float volume, bool loop);
  Mix_Chunk* chunk(const std::string& clip);

  Log& log_;
  Journal& journal_;
  std::filesystem::path soundsDir_;
  bool tried_ = false;
  bool open_ = false;
  struct Loop {
    std::string clip;
    float volume = 1;
  };
  std::map<std::string, Loop> waiting_;  // looping clips asked for before the device opened
  std::map<std::string, int> channels_;  // player -> mixer channel
  std::map<std::string, bool> looping_;  // what silent players would be playing
  std::map<std::string, Mix_Chunk*> chunks_;
  std::set<std::string> badClips_;
};

}  // namespace zv::sdl
