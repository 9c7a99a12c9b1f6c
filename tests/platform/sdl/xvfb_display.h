#pragma once
// A private X display for tests that open windows: one Xvfb per test program,
// started on first use with -displayfd (it picks a free display number, so
// test programs running side by side never meet) and stopped at exit.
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

class XvfbDisplay {
 public:
  // Whether an Xvfb program is on the PATH.
  static bool installed() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= dirs.size();) {
      const std::size_t end = std::min(dirs.find(':', at), dirs.size());
      const std::string file = dirs.substr(at, end - at) + "/Xvfb";
      if (access(file.c_str(), X_OK) == 0) return true;
      at = end + 1;
    }
    return false;
  }

  // Starts Xvfb once and points DISPLAY at it; "" on success, else why not.
  static std::string ensure() {
    static std::string outcome = start();
    return outcome;
  }

 private:
  static pid_t& pid() {
    static pid_t p = 0;
    return p;
  }
  static void stop() {
    if (pid() > 0) {
      kill(pid(), SIGTERM);
      waitpid(pid(), nullptr, 0);
      pid() = 0;
    }
  }
  static std::string start() {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe for Xvfb";
    const std::string fd = std::to_string(fds[1]);
    std::string a[] = {"Xvfb", "-displayfd",   fd,          "-screen",
                       "0",    "1280x1024x24", "-nolisten", "tcp"};
    char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
                    a[5].data(), a[6].data(), a[7].data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t p = 0;
    const int rc = posix_spawnp(&p, "Xvfb", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      return "Xvfb did not start";
    }
    pid() = p;
    std::atexit(stop);
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&pfd, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return "Xvfb gave no display number";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return "";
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
