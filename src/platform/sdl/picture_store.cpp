/*
 * Keeps decoded pictures in a map by name and fills it from three places: the source called on the
 * spot, results of the drawing thread, and copies of remote pictures. prefetch() queues names,
 * drawLoop() draws them into finished_, and get() or beginFrame() moves the results into pictures_
 * through admit(). The mutex guards only the queue, the finished results and the stop flag;
 * pictures_ and bytes_ belong to the main loop. beginFrame() also sets the frame number by which
 * pictures age.
 */
#include "platform/sdl/picture_store.h"

#include <algorithm>
#include <vector>

namespace zv::sdl {

namespace {
constexpr std::int64_t kRecentFrames = 120;  // never let go for the budget: on screen lately
}

PictureSource artPictures(std::filesystem::path picturesDir) {
  return [dir = std::move(picturesDir)](const std::string& name) {
    art::Picture p = art::resolve(name, dir);
    SourcePicture out;
    out.placeholder = p.placeholder();
    out.note = std::move(p.note);
    // A replacement file keeps the drawing's border, scaled to its width.
    const art::Size native = art::nativeSize(name);
    // With a native width of 96 and a slice of 12, an image 192 wide gets a slice of 24. An
    // unknown native width leaves 0, which stretches the whole picture.
    if (native.slice > 0 && native.width > 0 && !p.image.empty())
      out.slice = int(double(native.slice) * p.image.width / native.width + 0.5);
    out.image = std::move(p.image);
    return out;
  };
}

PictureStore::PictureStore(Log& log, PictureSource source, RemotePictures* remote,
                           std::size_t budgetBytes)
    : log_(log), source_(std::move(source)), remote_(remote), budget_(budgetBytes) {}

PictureStore::~PictureStore() {
  {
    // Set under the lock, so the thread cannot miss it between testing its condition and going to
    // sleep. The join then waits out a drawing in progress.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// An exception leaving the drawing thread would end the process, so it becomes a note on an empty
// picture, which admit() replaces with a placeholder.
SourcePicture PictureStore::resolve(const std::string& name) {
  try {
    return source_(name);
  } catch (const std::exception& e) {
    SourcePicture s;
    s.note = e.what();
    return s;
  }
}

// The pointer leads into pictures_ and holds until a later beginFrame() lets the picture go, so it
// should be fetched anew each frame.
const StoredPicture* PictureStore::get(const std::string& name) {
  if (auto it = pictures_.find(name); it != pictures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  if (RemotePictures::isAddress(name)) {
    if (!remote_) {
      if (reported_.insert(name).second)
        log_.warn("Pictures", "no picture fetching here; keeping the previous picture");
      return nullptr;
    }
    if (remote_->request(name) != RemotePictures::State::Ready) return nullptr;
    StoredPicture p;
    // This is a copy, so letting it go later costs no new download: the next get() copies it again
    // under a new id.
    p.image = *remote_->image(name);
    p.id = nextId_++;
    p.lastUsed = frame_;
    bytes_ += p.image.rgba.size();
    return &pictures_.emplace(name, std::move(p)).first->second;
  }
  // Wanted now: the drawing thread's result if it has one or is at work on
  // it; otherwise drawn here, and taken off the thread's queue.
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return drawing_ != name; });
    if (auto f = finished_.find(name); f != finished_.end()) {
      SourcePicture s = std::move(f->second);
      finished_.erase(f);
      // admit() touches nothing shared and may draw a placeholder, so the drawing thread is not
      // held up meanwhile.
      lock.unlock();
      return admit(name, std::move(s));
    }
    // queued_ mirrors queue_ for quick lookup, and a name must leave both together. Otherwise the
    // thread would draw this picture a second time.
    if (queued_.erase(name)) queue_.erase(std::find(queue_.begin(), queue_.end(), name));
  }
  return admit(name, resolve(name));
}

// Callers first make sure that name is not in pictures_, because bytes_ only grows here and a
// replaced image would stay counted. A picture that returns after being let go gets a new id, so
// textures made for the old one are not taken for it.
const StoredPicture* PictureStore::admit(const std::string& name, SourcePicture s) {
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
  StoredPicture p;
  p.image = std::move(s.image);
  p.slice = s.slice;
  p.placeholder = s.placeholder;
  p.id = nextId_++;
  p.lastUsed = frame_;
  bytes_ += p.image.rgba.size();
  return &pictures_.insert_or_assign(name, std::move(p)).first->second;
}

void PictureStore::prefetch(const std::string& name) {
  if (name.empty() || RemotePictures::isAddress(name)) return;
  if (auto it = pictures_.find(name); it != pictures_.end()) {
    it->second.lastUsed = frame_;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // The insert comes last so that it happens only for a name that really goes into the queue.
    if (stop_ || drawing_ == name || finished_.count(name) || !queued_.insert(name).second) return;
    queue_.push_back(name);
    if (!thread_.joinable()) thread_ = std::thread([this] { drawLoop(); });
  }
  wake_.notify_one();
}

void PictureStore::drawLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    drawing_ = std::move(queue_.front());
    queue_.pop_front();
    queued_.erase(drawing_);
    // Drawing runs unlocked so the main loop can go on queueing. drawing_ may be read without the
    // lock because only this thread writes it.
    lock.unlock();
    SourcePicture s = resolve(drawing_);
    lock.lock();
    // The result is stored and drawing_ cleared under one lock, so a waiting get() never finds the
    // drawing over and its result absent.
    finished_.insert_or_assign(drawing_, std::move(s));
    drawing_.clear();
    done_.notify_all();
  }
}

// Finished pictures may still sit in finished_ afterwards; beginFrame() or get() takes them in.
void PictureStore::waitIdle() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return stop_ || (queue_.empty() && drawing_.empty()); });
}

void PictureStore::adoptFinished() {
  std::map<std::string, SourcePicture, std::less<>> done;
  {
    std::lock_guard lock(mutex_);
    // The swap keeps the lock short; admitting happens after it is released.
    done.swap(finished_);
  }
  for (auto& [name, s] : done)
    if (!pictures_.count(name)) admit(name, std::move(s));
}

void PictureStore::beginFrame(std::int64_t frame, std::int64_t keepFrames) {
  frame_ = frame;
  adoptFinished();
  // Pictures just adopted carry this frame's number, so this sweep cannot drop them for the
  // budget. Age alone is checked every 60 frames.
  if (frame % 60 == 0 || bytes_ > budget_) evict(keepFrames);
}

// Age goes first: with keepFrames 3600 at frame 4000, a picture last used at 399 goes and one from
// 400 stays. If that is not enough, the oldest of the rest follow.
void PictureStore::evict(std::int64_t keepFrames) {
  auto drop = [&](auto it) {
    bytes_ -= it->second.image.rgba.size();
    return pictures_.erase(it);
  };
  for (auto it = pictures_.begin(); it != pictures_.end();)
    it = frame_ - it->second.lastUsed > keepFrames ? drop(it) : std::next(it);
  if (bytes_ <= budget_) return;
  std::vector<std::pair<std::int64_t, std::string>> order;
  for (auto& [name, p] : pictures_) order.emplace_back(p.lastUsed, name);
  std::sort(order.begin(), order.end());
  for (auto& [used, name] : order) {
    // The order is oldest first, so the first recent picture ends the search. Recent pictures
    // alone may therefore keep the store above its budget.
    if (bytes_ <= budget_ || frame_ - used < kRecentFrames) break;
    drop(pictures_.find(name));
  }
}

}  // namespace zv::sdl
