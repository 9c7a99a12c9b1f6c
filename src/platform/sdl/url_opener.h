#pragma once
// Opens an address with the desktop's default handler (xdg-open).
//
// Only http and https addresses are handed over, and only ones without
// spaces or control characters; the address is the program's one argument,
// with no shell in between, so nothing in it can become a command or an
// option. Finished handlers are reaped on later calls and at destruction
// without waiting.
#include <string>
#include <vector>

#include <sys/types.h>

namespace zv::sdl {

class UrlOpener {
 public:
  explicit UrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // Whether address may be handed to the handler.
  static bool acceptable(const std::string& address);
  // Starts the handler; "" on success, else why not.
  std::string open(const std::string& address);
  // Collects handlers that have finished.
  void reap();
  std::size_t running() const { return children_.size(); }

 private:
  std::string program_;
  std::vector<pid_t> children_;
};

}  // namespace zv::sdl
