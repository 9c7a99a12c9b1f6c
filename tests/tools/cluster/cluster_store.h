#pragma once
// The store every node of a test cluster shares, as a parameter of the
// fixture: today one SQLite data folder (the wallet's node leases let several
// processes share it). A PostgreSQL store goes in storesUnderTest() beside
// it: its node flags are `--store postgres://...`, its admin flags the same,
// and queryInt runs the same SQL through libpq; the tests do not change.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

// A kind of store: its name (the test's parameter) and how one is made in a
// test's folder.
struct StoreKind {
  std::string name;
  std::function<std::unique_ptr<ClusterStore>(const std::filesystem::path&)> make;
};

inline void PrintTo(const StoreKind& kind, std::ostream* os) {
  *os << kind.name;
}

inline std::vector<StoreKind> storesUnderTest() {
  return {{"sqlite", [](const std::filesystem::path& dir) {
             return std::make_unique<SqliteFolder>(dir / "data");
           }}};
}

}  // namespace zv::test::cluster
