/*
 * Collects log lines for the fleet to check, from this process's own standard error or from a file
 * another process writes. LogCapture puts a pipe in place of standard error, and a thread of its
 * own drains it into lines_ under mu_, which lines() copies from. LogTail keeps no thread and no
 * open file: it remembers an offset and reads from there on each call.
 */
#include "tools/bots/log_capture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace zv::bots {

LogCapture::LogCapture(bool echo) : echo_(echo) {
  int p[2];
  // Text buffered earlier still belongs to the real standard error.
  std::fflush(stderr);
  if (::pipe(p) != 0) throw std::runtime_error("cannot open a pipe for the log");
  saved_ = ::dup(STDERR_FILENO);
  if (saved_ < 0 || ::dup2(p[1], STDERR_FILENO) < 0) {
    ::close(p[0]);
    ::close(p[1]);
    throw std::runtime_error("cannot redirect standard error");
  }
  ::close(p[1]);
  readEnd_ = p[0];
  reader_ = std::thread([this] { read(); });
}

LogCapture::~LogCapture() {
  std::fflush(stderr);
  // Standard error back: the pipe's last write end closes and the reader ends.
  ::dup2(saved_, STDERR_FILENO);
  // The reader takes what is left in the pipe before it sees the end, so its descriptors are
  // closed only after the join.
  reader_.join();
  ::close(readEnd_);
  ::close(saved_);
}

void LogCapture::read() {
  char buf[4096];
  while (true) {
    const ssize_t n = ::read(readEnd_, buf, sizeof buf);
    if (n <= 0) break;
    // Echoing happens before the lock is taken, so a slow terminal does not hold up lines().
    if (echo_) {
      ssize_t off = 0;
      while (off < n) {
        const ssize_t w = ::write(saved_, buf + off, static_cast<std::size_t>(n - off));
        if (w <= 0) break;
        off += w;
      }
    }
    std::lock_guard lock(mu_);
    // A read may end in mid-line: "ab\ncd" stores "ab" and keeps "cd" in partial_ until its
    // newline comes.
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        partial_.push_back(buf[i]);
        continue;
      }
      if (lines_.size() < kMaxLines) lines_.push_back(std::move(partial_));
      partial_.clear();
    }
  }
}

void LogCapture::say(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t off = 0;
  while (off < text.size()) {
    const ssize_t w = ::write(saved_, text.data() + off, text.size() - off);
    if (w <= 0) break;
    off += static_cast<std::size_t>(w);
  }
}

std::vector<std::string> LogCapture::lines() {
  std::fflush(stderr);
  std::lock_guard lock(mu_);
  return lines_;
}

// Opening at the end makes tellg the current size. If the file is not there yet, from_ stays 0 and
// all of it counts later.
LogTail::LogTail(std::string path) : path_(std::move(path)) {
  std::ifstream f(path_, std::ios::binary | std::ios::ate);
  if (f) from_ = static_cast<long long>(f.tellg());
}

std::vector<std::string> LogTail::lines() const {
  std::vector<std::string> out;
  std::ifstream f(path_, std::ios::binary);
  if (!f) return out;
  f.seekg(from_);
  // A last line still without its newline is returned as well.
  for (std::string line; std::getline(f, line);) out.push_back(line);
  return out;
}

}  // namespace zv::bots
