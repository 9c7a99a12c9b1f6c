#include "server/sqlite/connection.h"

namespace zv::server::sqlite {

namespace {

using Kind = sql::Error::Kind;

class Cursor final : public sql::Cursor {
 public:
  Cursor(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
  ~Cursor() override {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  void bind(int i, std::string_view v) override {
    check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT),
          "bind");
  }
  void bind(int i, std::int64_t v) override { check(sqlite3_bind_int64(st_, i, v), "bind"); }
  bool step() override {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
      changes_ = sqlite3_changes64(db_);
      return false;
    }
    check(rc, "step");
    return false;
  }
  std::string text(int col) override {
    auto p = sqlite3_column_text(st_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
             : std::string();
  }
  std::int64_t integer(int col) override { return sqlite3_column_int64(st_, col); }
  bool isNull(int col) override { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
  std::int64_t changes() override { return changes_; }

 private:
  void check(int rc, const char* what) {
    if (rc == SQLITE_OK) return;
    const Kind kind = (rc & 0xff) == SQLITE_CONSTRAINT ? Kind::Constraint : Kind::Other;
    throw sql::Error(kind, std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  sqlite3_stmt* st_;
  std::int64_t changes_ = 0;
};

}  // namespace

void Connection::exec(const char* sql) {
  db_.exec(sql);
}

std::unique_ptr<sql::Cursor> Connection::prepare(const char* sql) {
  return std::make_unique<Cursor>(db_.raw(), db_.prepare(sql));
}

void Connection::begin(sql::Begin how) {
  db_.exec(how == sql::Begin::Snapshot ? "BEGIN" : "BEGIN IMMEDIATE");
}

void Connection::commit() {
  db_.exec("COMMIT");
}

void Connection::rollback() noexcept {
  sqlite3_exec(db_.raw(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Connection::hasTable(std::string_view table) {
  Stmt s(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  s.bind(1, table);
  return s.step();
}

bool Connection::hasColumn(std::string_view table, std::string_view column) {
  Stmt s(db_, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
  s.bind(1, table).bind(2, column);
  return s.step();
}

std::int64_t Connection::schemaVersion() {
  Stmt s(db_, "PRAGMA user_version");
  return s.step() ? s.integer(0) : 0;
}

void Connection::setSchemaVersion(std::int64_t version) {
  // A pragma takes no parameter; the number is ours, not outside input.
  db_.exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

std::vector<std::string> Connection::integrityCheck() {
  std::vector<std::string> out;
  Stmt s(db_, "PRAGMA integrity_check");
  while (s.step()) out.push_back(s.text(0));
  return out;
}

}  // namespace zv::server::sqlite
