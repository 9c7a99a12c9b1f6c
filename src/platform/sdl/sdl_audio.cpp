#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "platform/json_wire.h"
#include "platform/sdl/art/clips.h"

namespace zv::sdl {

namespace {
constexpr int kMaxChannels = 64;

// ALSA's library prints its own lines on standard error for every device it
// cannot open (a machine without a sound card prints a dozen). SDL loads it
// at run time; its error handler is set first, in the same library, so a
// missing device is the one warning below. Machines without ALSA skip this.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsaLibrary() {
  static const bool done = [] {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept: SDL uses it
    if (!alsa) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (!set) return false;
    set(&ignoreAlsaError);
    return true;
  }();
  (void)done;
}
}  // namespace

float SdlAudio::clampVolume(float v) {
  if (!(v > 0)) return 0;  // NaN and negatives are silence
  return std::min(v, 1.f);
}

SdlAudio::SdlAudio(Log& log, Journal& journal, std::filesystem::path soundsDir, bool openNow)
    : log_(log), journal_(journal), soundsDir_(std::move(soundsDir)) {
  if (openNow) openDevice();
}

void SdlAudio::openDevice() {
  if (tried_) return;
  tried_ = true;
  quietAlsaLibrary();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_.warn("Audio", std::string("no audio device (") + SDL_GetError() + "): sound is off");
    return;
  }
  if (Mix_OpenAudio(art::kClipRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log_.warn("Audio", std::string("no audio device (") + Mix_GetError() + "): sound is off");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(8);
  open_ = true;
  std::map<std::string, Loop> waiting;
  waiting.swap(waiting_);
  for (auto& [player, loop] : waiting) start(player, loop.clip, loop.volume, true);
}

SdlAudio::~SdlAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_)
      if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

// Channels are handed out in order of first use and never given back, so the map's size is the
// next free number.
int SdlAudio::channelOf(const std::string& player) {
  auto it = channels_.find(player);
  if (it != channels_.end()) return it->second;
  const int next = int(channels_.size());
  if (next >= kMaxChannels) {
    // Far more players than any screen has: share the last channel.
    return channels_[player] = kMaxChannels - 1;
  }
  // An argument of -1 only asks for the current count. The ninth player gets number 8 while 8
  // channels exist, so the pool doubles to 16, up to kMaxChannels.
  if (next >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(std::min(kMaxChannels, next * 2));
  return channels_[player] = next;
}

Mix_Chunk* SdlAudio::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  art::ClipSource src = art::resolveClip(clip, soundsDir_);
  if (!src.note.empty()) log_.warn("Audio", "clip \"" + clip + "\": " + src.note);
  if (!src.wav.empty()) {
    SDL_RWops* rw = SDL_RWFromConstMem(src.wav.data(), int(src.wav.size()));
    // The 1 makes the mixer close rw, also on failure. The decoded chunk has its own samples, so
    // src may go out of scope.
    c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c) log_.warn("Audio", "clip \"" + clip + "\" cannot be decoded: " + Mix_GetError());
  }
  chunks_[clip] = c;  // a bad clip stays silent without being tried again
  return c;
}

void SdlAudio::play(const std::string& player, const std::string& clip, float volume, bool loop) {
  OrderedJson j;
  j["player"] = player;
  j["clip"] = clip;
  j["volume"] = volume;
  j["loop"] = loop;
  journal_.record("sound", j.dump());
  looping_[player] = loop;
  if (!tried_) {
    if (loop)
      waiting_[player] = {clip, volume};
    else
      waiting_.erase(player);
  }
  if (open_) start(player, clip, volume, loop);
}

void SdlAudio::start(const std::string& player, const std::string& clip, float volume, bool loop) {
  Mix_Chunk* c = chunk(clip);
  const int ch = channelOf(player);
  // Halting comes before the null check, so a clip that cannot be loaded still ends the one
  // playing.
  Mix_HaltChannel(ch);
  if (!c) return;
  // Volume 0.5 becomes 64 of the mixer's 128.
  Mix_Volume(ch, int(std::lround(clampVolume(volume) * MIX_MAX_VOLUME)));
  if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0)
    log_.warn("Audio", "cannot play \"" + clip + "\": " + Mix_GetError());
}

void SdlAudio::stop(const std::string& player) {
  OrderedJson j;
  j["player"] = player;
  j["stop"] = true;
  journal_.record("sound", j.dump());
  looping_.erase(player);
  waiting_.erase(player);
  if (!open_) return;
  if (auto it = channels_.find(player); it != channels_.end()) Mix_HaltChannel(it->second);
}

void SdlAudio::setVolume(const std::string& player, float volume) {
  OrderedJson j;
  j["player"] = player;
  j["volume"] = volume;
  journal_.record("sound", j.dump());
  // A parked loop then starts at the new volume.
  if (auto it = waiting_.find(player); it != waiting_.end()) it->second.volume = volume;
  if (!open_) return;
  Mix_Volume(channelOf(player), int(std::lround(clampVolume(volume) * MIX_MAX_VOLUME)));
}

bool SdlAudio::isPlaying(const std::string& player) const {
  if (!open_) {
    // Silent, but a looping player still counts as playing, as on a muted phone.
    auto it = looping_.find(player);
    return it != looping_.end() && it->second;
  }
  auto it = channels_.find(player);
  return it != channels_.end() && Mix_Playing(it->second) != 0;
}

}  // namespace zv::sdl
