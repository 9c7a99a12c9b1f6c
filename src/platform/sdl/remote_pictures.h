#pragma once
// Pictures fetched by address (avatars). The engine's HTTP client fetches the
// bytes; they are checked (http or https only, size, type, dimensions) and
// decoded with SDL2_image on a worker thread of this object, and the decoded
// picture comes back to the main loop through the hand-off queue.
//
// Contract: get() is called on the main loop only. An address is fetched once;
// one that fails (transport, status, limits, decoding) stays failed for the
// session and is logged once. Destroying the object cancels the fetches, stops
// the worker and drops decoded pictures not yet handed over.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/async_handle.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/main_loop_queue.h"
#include "platform/sdl/art/picture.h"
#include "platform/sdl/image_check.h"

namespace zv::sdl {

class RemotePictures {
 public:
  enum class State { Loading, Ready, Failed };

  RemotePictures(HttpClient& http, MainLoopQueue& queue, Log& log, ImageLimits limits = {},
                 int keepSide = 512);
  ~RemotePictures();
  RemotePictures(const RemotePictures&) = delete;
  RemotePictures& operator=(const RemotePictures&) = delete;

  // Whether a picture name is an address (it has a scheme, "x://").
  static bool isAddress(const std::string& name);

  // The state of address, starting its fetch the first time it is asked for.
  State request(const std::string& address);
  // The decoded picture once Ready, else null. Pictures are at most keepSide
  // pixels on a side (larger ones are shrunk when decoded).
  const art::Image* image(const std::string& address) const;
  // Fetches and decodes not yet finished.
  std::size_t inFlight() const;

 private:
  struct Entry {
    State state = State::Loading;
    AsyncHandle fetch;
    art::Image image;
  };
  struct Job {
    std::string address;
    std::string bytes;
  };
  void fail(const std::string& address, const std::string& why);
  void onFetched(const std::string& address, const HttpResponse& r);
  void work();

  HttpClient& http_;
  MainLoopQueue& queue_;
  Log& log_;
  ImageLimits limits_;
  int keepSide_;
  std::map<std::string, Entry> entries_;  // main loop only
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;  // guarded by mu_
  bool stop_ = false;     // guarded by mu_
  std::thread worker_;
};

}  // namespace zv::sdl
