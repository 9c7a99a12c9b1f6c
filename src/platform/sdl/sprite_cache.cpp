/*
 * Keeps SDL textures for pictures in two maps and sums their sizes in bytes_. beginFrame sets the
 * frame number and the bake allowance; findBaked, bake and native stamp what they return with that
 * number, and evict ages textures by it. Before the first beginFrame the allowance is 0, so an
 * unforced bake of a new key returns null. Returned textures stay owned by the cache and can die
 * in evict or clear, so fetch them again each frame. The renderer must outlive the cache.
 */
#include "platform/sdl/sprite_cache.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/sdl/sprite_baker.h"

namespace zv::sdl {

std::uint32_t packColor(Color c) {
  auto u = [](float v) -> std::uint32_t {
    // The negated test also catches NaN, whose conversion to an integer would be undefined.
    if (!(v > 0)) return 0;
    return v >= 1 ? 255u : std::uint32_t(v * 255.f + 0.5f);
  };
  // bake unpacks the same byte order; opaque red packs to 0xFF0000FF.
  return u(c.r) << 24 | u(c.g) << 16 | u(c.b) << 8 | u(c.a);
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, Log& log, std::size_t budgetBytes)
    : renderer_(renderer), log_(log), budget_(budgetBytes) {
  SDL_RendererInfo info;
  // A renderer that reports no limit leaves maxSide_ at 4096; otherwise the smaller of its limits
  // holds for both sides.
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
    maxSide_ = std::min(info.max_texture_width, info.max_texture_height);
}

SpriteCache::~SpriteCache() {
  clear();
}

void SpriteCache::clear() {
  for (auto& [k, e] : baked_) SDL_DestroyTexture(e.texture);
  for (auto& [k, e] : native_) SDL_DestroyTexture(e.texture);
  baked_.clear();
  native_.clear();
  bytes_ = 0;
}

SDL_Texture* SpriteCache::upload(int w, int h, const std::uint32_t* argb, bool opaque) {
  if (w <= 0 || h <= 0 || w > maxSide_ || h > maxSide_) return nullptr;
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  // Rows are packed without gaps, so the pitch is w * 4 bytes. A failure is logged once per cache,
  // and before the destroy call, which could replace SDL's error text.
  if (!t || SDL_UpdateTexture(t, nullptr, argb, w * 4) != 0) {
    if (!reportedFailure_) {
      reportedFailure_ = true;
      log_.error("Renderer", std::string("cannot make a texture: ") + SDL_GetError());
    }
    if (t) SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return t;
}

SDL_Texture* SpriteCache::findBaked(const SpriteKey& key) {
  auto it = baked_.find(key);
  if (it == baked_.end()) return nullptr;
  it->second.lastUsed = frame_;
  return it->second.texture;
}

SDL_Texture* SpriteCache::bake(const SpriteKey& key, const StoredPicture& picture, bool force) {
  if (SDL_Texture* t = findBaked(key)) return t;
  // Time is checked before a bake, not during it: with 1 ms left a 5 ms bake still runs and leaves
  // -4 ms, which stops unforced bakes until the next beginFrame.
  if (!force && bakeLeft_ <= 0) return nullptr;
  if (key.width > maxSide_ || key.height > maxSide_) return nullptr;
  const auto started = std::chrono::steady_clock::now();
  const Color tint{float(key.tint >> 24 & 255) / 255.f, float(key.tint >> 16 & 255) / 255.f,
                   float(key.tint >> 8 & 255) / 255.f, float(key.tint & 255) / 255.f};
  const Sprite s =
      bakeSprite(picture.image, key.width, key.height, tint, picture.slice, key.border);
  SDL_Texture* t = upload(s.width, s.height, s.argb.data(), s.opaque);
  bakeLeft_ -= std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!t) return nullptr;
  const std::size_t bytes = s.argb.size() * 4;
  // findBaked found no entry for key, so this cannot overwrite a live texture.
  baked_[key] = {t, bytes, frame_};
  bytes_ += bytes;
  return t;
}

SDL_Texture* SpriteCache::native(const StoredPicture& picture) {
  auto it = native_.find(picture.id);
  if (it != native_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  bool opaque = false;
  const std::vector<std::uint32_t> argb = toArgb(picture.image, &opaque);
  SDL_Texture* t = upload(picture.image.width, picture.image.height, argb.data(), opaque);
  if (!t) return nullptr;
  // Stretched drawing wants smooth sampling, and blending: the tint's alpha
  // is applied while drawing, so even an opaque picture may come out see-through.
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  const std::size_t bytes = argb.size() * 4;
  native_[picture.id] = {t, bytes, frame_};
  bytes_ += bytes;
  return t;
}

void SpriteCache::beginFrame(std::int64_t frame, double bakeSeconds) {
  // evict measures age from frame_, so it is set first.
  frame_ = frame;
  bakeLeft_ = bakeSeconds;
  if (frame % 30 == 0) evict();
}

void SpriteCache::evict() {
  // Native textures serve changing sizes only: a few seconds unused and they go.
  for (auto it = native_.begin(); it != native_.end();) {
    if (frame_ - it->second.lastUsed > 300) {
      SDL_DestroyTexture(it->second.texture);
      bytes_ -= it->second.bytes;
      it = native_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = baked_.begin(); it != baked_.end();) {
    if (frame_ - it->second.lastUsed > 1200) {  // twenty seconds: a screen left behind
      SDL_DestroyTexture(it->second.texture);
      bytes_ -= it->second.bytes;
      it = baked_.erase(it);
    } else {
      ++it;
    }
  }
  if (bytes_ <= budget_) return;
  // Over budget: the least recently used baked textures go first, never one
  // drawn in the last few frames.
  std::vector<std::pair<std::int64_t, SpriteKey>> order;
  for (auto& [k, e] : baked_) order.push_back({e.lastUsed, k});
  std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [used, key] : order) {
    // The order is oldest first, so the first recent entry ends the loop: at frame 900 a texture
    // used at 898 stays, even if the cache is still over budget.
    if (bytes_ <= budget_ || frame_ - used < 3) break;
    auto it = baked_.find(key);
    SDL_DestroyTexture(it->second.texture);
    bytes_ -= it->second.bytes;
    baked_.erase(it);
  }
}

}  // namespace zv::sdl
