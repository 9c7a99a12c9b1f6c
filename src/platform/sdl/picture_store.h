#pragma once
// PictureStore: every picture the screens name, by name, in memory.
//
// A name is resolved the first time it is drawn: through the picture source
// (by default the art library: a PNG under assets/pictures wins, otherwise
// the picture is drawn with Cairo), or, for an address, through the remote
// pictures. A name nobody draws gives the art library's visible placeholder,
// logged once. Pictures not drawn for a while are let go and resolved again
// when next needed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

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

  PictureStore(Log& log, PictureSource source, RemotePictures* remote = nullptr);

  // The picture for name; null while an address is loading or after it failed.
  const StoredPicture* get(const std::string& name);
  // Marks the start of a frame; pictures unused for keepFrames frames are let go.
  void beginFrame(std::int64_t frame, std::int64_t keepFrames = 1800);
  std::size_t bytes() const { return bytes_; }
  std::size_t count() const { return pictures_.size(); }

 private:
  Log& log_;
  PictureSource source_;
  RemotePictures* remote_;
  std::map<std::string, StoredPicture, std::less<>> pictures_;
  std::set<std::string, std::less<>> reported_;  // placeholder names already logged
  std::uint64_t nextId_ = 1;
  std::int64_t frame_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace zv::sdl
