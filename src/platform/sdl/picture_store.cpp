#include "platform/sdl/picture_store.h"

#include <algorithm>

namespace zv::sdl {

PictureSource artPictures(std::filesystem::path picturesDir) {
  return [dir = std::move(picturesDir)](const std::string& name) {
    art::Picture p = art::resolve(name, dir);
    SourcePicture out;
    out.placeholder = p.placeholder();
    out.note = std::move(p.note);
    // A replacement file keeps the drawing's border, scaled to its width.
    const art::Size native = art::nativeSize(name);
    if (native.slice > 0 && native.width > 0 && !p.image.empty())
      out.slice = int(double(native.slice) * p.image.width / native.width + 0.5);
    out.image = std::move(p.image);
    return out;
  };
}

PictureStore::PictureStore(Log& log, PictureSource source, RemotePictures* remote)
    : log_(log), source_(std::move(source)), remote_(remote) {}

const StoredPicture* PictureStore::get(const std::string& name) {
  if (auto it = pictures_.find(name); it != pictures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  StoredPicture p;
  if (RemotePictures::isAddress(name)) {
    if (!remote_) {
      if (reported_.insert(name).second)
        log_.warn("Pictures", "no picture fetching here; keeping the previous picture");
      return nullptr;
    }
    if (remote_->request(name) != RemotePictures::State::Ready) return nullptr;
    p.image = *remote_->image(name);
  } else {
    SourcePicture s;
    try {
      s = source_(name);
    } catch (const std::exception& e) {
      s.note = e.what();
    }
    if (s.image.empty()) {
      // A source that gives nothing still gets the visible stand-in: a name
      // under "missing/" is never drawn, so the art library's placeholder
      // comes back, labelled with the end of the name.
      s = SourcePicture{art::draw("missing/" + name).image, 0, true,
                        s.note.empty() ? "nothing to draw; drawing a placeholder" : s.note};
    }
    if ((s.placeholder || !s.note.empty()) && reported_.insert(name).second)
      log_.warn("Pictures",
                "picture \"" + name + "\": " + (s.note.empty() ? "drawing a placeholder" : s.note));
    p.image = std::move(s.image);
    p.slice = s.slice;
    p.placeholder = s.placeholder;
  }
  p.id = nextId_++;
  p.lastUsed = frame_;
  bytes_ += p.image.rgba.size();
  return &pictures_.emplace(name, std::move(p)).first->second;
}

void PictureStore::beginFrame(std::int64_t frame, std::int64_t keepFrames) {
  frame_ = frame;
  if (frame % 60 != 0) return;  // a sweep a second is plenty
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (frame - it->second.lastUsed > keepFrames) {
      bytes_ -= it->second.image.rgba.size();
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace zv::sdl
