#pragma once
// Diagnostic log: level, component name, message. Entries are kept in memory
// for the driver's `log` command and optionally echoed to standard error.
// The log never carries a password, a session token or a whole backend reply.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

const char* logLevelName(LogLevel level);
bool parseLogLevel(std::string_view text, LogLevel& out);

struct LogEntry {
  LogLevel level;
  std::string source;
  std::string message;
};

class Log {
 public:
  void write(LogLevel level, std::string_view source, std::string_view message);
  void debug(std::string_view source, std::string_view m) { write(LogLevel::Debug, source, m); }
  void info(std::string_view source, std::string_view m) { write(LogLevel::Info, source, m); }
  void warn(std::string_view source, std::string_view m) { write(LogLevel::Warn, source, m); }
  void error(std::string_view source, std::string_view m) { write(LogLevel::Error, source, m); }

  // Entries written since the last take() at or above min; clears what it returns.
  std::vector<LogEntry> take(LogLevel min = LogLevel::Debug);
  // Echo entries at or above this level to stderr (off by default).
  void setEcho(bool on, LogLevel min = LogLevel::Info);

 private:
  std::mutex mu_;  // network threads may log too
  std::vector<LogEntry> entries_;
  bool echo_ = false;
  LogLevel echoMin_ = LogLevel::Info;
  static constexpr std::size_t kMaxKept = 10000;
};

}  // namespace zv
