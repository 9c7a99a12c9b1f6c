#pragma once
// LogCapture: the lines this process writes to standard error while it
// runs, kept for reading back (the log of servers running in-process).
// Lines still reach the real standard error when echo is on.
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::bots {

class LogCapture {
 public:
  // Starts capturing; throws std::runtime_error when it cannot.
  explicit LogCapture(bool echo);
  ~LogCapture();  // restores standard error
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The complete lines captured so far (at most kMaxLines, the first ones).
  std::vector<std::string> lines();
  // Writes a line to the real standard error, past the capture.
  void say(const std::string& line);

  static constexpr std::size_t kMaxLines = 1000000;

 private:
  void read();
  int saved_ = -1;
  int readEnd_ = -1;
  bool echo_;
  std::thread reader_;
  std::mutex mu_;
  std::vector<std::string> lines_;
  std::string partial_;
};

// The lines appended to a file since it was opened, for a server's log
// written by another process.
class LogTail {
 public:
  explicit LogTail(std::string path);
  std::vector<std::string> lines() const;

 private:
  std::string path_;
  long long from_ = 0;
};

}  // namespace zv::bots
