#include "server/server_log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace zv::server {

namespace {

// The installed files, newest last; writes happen under the lock, so a file
// being removed is never written to.
std::mutex& sinksMutex() {
  static std::mutex m;
  return m;
}
std::vector<ServerLogFile*>& sinks() {
  static std::vector<ServerLogFile*> s;
  return s;
}

void toStandardError(std::string_view line) {
  std::string text = "zenvora-server: ";
  text.append(line);
  text += '\n';
  std::cerr << text << std::flush;
}

std::string utcNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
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

void serverLog(ServerLogLevel level, std::string_view line) {
  std::lock_guard lock(sinksMutex());
  if (sinks().empty()) return toStandardError(line);
  sinks().back()->write(level, line);
}

ServerLogFile::ServerLogFile(std::filesystem::path file, std::uintmax_t capBytes)
    : file_(std::move(file)), cap_(std::max<std::uintmax_t>(capBytes, 1024)) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  out_.open(file_, std::ios::binary | std::ios::app);
  if (!out_) throw std::runtime_error("cannot write the server log " + file_.string());
  std::filesystem::permissions(
      file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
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
  out_.open(file_, std::ios::binary | (ec ? std::ios::app : std::ios::trunc));
  const auto size = std::filesystem::file_size(file_, ec);
  size_ = ec ? 0 : size;
}

void ServerLogFile::write(ServerLogLevel level, std::string_view line) {
  std::string text = utcNow() + " " + serverLogLevelName(level) + " ";
  text.append(line);
  text += '\n';
  {
    std::lock_guard lock(mu_);
    if (size_ > 0 && size_ + text.size() > cap_) rotate();
    // A line longer than the cap alone is cut to it.
    if (text.size() > cap_) {
      text.resize(static_cast<std::size_t>(cap_) - 1);
      text += '\n';
    }
    out_ << text << std::flush;
    size_ += text.size();
  }
  if (level >= ServerLogLevel::Warn) toStandardError(line);
}

ScopedServerLogFile::ScopedServerLogFile(std::filesystem::path file, std::uintmax_t capBytes)
    : file_(std::move(file), capBytes) {
  std::lock_guard lock(sinksMutex());
  sinks().push_back(&file_);
}

ScopedServerLogFile::~ScopedServerLogFile() {
  std::lock_guard lock(sinksMutex());
  auto& s = sinks();
  s.erase(std::remove(s.begin(), s.end(), &file_), s.end());
}

}  // namespace zv::server
