#include "server/sqlite/db.h"

#include <stdexcept>

namespace zv::server::sqlite {

void execute(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string why = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    throw std::runtime_error("sqlite: " + why);
  }
}

Db::Db(const std::filesystem::path& file, OpenOptions options) {
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (options.create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open database " + file.string() + ": " + why);
  }
  sqlite3_busy_timeout(db_, options.busyTimeoutMs);
  exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Db::~Db() {
  for (auto& [sql, st] : cache_) sqlite3_finalize(st);
  sqlite3_close(db_);
}

void Db::exec(const char* sql) {
  execute(db_, sql);
}

sqlite3_stmt* Db::prepare(const char* sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
  cache_.emplace(sql, st);
  return st;
}

Stmt::Stmt(Db& db, const char* sql) : db_(db.raw()), st_(db.prepare(sql)), owned_(false) {}

Stmt::Stmt(sqlite3* db, const char* sql) : db_(db), st_(nullptr), owned_(true) {
  if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
}

Stmt::~Stmt() {
  if (owned_) {
    sqlite3_finalize(st_);
    return;
  }
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
}

Stmt& Stmt::bind(int i, std::string_view v) {
  if (sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    throw std::runtime_error(std::string("sqlite bind: ") + sqlite3_errmsg(db_));
  return *this;
}

Stmt& Stmt::bind(int i, std::int64_t v) {
  if (sqlite3_bind_int64(st_, i, v) != SQLITE_OK)
    throw std::runtime_error(std::string("sqlite bind: ") + sqlite3_errmsg(db_));
  return *this;
}

bool Stmt::step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(db_));
}

void Stmt::run() {
  while (step()) {
  }
}

int Stmt::tryRun() {
  int rc = sqlite3_step(st_);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Stmt::text(int col) {
  auto p = sqlite3_column_text(st_, col);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
           : std::string();
}

std::int64_t Stmt::integer(int col) {
  return sqlite3_column_int64(st_, col);
}

bool Stmt::isNull(int col) {
  return sqlite3_column_type(st_, col) == SQLITE_NULL;
}

Transaction::Transaction(sqlite3* db, const char* begin) : db_(db) {
  execute(db_, begin);
}

Transaction::~Transaction() {
  if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  execute(db_, "COMMIT");
  done_ = true;
}

}  // namespace zv::server::sqlite
