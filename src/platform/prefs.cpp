/*
 * Keeps a SQLite table and an in-memory map of the same values in step. The constructor loads the
 * table into the map; if that fails it moves the file aside, tries once more with a fresh one, and
 * finally falls back to the map alone with db_ null. Getters read just the map, while write() goes
 * to the database first and then to the map. Once construction is over, a non-null db_ implies
 * that upsert_ is prepared, which write() relies on.
 */
#include "platform/prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "platform/log.h"

namespace zv {
namespace {
constexpr const char* kSource = "Preferences";
// These numbers are stored in the kind column, so changing them would misread existing stores.
constexpr int kText = 0;
constexpr int kInt = 1;
}  // namespace

Preferences::Preferences(const std::filesystem::path& dir, Log& log) : log_(log) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  file_ = dir / "prefs.db";
  if (!open()) {
    // The message is copied into a string before moveAside closes the connection that owns it.
    moveAside(db_ ? sqlite3_errmsg(db_) : "cannot open");
    if (!open()) {
      log_.error(kSource, "cannot create a fresh store at " + file_.string() +
                              "; values are kept in memory only");
      // SQLite can hand back a handle even when opening fails, and it still has to be closed. A
      // null db_ then marks the memory-only mode.
      if (db_) sqlite3_close(db_);
      db_ = nullptr;
    }
  }
}

Preferences::~Preferences() {
  // The statement goes first, because sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  if (upsert_) sqlite3_finalize(upsert_);
  if (db_) sqlite3_close(db_);
}

bool Preferences::open() {
  // Drops whatever an earlier attempt left, including a half-filled mirror, so the constructor can
  // call this twice.
  if (upsert_) sqlite3_finalize(upsert_);
  if (db_) sqlite3_close(db_);
  upsert_ = nullptr;
  db_ = nullptr;
  mirror_.clear();
  // Checked before SQLite creates the file, so that owner-only access is set on new stores and an
  // existing one keeps its mode.
  const bool existed = std::filesystem::exists(file_);
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    return false;
  if (!existed) ::chmod(file_.c_str(), 0600);
  sqlite3_busy_timeout(db_, 2000);
  // WAL with full sync: a returned write survives a killed process and a power cut.
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
      " value NOT NULL);";
  // Opening alone does not check the content, so a file that is not a database typically fails
  // here.
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &q, nullptr) != SQLITE_OK)
    return false;
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    if (sqlite3_column_int(q, 1) == kInt)
      mirror_[key] = std::int32_t(sqlite3_column_int(q, 2));
    else
      mirror_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_blob(q, 2)),
                                 size_t(sqlite3_column_bytes(q, 2)));
  }
  sqlite3_finalize(q);
  // The loop also ends on a read error, with only part of the rows loaded. Reporting failure makes
  // the constructor set the file aside instead of going on with a partial mirror.
  if (rc != SQLITE_DONE) return false;
  return sqlite3_prepare_v2(db_,
                            "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"
                            " ON CONFLICT(key) DO UPDATE SET kind = ?2, value = ?3",
                            -1, &upsert_, nullptr) == SQLITE_OK;
}

void Preferences::moveAside(const std::string& reason) {
  if (upsert_) sqlite3_finalize(upsert_);
  if (db_) sqlite3_close(db_);
  upsert_ = nullptr;
  db_ = nullptr;
  std::filesystem::path target;
  // Takes the first free number, so stores set aside earlier are not overwritten.
  for (int n = 1;; ++n) {
    target = file_;
    target += ".unreadable-" + std::to_string(n);
    if (!std::filesystem::exists(target)) break;
  }
  std::error_code ec;
  std::filesystem::rename(file_, target, ec);
  // The side files belong to the old database: they must not meet the fresh one, and under the new
  // name SQLite still finds them beside the moved file.
  for (const char* side : {"-wal", "-shm"}) {
    auto from = file_;
    from += side;
    auto to = target;
    to += side;
    if (std::filesystem::exists(from)) std::filesystem::rename(from, to, ec);
  }
  log_.error(kSource, "store " + file_.string() + " is unreadable (" + reason + "); moved to " +
                          target.string() + " and started a fresh store");
}

std::string Preferences::getString(const std::string& key) const {
  auto it = mirror_.find(key);
  if (it == mirror_.end()) return {};
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return {};
}

std::int32_t Preferences::getInt(const std::string& key) const {
  auto it = mirror_.find(key);
  if (it == mirror_.end()) return 0;
  if (auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
  return 0;
}

void Preferences::setString(const std::string& key, const std::string& value) {
  // Converting to Value selects the string alternative, from which write() derives the stored
  // kind.
  write(key, value);
}

void Preferences::setInt(const std::string& key, std::int32_t value) {
  write(key, value);
}

void Preferences::write(const std::string& key, const Value& v) {
  if (db_) {
    // SQLite rejects new bindings on a statement that has been stepped and not reset.
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (auto* s = std::get_if<std::string>(&v)) {
      sqlite3_bind_int(upsert_, 2, kText);
      // Bound with an explicit length, so text containing zero bytes survives the round trip.
      sqlite3_bind_blob(upsert_, 3, s->data(), int(s->size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_int(upsert_, 2, kInt);
      sqlite3_bind_int(upsert_, 3, std::get<std::int32_t>(v));
    }
    if (sqlite3_step(upsert_) != SQLITE_DONE)
      log_.error(kSource, "write of " + key + " failed: " + sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
  }
  // Runs after a failed write too: this process then reads the new value, while the file still
  // holds the previous one.
  mirror_[key] = v;
}

void Preferences::clear() {
  if (db_ && sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) {
    log_.error(kSource, std::string("clear failed: ") + sqlite3_errmsg(db_));
    // Leaves the mirror alone, so it still matches the rows that were not deleted.
    return;
  }
  mirror_.clear();
}

std::vector<std::pair<std::string, Preferences::Value>> Preferences::dump() const {
  std::vector<std::pair<std::string, Value>> out(mirror_.begin(), mirror_.end());
  // The map has no order of its own; its keys are unique, so comparing them alone gives a
  // repeatable result.
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return out;
}

}  // namespace zv
