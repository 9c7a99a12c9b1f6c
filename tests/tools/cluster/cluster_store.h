#pragma once
// The store every node of a test cluster shares, as a parameter of the
// fixture: one SQLite data folder (the wallet's node leases let several
// processes share it), or a schema of its own on the test program's
// PostgreSQL server (pg_server.h; that kind only where PostgreSQL is
// installed). The tests run the same SQL on both.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/postgres/pg_server.h"

namespace zv::test::cluster {

class ClusterStore {
 public:
  virtual ~ClusterStore() = default;
  // The flags that name the store, for a node and for `zenvora-server admin`.
  virtual std::vector<std::string> flags() const = 0;
  // One integer from the store, read on a connection of its own (-1 on failure).
  virtual std::int64_t queryInt(const std::string& sql) const = 0;
};

// One data folder under the test's own temporary folder.
class SqliteFolder final : public ClusterStore {
 public:
  explicit SqliteFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
  }
  std::vector<std::string> flags() const override { return {"--data", folder_.string()}; }
  std::int64_t queryInt(const std::string& sql) const override {
    sqlite3* db = nullptr;
    std::int64_t v = -1;
    const auto file = folder_ / "zenvora-server.db";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
  }

 private:
  std::filesystem::path folder_;
};

// A schema of the program's PostgreSQL server; the data folder keeps the
// room files.
class PostgresSchema final : public ClusterStore {
 public:
  PostgresSchema(std::string uri, std::filesystem::path folder)
      : uri_(std::move(uri)), folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
  }
  std::vector<std::string> flags() const override {
    return {"--data", folder_.string(), "--store", uri_};
  }
  std::int64_t queryInt(const std::string& sql) const override {
    std::int64_t v = -1;
    PGconn* c = PQconnectdb(uri_.c_str());
    if (PQstatus(c) == CONNECTION_OK) {
      PGresult* r = PQexec(c, sql.c_str());
      if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQnfields(r) >= 1)
        v = PQgetisnull(r, 0, 0) ? 0 : std::stoll(PQgetvalue(r, 0, 0));
      PQclear(r);
    }
    PQfinish(c);
    return v;
  }

 private:
  std::string uri_;
  std::filesystem::path folder_;
};

// A kind of store: its name (the test's parameter) and how one is made in a
// test's folder.
struct StoreKind {
  std::string name;
  std::function<std::unique_ptr<ClusterStore>(const std::filesystem::path&)> make;
};

inline void PrintTo(const StoreKind& kind, std::ostream* os) {
  *os << kind.name;
}

inline StoreKind sqliteStore() {
  return {"sqlite", [](const std::filesystem::path& dir) -> std::unique_ptr<ClusterStore> {
            return std::make_unique<SqliteFolder>(dir / "data");
          }};
}

// Every store the machine has: SQLite, and PostgreSQL when installed (its
// server starts on the first test that takes it, once for the program).
inline std::vector<StoreKind> storesUnderTest() {
  namespace pg = zv::server::postgres::testing;
  std::vector<StoreKind> kinds{sqliteStore()};
  if (!pg::PgServer::binFolder().empty())
    kinds.push_back({"postgres", [](const std::filesystem::path& dir) {
                       pg::PgServer* server = pg::PgServer::get();
                       if (!server) throw std::runtime_error(pg::PgServer::why());
                       return std::make_unique<PostgresSchema>(server->freshSchemaUri(),
                                                               dir / "data");
                     }});
  return kinds;
}

}  // namespace zv::test::cluster
