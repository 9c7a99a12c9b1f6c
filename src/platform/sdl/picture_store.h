#pragma once
// PictureStore: every picture the screens name, by name, in memory.
//
// Nothing is drawn before it is needed. A name is resolved the first time it
// is drawn or asked for ahead: through the picture source (by default the art
// library: a PNG under assets/pictures wins, otherwise the picture is drawn
// with Cairo), or, for an address, through the remote pictures. A name nobody
// draws gives the art library's visible placeholder, logged once.
//
// Pictures asked for ahead (prefetch: the pictures of hidden panels, say) are
// drawn on the store's drawing thread, so that showing them later costs the
// frame nothing; a picture needed at once is drawn on the spot, or taken from
// the drawing thread when it is already at work on it.
//
// Memory: a picture neither drawn nor asked for ahead for keepFrames frames
// is let go, and beyond the byte budget the least recently used go first
// (never one used in the last two seconds); either comes back when needed.
//
// The store itself is used from the main loop only; the source runs on the
// drawing thread as well, so it must be safe to call from there.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/log.h"
#include "platform/sdl/art/picture.h"
#include "platform/sdl/remote_pictures.h"

namespace zv::sdl {

struct SourcePicture {
  art::Image image;
  int slice = 0;  // nine-slice border in image pixels; 0 stretches as a whole
  bool placeholder = false;
  std::string note;  // why a file was not used, or why the placeholder was drawn
};
using PictureSource = std::function<SourcePicture(const std::string& name)>;

// The art library over a pictures folder (PNG overrides).
PictureSource artPictures(std::filesystem::path picturesDir);

struct StoredPicture {
  std::uint64_t id = 0;  // unique for the store's lifetime: textures are keyed by it
  art::Image image;
  int slice = 0;
  bool placeholder = false;
  std::int64_t lastUsed = 0;
};

class PictureStore {
 public:
  // Pictures are drawn at about twice their design size: a nine-slice border
  // of 2n image pixels is n design pixels on the canvas.
  static constexpr float kImagePixelsPerDesign = 2.f;
  static constexpr std::size_t kDefaultBudget = 40u << 20;

  PictureStore(Log& log, PictureSource source, RemotePictures* remote = nullptr,
               std::size_t budgetBytes = kDefaultBudget);
  ~PictureStore();  // stops the drawing thread; pictures it had not finished are dropped
  PictureStore(const PictureStore&) = delete;
  PictureStore& operator=(const PictureStore&) = delete;

  // The picture for name; null while an address is loading or after it failed.
  const StoredPicture* get(const std::string& name);
  // Keeps name ready: drawn on the drawing thread if it is not in the store,
  // kept from being let go if it is. Addresses are left to get().
  void prefetch(const std::string& name);
  // Marks the start of a frame: takes in what the drawing thread finished,
  // and lets go of pictures as the memory rules above say.
  void beginFrame(std::int64_t frame, std::int64_t keepFrames = 3600);
  // Waits until the drawing thread has nothing left to do (tests, benchmarks).
  void waitIdle();

  std::size_t bytes() const { return bytes_; }
  std::size_t count() const { return pictures_.size(); }
  std::size_t budget() const { return budget_; }

 private:
  const StoredPicture* admit(const std::string& name, SourcePicture s);
  SourcePicture resolve(const std::string& name);
  void adoptFinished();
  void evict(std::int64_t keepFrames);
  void drawLoop();

  Log& log_;
  PictureSource source_;
  RemotePictures* remote_;
  std::size_t budget_;
  std::map<std::string, StoredPicture, std::less<>> pictures_;
  std::set<std::string, std::less<>> reported_;  // placeholder names already logged
  std::uint64_t nextId_ = 1;
  std::int64_t frame_ = 0;
  std::size_t bytes_ = 0;

  // Shared with the drawing thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;  // work queued, or stopping
  std::condition_variable done_;  // a picture finished, or the queue ran dry
  std::deque<std::string> queue_;
  std::set<std::string, std::less<>> queued_;
  std::string drawing_;  // the name being drawn, "" when idle
  std::map<std::string, SourcePicture, std::less<>> finished_;
  bool stop_ = false;
  std::thread thread_;  // started with the first prefetch
};

}  // namespace zv::sdl
