#include "server/sqlite/pool.h"

namespace zv::server::sqlite {

Pool::Pool(std::filesystem::path file, OpenOptions options)
    : file_(std::move(file)), options_(options) {}

Pool::~Pool() = default;

Pool::Lease::~Lease() {
  if (db_) pool_.giveBack(std::move(db_));
}

Pool::Lease Pool::lease() {
  {
    std::lock_guard lock(mu_);
    if (!idle_.empty()) {
      auto db = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(db));
    }
  }
  return Lease(*this, std::make_unique<Db>(file_, options_));
}

void Pool::giveBack(std::unique_ptr<Db> db) {
  std::lock_guard lock(mu_);
  idle_.push_back(std::move(db));
}

}  // namespace zv::server::sqlite
