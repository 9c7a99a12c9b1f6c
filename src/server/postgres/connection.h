#pragma once
// The SQL seam (server/sql/connection.h) on a PostgreSQL server, over libpq.
//
// Statements are prepared once per connection (?N rewritten to $N) and run
// with text parameters whose types the server infers. Write transactions
// are SERIALIZABLE: a serialization failure or deadlock is Error::Conflict,
// which the pool answers by running the transaction again. A migration takes
// an advisory lock, so that one process migrates at a time. A broken
// connection is Error::Lost and leaves the connection unusable.
//
// The schema's version lives in a one-row table, zenvora_schema.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/sql/connection.h"

struct pg_conn;

namespace zv::server::postgres {

class Connection final : public sql::Connection {
 public:
  // Connects to the URI (a libpq connection string); Error::Lost when the
  // server cannot be reached. The message names the host, never a password.
  explicit Connection(const std::string& uri);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sql::Dialect dialect() const override { return sql::Dialect::Postgres; }
  void exec(const char* sql) override;
  std::unique_ptr<sql::Cursor> prepare(const char* sql) override;
  void begin(sql::Begin how) override;
  void commit() override;
  void rollback() noexcept override;
  bool usable() const override;
  bool hasTable(std::string_view table) override;
  bool hasColumn(std::string_view table, std::string_view column) override;
  std::int64_t schemaVersion() override;
  void setSchemaVersion(std::int64_t version) override;
  std::vector<std::string> integrityCheck() override;

  pg_conn* raw() { return conn_; }
  // Throws the Error that a failed result (or no result) stands for.
  [[noreturn]] void fail(const void* result, const std::string& what);

 private:
  pg_conn* conn_ = nullptr;
  bool cut_ = false;                                       // by a test hook
  std::unordered_map<const char*, std::string> prepared_;  // literal -> statement name
};

// Rewrites ?N parameters to $N outside quoted text and identifiers.
std::string dollarParameters(const char* sql);

// Hooks for tests of conflicts and broken connections, process-wide; empty
// functions (the default) do nothing.
struct TestHooks {
  // After a write transaction's BEGIN, on its connection.
  std::function<void(sql::Connection&)> afterBegin;
  // After a COMMIT that the server confirmed: true cuts the connection
  // before the caller hears of it, as a network failure at that moment would.
  std::function<bool()> cutAfterCommit;
};
void setTestHooks(TestHooks hooks);

}  // namespace zv::server::postgres
