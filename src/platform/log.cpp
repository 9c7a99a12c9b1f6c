/*
 * Keeps diagnostic entries in memory until a caller takes them, and prints those at or above the
 * echo threshold to standard error as they arrive. One mutex covers both the entries and the echo
 * settings, so threads may write while another takes. Parsing compares text with the same
 * lower-case names that printing uses.
 */
#include "platform/log.h"

#include <cstdio>

namespace zv {

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warn:
      return "warn";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

bool parseLogLevel(std::string_view text, LogLevel& out) {
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error}) {
    if (text == logLevelName(l)) {
      out = l;
      return true;
    }
  }
  return false;
}

void Log::write(LogLevel level, std::string_view source, std::string_view message) {
  std::lock_guard lock(mu_);
  if (echo_ && level >= echoMin_)
    std::fprintf(stderr, "[%s] %.*s: %.*s\n", logLevelName(level), int(source.size()),
                 source.data(), int(message.size()), message.data());
  // At 10000 entries the oldest 5000 go in one erase, so later writes need not shift the vector
  // each time.
  if (entries_.size() >= kMaxKept)
    entries_.erase(entries_.begin(), entries_.begin() + kMaxKept / 2);
  entries_.push_back({level, std::string(source), std::string(message)});
}

std::vector<LogEntry> Log::take(LogLevel min) {
  std::lock_guard lock(mu_);
  std::vector<LogEntry> out;
  // Entries below min are not returned, but the clear() below discards them too.
  for (auto& e : entries_)
    if (e.level >= min) out.push_back(std::move(e));
  entries_.clear();
  return out;
}

void Log::setEcho(bool on, LogLevel min) {
  std::lock_guard lock(mu_);
  echo_ = on;
  echoMin_ = min;
}

}  // namespace zv
