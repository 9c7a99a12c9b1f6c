/*
 * Writes each diagnostic line to the newest installed log file, or to standard error when none is
 * installed. serverLog() holds the list's mutex through the whole write, and
 * ServerLogFile::write() then takes the file's own mutex, so the order is list first, file second.
 * A ScopedServerLogFile adds and removes its file under the list's mutex. The format is read anew
 * for each line, so a change takes effect without reopening anything.
 */
#include "server/server_log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

namespace zv::server {

namespace {

// The installed files, newest last; writes happen under the lock, so a file
// being removed is never written to.
std::mutex& sinksMutex() {
  // Built on first use, so logging during static initialization finds it ready.
  static std::mutex m;
  return m;
}
std::vector<ServerLogFile*>& sinks() {
  static std::vector<ServerLogFile*> s;
  return s;
}

std::atomic<ServerLogFormat> gFormat{ServerLogFormat::Text};

std::string utcNow(bool millis = false) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out = buf;
  // The remainder by 1000 is the part within the second: 1234007 ms gives 7, padded to ".007".
  if (millis) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::snprintf(buf, sizeof buf, ".%03d", static_cast<int>(ms));
    out += buf;
  }
  return out + "Z";
}

// One line of the JSON format, its newline included. Bytes that are not
// UTF-8 become U+FFFD rather than losing the line.
std::string jsonLine(ServerLogLevel level, std::string_view line) {
  // The ordered type keeps the keys as inserted: time, level, message.
  nlohmann::ordered_json j;
  j["time"] = utcNow(true);
  j["level"] = serverLogLevelName(level);
  j["message"] = std::string(line);
  // An indent of -1 keeps the object on one line, and newlines inside the message are escaped.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void toStandardError(ServerLogLevel level, std::string_view line) {
  std::string text;
  if (gFormat.load() == ServerLogFormat::Json) {
    text = jsonLine(level, line);
  } else {
    text = "zenvora-server: ";
    text.append(line);
    text += '\n';
  }
  std::cerr << text << std::flush;
}

}  // namespace

const char* serverLogLevelName(ServerLogLevel level) {
  switch (level) {
    case ServerLogLevel::Debug:
      return "debug";
    case ServerLogLevel::Info:
      return "info";
    case ServerLogLevel::Warn:
      return "warn";
    case ServerLogLevel::Error:
      return "error";
  }
  return "info";
}

void setServerLogFormat(ServerLogFormat format) {
  gFormat = format;
}

// out is left untouched when the name is unknown.
bool parseServerLogFormat(std::string_view name, ServerLogFormat& out) {
  if (name == "text")
    out = ServerLogFormat::Text;
  else if (name == "json")
    out = ServerLogFormat::Json;
  else
    return false;
  return true;
}

void serverLog(ServerLogLevel level, std::string_view line) {
  std::lock_guard lock(sinksMutex());
  if (sinks().empty()) return toStandardError(level, line);
  sinks().back()->write(level, line);
}

// A cap under 1024 bytes is raised to 1024.
ServerLogFile::ServerLogFile(std::filesystem::path file, std::uintmax_t capBytes)
    : file_(std::move(file)), cap_(std::max<std::uintmax_t>(capBytes, 1024)) {
  std::error_code ec;
  // An error here is not checked: if the folder is missing, the open below fails and throws.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  out_.open(file_, std::ios::binary | std::ios::app);
  if (!out_) throw std::runtime_error("cannot write the server log " + file_.string());
  std::filesystem::permissions(
      file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  // The file is appended to, so what it already holds counts towards the cap.
  const auto size = std::filesystem::file_size(file_, ec);
  size_ = ec ? 0 : size;
}

std::filesystem::path ServerLogFile::previousPath() const {
  std::filesystem::path p = file_;
  p += ".1";
  return p;
}

void ServerLogFile::rotate() {
  out_.close();
  std::error_code ec;
  std::filesystem::rename(file_, previousPath(), ec);
  // If the rename failed, the old lines are still in this file: it is reopened for appending, and
  // its size is read back, so the next line over the cap tries to rotate again.
  out_.open(file_, std::ios::binary | (ec ? std::ios::app : std::ios::trunc));
  const auto size = std::filesystem::file_size(file_, ec);
  size_ = ec ? 0 : size;
}

void ServerLogFile::write(ServerLogLevel level, std::string_view line) {
  std::string text;
  if (gFormat.load() == ServerLogFormat::Json) {
    text = jsonLine(level, line);
  } else {
    text = utcNow() + " " + serverLogLevelName(level) + " ";
    text.append(line);
    text += '\n';
  }
  {
    std::lock_guard lock(mu_);
    // With a cap of 1024 and 1000 bytes in the file, a 30-byte line rotates first. An empty file
    // is not rotated, as that would only replace the previous one with nothing.
    if (size_ > 0 && size_ + text.size() > cap_) rotate();
    // A line longer than the cap alone is cut to it.
    if (text.size() > cap_) {
      // One byte is left for the newline, so the cut line is exactly the cap.
      text.resize(static_cast<std::size_t>(cap_) - 1);
      text += '\n';
    }
    out_ << text << std::flush;
    size_ += text.size();
  }
  // Relies on the levels being declared in rising order; the file's mutex is already released.
  if (level >= ServerLogLevel::Warn) toStandardError(level, line);
}

ScopedServerLogFile::ScopedServerLogFile(std::filesystem::path file, std::uintmax_t capBytes)
    : file_(std::move(file), capBytes) {
  std::lock_guard lock(sinksMutex());
  sinks().push_back(&file_);
}

ScopedServerLogFile::~ScopedServerLogFile() {
  std::lock_guard lock(sinksMutex());
  auto& s = sinks();
  // Removed by address, not from the end, so scopes may end in any order.
  s.erase(std::remove(s.begin(), s.end(), &file_), s.end());
}

}  // namespace zv::server
