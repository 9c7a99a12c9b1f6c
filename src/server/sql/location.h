#pragma once
// Where the account store and the wallet keep their data: an SQLite file (the
// embedded default, in the data folder) or a PostgreSQL server named by a
// connection URI (postgres://user:password@host:port/db?...).
#include <filesystem>
#include <string>
#include <string_view>

namespace zv::server::sql {

struct Location {
  Location(std::filesystem::path file) : file(std::move(file)) {}  // NOLINT: a file is a place
  static Location postgres(std::string uri);
  // Whether text is a PostgreSQL URI (postgres:// or postgresql://).
  static bool isPostgresUri(std::string_view text);

  bool isPostgres() const { return !uri.empty(); }
  // For logs: the file, or "postgresql host:port/db" without user, password
  // or parameters (a URI may carry a password).
  std::string describe() const;

  std::filesystem::path file;  // SQLite; empty for PostgreSQL
  std::string uri;             // PostgreSQL; empty for SQLite
};

}  // namespace zv::server::sql
