#pragma once
// A pool of connections to one database file: a caller leases one for a
// call and the lease gives it back, so each thread works on its own
// connection with its own cached statements.
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "server/sqlite/db.h"

namespace zv::server::sqlite {

class Pool {
 public:
  Pool(std::filesystem::path file, OpenOptions options);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // A connection for one caller; back in the pool when the lease ends.
  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Db> db) : pool_(pool), db_(std::move(db)) {}
    ~Lease();
    Lease(Lease&& o) noexcept : pool_(o.pool_), db_(std::move(o.db_)) {}
    Lease& operator=(Lease&&) = delete;
    Db& operator*() { return *db_; }
    Db* operator->() { return db_.get(); }

   private:
    Pool& pool_;
    std::unique_ptr<Db> db_;
  };

  // An idle connection, or a new one when none is idle.
  Lease lease();

 private:
  void giveBack(std::unique_ptr<Db> db);

  std::filesystem::path file_;
  OpenOptions options_;
  std::mutex mu_;
  std::vector<std::unique_ptr<Db>> idle_;
};

}  // namespace zv::server::sqlite
