/*
 * Fetches pictures by address, decodes them on a worker thread and keeps one entry with a state
 * for each address. request() starts the fetch, onFetched() checks the bytes and queues a job,
 * work() decodes it, and a closure posted to the main loop's queue stores the image. The mutex
 * covers only jobs_ and stop_. entries_ is used without a lock, so request(), onFetched() and the
 * posted closures must all run on one thread.
 */
#include "platform/sdl/remote_pictures.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/sdl/sprite_baker.h"

namespace zv::sdl {

namespace {

// Decodes checked bytes into straight RGBA, shrunk to keepSide; "" or why not.
std::string decode(const std::string& bytes, int keepSide, art::Image& out) {
  // The stream reads bytes in place, so they must outlive it. IMG_Load_RW closes it because of the
  // 1, on failure too.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return SDL_GetError();
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) return std::string("cannot be decoded: ") + IMG_GetError();
  // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which lets the rows be
  // copied as they are.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return std::string("cannot be converted: ") + SDL_GetError();
  art::Image img;
  img.width = rgba->w;
  img.height = rgba->h;
  img.rgba.resize(std::size_t(img.width) * img.height * 4);
  SDL_LockSurface(rgba);
  // Rows go one by one because a surface row may be padded, making pitch larger than width * 4.
  for (int y = 0; y < img.height; ++y)
    std::memcpy(&img.rgba[std::size_t(y) * img.width * 4],
                static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * rgba->pitch,
                std::size_t(img.width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  const int side = std::max(img.width, img.height);
  if (side > keepSide) {
    // With keepSide 256, a 1000 x 500 picture becomes 256 x 128. The lower bound of 1 keeps a very
    // thin picture from rounding to nothing.
    const double k = double(keepSide) / side;
    const Sprite s = bakeSprite(img, std::max(1, int(img.width * k + 0.5)),
                                std::max(1, int(img.height * k + 0.5)), Color::white());
    img.width = s.width;
    img.height = s.height;
    img.rgba.resize(s.argb.size() * 4);
    // Each baked pixel is one number with alpha in the top byte, then red, green and blue; the
    // shifts spread it into R, G, B, A bytes whatever the machine's byte order.
    for (std::size_t i = 0; i < s.argb.size(); ++i) {
      const std::uint32_t p = s.argb[i];
      img.rgba[i * 4 + 0] = std::uint8_t(p >> 16);
      img.rgba[i * 4 + 1] = std::uint8_t(p >> 8);
      img.rgba[i * 4 + 2] = std::uint8_t(p);
      img.rgba[i * 4 + 3] = std::uint8_t(p >> 24);
    }
  }
  out = std::move(img);
  return "";
}

// The address without its query, for log lines (a query may carry a token).
std::string shown(const std::string& address) {
  // Cuts at the first ? or #, so "a.png?k=1" is logged as "a.png?...".
  const auto q = address.find_first_of("?#");
  return q == std::string::npos ? address : address.substr(0, q) + "?...";
}

}  // namespace

// The worker starts during construction and members are initialised in declaration order, so
// worker_ has to be declared after everything work() uses.
RemotePictures::RemotePictures(HttpClient& http, MainLoopQueue& queue, Log& log, ImageLimits limits,
                               int keepSide)
    : http_(http),
      queue_(queue),
      log_(log),
      limits_(limits),
      keepSide_(std::max(1, keepSide)),
      worker_([this] { work(); }) {}

RemotePictures::~RemotePictures() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
    // Jobs not yet begun are dropped. One being decoded is finished before the join returns, and
    // what it posts finds alive_ expired.
    jobs_.clear();
  }
  wake_.notify_all();
  worker_.join();
  entries_.clear();  // releases the fetch handles: their callbacks never run
}

// Tests only for the shape of a scheme before "://". An ftp address therefore counts as one here,
// and request() then fails it.
bool RemotePictures::isAddress(const std::string& name) {
  const auto colon = name.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  return std::all_of(name.begin(), name.begin() + long(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// A known address just reports its present state, so asking every frame starts one fetch, and a
// failed address is not tried again.
RemotePictures::State RemotePictures::request(const std::string& address) {
  auto it = entries_.find(address);
  if (it != entries_.end()) return it->second.state;
  Entry& e = entries_[address];
  const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
  if (!web) {
    fail(address, "is not an http or https address");
    return State::Failed;
  }
  e.fetch =
      http_.getPicture(address, [this, address](const HttpResponse& r) { onFetched(address, r); });
  // Looked up afresh, so a callback that ran during getPicture is already reflected.
  return entries_[address].state;
}

const art::Image* RemotePictures::image(const std::string& address) const {
  auto it = entries_.find(address);
  return it != entries_.end() && it->second.state == State::Ready ? &it->second.image : nullptr;
}

std::size_t RemotePictures::inFlight() const {
  return std::size_t(std::count_if(entries_.begin(), entries_.end(),
                                   [](auto& e) { return e.second.state == State::Loading; }));
}

void RemotePictures::fail(const std::string& address, const std::string& why) {
  Entry& e = entries_[address];
  e.state = State::Failed;
  log_.warn("Pictures", "picture " + shown(address) + " " + why + "; keeping the previous picture");
}

void RemotePictures::onFetched(const std::string& address, const HttpResponse& r) {
  if (!r.ok) {
    // Status 0 stands for no HTTP answer, so the error text is logged instead.
    fail(address, r.status ? "was refused with HTTP status " + std::to_string(r.status)
                           : "could not be fetched: " + r.error);
    return;
  }
  // The check comes before queueing, so the decoder gets only bytes whose header and size were
  // accepted.
  if (std::string why = checkImage(r.body, limits_); !why.empty()) {
    fail(address, why);
    return;
  }
  std::lock_guard lock(mu_);
  // r is only borrowed, so the job takes its own copy of the body for the worker. The entry's
  // state stays as it is until the posted closure runs.
  jobs_.push_back({address, r.body});
  wake_.notify_one();
}

void RemotePictures::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mu_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      // Tested before taking a job, so stopping does not first work through the queue.
      if (stop_) {
        SDL_TLSCleanup();  // SDL's per-thread error text, kept for threads it did not start
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Shared ownership lets the closure carry the pixels without copying them.
    auto img = std::make_shared<art::Image>();
    std::string why = decode(job.bytes, keepSide_, *img);
    std::weak_ptr<int> alive = alive_;
    queue_.post("picture " + shown(job.address),
                [this, alive, address = std::move(job.address), why = std::move(why), img] {
                  // The closure may run after the destructor, so this test must come before any
                  // use of this. It suffices only if the object is destroyed on the thread that
                  // runs the queue.
                  if (alive.expired()) return;
                  if (!why.empty()) return fail(address, why);
                  Entry& e = entries_[address];
                  e.state = State::Ready;
                  e.image = std::move(*img);
                });
  }
}

}  // namespace zv::sdl
