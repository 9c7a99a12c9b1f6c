#pragma once
// Preferences store: string and 32-bit integer values by key, kept in SQLite in
// the data folder. Every write reaches the database (a committed transaction)
// before the call returns, so a process killed at any moment keeps every write
// that had returned; reads come from an in-memory mirror.
//
// Types: each key holds one string or one integer. A read of the other type
// yields the empty value ("" or 0): an integer read of a key that holds text is
// 0 even when the text looks like a number, because no screen relies on the
// store converting between the two. A write replaces the value and its type.
//
// A store file that cannot be opened or read is moved aside (never deleted) as
// "prefs.db.unreadable-N" and a fresh store starts; the reason goes to the log.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zv {

class Log;

class Preferences {
 public:
  // Opens (or creates) dir/prefs.db. An empty dir keeps values in memory only.
  Preferences(const std::filesystem::path& dir, Log& log);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  std::string getString(const std::string& key) const;  // "" when empty
  std::int32_t getInt(const std::string& key) const;    // 0 when empty
  void setString(const std::string& key, const std::string& value);
  void setInt(const std::string& key, std::int32_t value);
  void clear();  // removes every key in one transaction

  using Value = std::variant<std::string, std::int32_t>;
  // Every key with its value, sorted by key.
  std::vector<std::pair<std::string, Value>> dump() const;
  bool persistent() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

 private:
  bool open();
  void moveAside(const std::string& reason);
  void write(const std::string& key, const Value& v);

  Log& log_;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::unordered_map<std::string, Value> mirror_;
};

}  // namespace zv
