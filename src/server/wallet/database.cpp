/*
 * Picks the database driver from the Location: PostgreSQL connects by URI, anything else opens as
 * an SQLite file with fileOptions, which the PostgreSQL branch ignores.
 */
#include "server/wallet/database.h"

#include "server/postgres/connection.h"
#include "server/sqlite/connection.h"

namespace zv::server::wallet {

std::unique_ptr<sql::Connection> connect(const sql::Location& where,
                                         sqlite::OpenOptions fileOptions) {
  if (where.isPostgres()) return std::make_unique<postgres::Connection>(where.uri);
  return std::make_unique<sqlite::Connection>(where.file, fileOptions);
}

sql::Pool::Connect connector(sql::Location where, sqlite::OpenOptions fileOptions) {
  // The lambda owns its copy of the location because it outlives this call.
  return [where = std::move(where), fileOptions] { return connect(where, fileOptions); };
}

}  // namespace zv::server::wallet
