#pragma once
// SpriteCache: the textures of pictures, in two forms.
//  - baked: the picture at the exact pixel size, border and tint it is shown
//    with, drawn with a plain copy. A frame may bake only so much; the rest
//    waits for the next frame and is drawn from the native texture meanwhile.
//  - native: the picture as drawn, stretched and tinted by the renderer; used
//    while a size or tint is changing (tweens, fades) and before a bake.
// Textures not used lately are let go beyond a memory budget.
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <tuple>

#include "platform/log.h"
#include "platform/math.h"
#include "platform/sdl/picture_store.h"

namespace zv::sdl {

struct SpriteKey {
  std::uint64_t picture = 0;
  int width = 0, height = 0, border = 0;
  std::uint32_t tint = 0;  // RGBA8
  friend bool operator<(const SpriteKey& a, const SpriteKey& b) {
    return std::tie(a.picture, a.width, a.height, a.border, a.tint) <
           std::tie(b.picture, b.width, b.height, b.border, b.tint);
  }
  friend bool operator==(const SpriteKey& a, const SpriteKey& b) = default;
};

std::uint32_t packColor(Color c);

class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, Log& log, std::size_t budgetBytes = 48u << 20);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The baked texture for key if it exists (marks it used), else null.
  SDL_Texture* findBaked(const SpriteKey& key);
  // Bakes key from picture now if the frame's bake allowance is not spent (or
  // force); null otherwise or when the texture cannot be made.
  SDL_Texture* bake(const SpriteKey& key, const StoredPicture& picture, bool force = false);
  // The picture's native texture.
  SDL_Texture* native(const StoredPicture& picture);

  // Starts a frame: a bake allowance in seconds of work, and eviction.
  void beginFrame(std::int64_t frame, double bakeSeconds = 0.006);
  // Drops every texture (the renderer lost them, or is going away).
  void clear();
  std::size_t bytes() const { return bytes_; }
  std::size_t count() const { return baked_.size() + native_.size(); }

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    std::size_t bytes = 0;
    std::int64_t lastUsed = 0;
  };
  SDL_Texture* upload(int w, int h, const std::uint32_t* argb, bool opaque);
  void evict();

  SDL_Renderer* renderer_;
  Log& log_;
  std::size_t budget_;
  std::map<SpriteKey, Entry> baked_;
  std::map<std::uint64_t, Entry> native_;
  std::size_t bytes_ = 0;
  std::int64_t frame_ = 0;
  double bakeLeft_ = 0;
  int maxSide_ = 4096;
  bool reportedFailure_ = false;
};

}  // namespace zv::sdl
