#pragma once
// The SQL seam (server/sql/connection.h) on an SQLite file: a Db with its
// cached statements. Write and migration transactions are BEGIN IMMEDIATE
// (one writer at a time, waiting on the busy timeout), a snapshot is a
// deferred BEGIN; the schema's version is PRAGMA user_version.
#include <filesystem>
#include <memory>

#include "server/sql/connection.h"
#include "server/sqlite/db.h"

namespace zv::server::sqlite {

class Connection final : public sql::Connection {
 public:
  Connection(const std::filesystem::path& file, OpenOptions options) : db_(file, options) {}

  sql::Dialect dialect() const override { return sql::Dialect::Sqlite; }
  void exec(const char* sql) override;
  std::unique_ptr<sql::Cursor> prepare(const char* sql) override;
  void begin(sql::Begin how) override;
  void commit() override;
  void rollback() noexcept override;
  bool usable() const override { return true; }
  bool hasTable(std::string_view table) override;
  bool hasColumn(std::string_view table, std::string_view column) override;
  std::int64_t schemaVersion() override;
  void setSchemaVersion(std::int64_t version) override;
  std::vector<std::string> integrityCheck() override;

  Db& db() { return db_; }

 private:
  Db db_;
};

}  // namespace zv::server::sqlite
