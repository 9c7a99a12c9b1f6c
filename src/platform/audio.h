#pragma once
// Audio playback: named players play named clips, optionally looping.
#include <string>

namespace zv {

class Audio {
 public:
  virtual ~Audio() = default;
  virtual void play(const std::string& player, const std::string& clip, float volume,
                    bool loop) = 0;
  virtual void stop(const std::string& player) = 0;
  virtual void setVolume(const std::string& player, float volume) = 0;
  virtual bool isPlaying(const std::string& player) const = 0;
};

}  // namespace zv
