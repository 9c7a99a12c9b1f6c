#pragma once
// The servers' small SQLite layer: one connection with its prepared
// statements, a bound statement, and a BEGIN IMMEDIATE transaction. Every
// statement is prepared and bound, never assembled from caller text.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zv::server::sqlite {

// How a connection opens its file: whether a missing one is created, and
// how long a statement waits on another connection's lock.
struct OpenOptions {
  bool create = false;
  int busyTimeoutMs = 0;
};

// One connection, used by one thread at a time. WAL, synchronous=NORMAL, a
// busy timeout, and foreign keys on.
class Db {
 public:
  Db(const std::filesystem::path& file, OpenOptions options);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void exec(const char* sql);
  // The statement of a literal, prepared once per connection.
  sqlite3_stmt* prepare(const char* sql);
  sqlite3* raw() { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;  // keyed by the literal's address
};

// A statement bound for one use; reset when it goes out of scope. Works on
// a Db's cached statements or, with a raw connection, on a fresh one.
class Stmt {
 public:
  Stmt(Db& db, const char* sql);
  Stmt(sqlite3* db, const char* sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& bind(int i, std::string_view v);
  Stmt& bind(int i, std::int64_t v);
  bool step();  // true while a row is available; throws on an error
  void run();   // a statement without rows; throws on an error
  // One step of a statement without rows: SQLITE_OK when done, otherwise
  // SQLite's result code (e.g. SQLITE_CONSTRAINT) for the caller to judge.
  int tryRun();
  std::string text(int col);
  std::int64_t integer(int col);
  bool isNull(int col);

 private:
  sqlite3* db_;
  sqlite3_stmt* st_;
  bool owned_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class Transaction {
 public:
  explicit Transaction(sqlite3* db, const char* begin = "BEGIN IMMEDIATE");
  explicit Transaction(Db& db, const char* begin = "BEGIN IMMEDIATE")
      : Transaction(db.raw(), begin) {}
  ~Transaction();
  void commit();

 private:
  sqlite3* db_;
  bool done_ = false;
};

// Runs SQL without rows; throws with SQLite's message on an error.
void execute(sqlite3* db, const char* sql);

}  // namespace zv::server::sqlite
