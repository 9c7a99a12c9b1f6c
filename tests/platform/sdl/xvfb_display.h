#pragma once
// Private X displays for tests that open windows. Xvfb starts with
// -displayfd, so it picks a free display number and test programs running
// side by side never meet.
//  - XvfbDisplay::ensure(): one display per test program, started on first
//    use, DISPLAY pointed at it, stopped at exit;
//  - Xvfb: one more display, for a test that takes it away.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace zv::test {

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { stop(); }

  // Whether an Xvfb program is on the PATH.
  static bool installed() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= dirs.size();) {
      const std::size_t end = std::min(dirs.find(':', at), dirs.size());
      if (access((dirs.substr(at, end - at) + "/Xvfb").c_str(), X_OK) == 0) return true;
      at = end + 1;
    }
    return false;
  }

  // Starts the server; "" once it accepts clients, else why not.
  std::string start() {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe for Xvfb";
    std::string a[] = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                       "-screen",   "0",          "1280x1024x24",
                       "-nolisten", "tcp"};
    char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
                    a[5].data(), a[6].data(), a[7].data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = 0;
      return "Xvfb did not start";
    }
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&pfd, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return "Xvfb gave no display number";
    display_ = ":" + number;
    return "";
  }
  const std::string& display() const { return display_; }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

class XvfbDisplay {
 public:
  static bool installed() { return Xvfb::installed(); }
  // Starts the program's Xvfb once and points DISPLAY at it; "" on success.
  static std::string ensure() {
    static Xvfb server;
    static const std::string outcome = [] {
      std::string why = server.start();
      if (why.empty()) {
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
      }
      return why;
    }();
    return outcome;
  }
};

// In a test body: skips when Xvfb is not installed, fails when it is but does not start.
#define ZV_NEED_DISPLAY()                                                 \
  do {                                                                    \
    if (!::zv::test::XvfbDisplay::installed()) GTEST_SKIP() << "no Xvfb"; \
    const std::string why = ::zv::test::XvfbDisplay::ensure();            \
    ASSERT_TRUE(why.empty()) << why;                                      \
  } while (0)

}  // namespace zv::test
