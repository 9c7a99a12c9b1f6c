/*
 * Starts an outside program with one checked web address as its argument and keeps its process id
 * until a wait that does not block shows it has ended.
 */
#include "platform/sdl/url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace zv::sdl {

UrlOpener::~UrlOpener() {
  reap();  // handlers still running are left to finish on their own
}

bool UrlOpener::acceptable(const std::string& a) {
  const bool web = a.rfind("http://", 0) == 0 || a.rfind("https://", 0) == 0;
  if (!web || a.size() > 2048) return false;
  const std::size_t host = a.find("://") + 3;
  if (host >= a.size() || a[host] == '/') return false;  // no host
  return std::none_of(a.begin(), a.end(), [](char c) {
    // Where char is signed, UTF-8 bytes are negative and would count as control characters without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

std::string UrlOpener::open(const std::string& address) {
  reap();
  if (!acceptable(address)) return "only http and https addresses are opened";
  std::string prog = program_, arg = address;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The handler's chatter stays out of the game's standard output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
  const int rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return "cannot start " + program_ + ": " + std::strerror(rc);
  children_.push_back(pid);
  return "";
}

void UrlOpener::reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A running child gives 0 and stays listed. ECHILD means there is no such child to wait for,
    // so its id is dropped too.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

}  // namespace zv::sdl
