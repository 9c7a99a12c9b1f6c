#pragma once
// The reference servers' diagnostic log: one line for each event, with a
// level.
//
// By default every line goes to standard error as "zenvora-server: LINE",
// whatever its level: that is the log of `zenvora-server`, which operators
// and the bots' log scan read. The servers a client starts inside itself
// install a ServerLogFile instead (with a ScopedServerLogFile), so a
// person's terminal shows their warnings and errors only, and the rest goes
// to a file of capped size in the data folder.
//
// Levels: debug for what a client is expected to cause (a refused join when
// no table matches), info for the servers' ordinary life (sessions, rooms,
// matches), warn for what an operator should look at, error for a failure.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace zv::server {

enum class ServerLogLevel { Debug, Info, Warn, Error };
const char* serverLogLevelName(ServerLogLevel level);

// How every line is written, process-wide: Text as above, or Json for log
// collectors: one object a line, {"time":"2027-01-02T23:40:01.123Z",
// "level":"info","message":"..."}, on standard error and in the file alike.
enum class ServerLogFormat { Text, Json };
void setServerLogFormat(ServerLogFormat format);
// "text" or "json"; false for anything else.
bool parseServerLogFormat(std::string_view name, ServerLogFormat& out);

// Writes a line to the installed log file, else to standard error. Thread-safe.
void serverLog(ServerLogLevel level, std::string_view line);

// A log file that never grows past about twice its cap: when a line would
// take it over the cap, the file moves to NAME.1 (replacing the one before)
// and a new file starts. Lines carry the UTC time and the level. Lines of
// warn and above are echoed to standard error too.
class ServerLogFile {
 public:
  static constexpr std::uintmax_t kDefaultCapBytes = 2 * 1024 * 1024;

  // Opens (appends to) the file, creating its folder; throws
  // std::runtime_error when it cannot be written.
  explicit ServerLogFile(std::filesystem::path file, std::uintmax_t capBytes = kDefaultCapBytes);
  ServerLogFile(const ServerLogFile&) = delete;
  ServerLogFile& operator=(const ServerLogFile&) = delete;

  void write(ServerLogLevel level, std::string_view line);
  const std::filesystem::path& path() const { return file_; }
  // The rotated file: path() with ".1" added.
  std::filesystem::path previousPath() const;

 private:
  void rotate();

  std::filesystem::path file_;
  std::uintmax_t cap_;
  std::mutex mu_;
  std::ofstream out_;
  std::uintmax_t size_ = 0;
};

// Sends serverLog() to a file while it lives. Installs nest: the newest
// one alive receives the lines; when none is, standard error does again.
class ScopedServerLogFile {
 public:
  explicit ScopedServerLogFile(std::filesystem::path file,
                               std::uintmax_t capBytes = ServerLogFile::kDefaultCapBytes);
  ~ScopedServerLogFile();
  ScopedServerLogFile(const ScopedServerLogFile&) = delete;
  ScopedServerLogFile& operator=(const ScopedServerLogFile&) = delete;

  const std::filesystem::path& path() const { return file_.path(); }

 private:
  ServerLogFile file_;
};

}  // namespace zv::server
