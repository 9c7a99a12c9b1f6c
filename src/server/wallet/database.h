#pragma once
// The database of the account store and the wallet, wherever it lives: a
// connection to the SQLite file or the PostgreSQL server a Location names.
#include <memory>

#include "server/sql/connection.h"
#include "server/sql/location.h"
#include "server/sql/pool.h"
#include "server/sqlite/db.h"

namespace zv::server::wallet {

// A new connection; fileOptions say how an SQLite file opens.
std::unique_ptr<sql::Connection> connect(const sql::Location& where,
                                         sqlite::OpenOptions fileOptions);

// What a pool calls for each new connection.
sql::Pool::Connect connector(sql::Location where, sqlite::OpenOptions fileOptions);

}  // namespace zv::server::wallet
