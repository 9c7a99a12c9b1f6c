#pragma once
// Wallet tests: a store (its accounts and the wallet's tables) in a
// temporary folder or in a fresh schema of a PostgreSQL server, a wallet
// over the same database with a clock the test moves, and players with a
// chosen balance. WalletTest runs on each backend a program instantiates
// it with; WalletFileTest on the SQLite file only.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>

#include "server/accounts/store.h"
#include "server/sql/location.h"
#include "server/wallet/audit.h"
#include "server/wallet/database.h"
#include "server/wallet/ledger.h"
#include "server/wallet/wallet.h"
#include "support/temp_dir.h"

namespace zv::server::wallet::testing {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A URI of a fresh PostgreSQL schema, set by the program that runs the
// tests on PostgreSQL; nullopt (or unset) when it has no server.
inline std::function<std::optional<std::string>()>& postgresSchemas() {
  static std::function<std::optional<std::string>()> f;
  return f;
}
// Why postgresSchemas() has no server.
inline std::string& postgresMissing() {
  static std::string why = "this program runs no PostgreSQL server";
  return why;
}

class WalletFileTest : public ::testing::Test {
 protected:
  virtual Backend backend() const { return Backend::Sqlite; }

  void SetUp() override {
    if (backend() == Backend::Postgres) {
      auto uri = postgresSchemas() ? postgresSchemas()() : std::nullopt;
      if (!uri) GTEST_SKIP() << postgresMissing();
      where_ = sql::Location::postgres(*uri);
    }
    store_ = std::make_unique<Store>(where_);
    WalletOptions o;
    o.now = [this] { return clock_.load(); };
    wallet_ = std::make_unique<Wallet>(where_, o);
    wallet_->registerNode("n1", 10000);
  }

  std::filesystem::path file() const { return Store::fileIn(dir_.path() / "data"); }
  const sql::Location& where() const { return where_; }
  // A connection of the test's own, beside the store and the wallet.
  std::unique_ptr<sql::Connection> connection() const { return connect(where_, kOpenOptions); }

  std::int64_t player(std::int64_t coins) {
    Account a;
    NewAccount in{"P", "93000" + std::to_string(10000 + players_++), "x", "", ""};
    EXPECT_EQ(store_->createAccount(in, a), Store::CreateResult::Created);
    std::int32_t now = 0;
    EXPECT_TRUE(store_->addCoins(a.id, coins - a.balance, now));
    return a.id;
  }
  std::int64_t balance(std::int64_t id) { return store_->accountById(id)->balance; }
  AuditReport audited() { return audit(where_); }

  zv::test::TempDir dir_;
  sql::Location where_{file()};
  std::unique_ptr<Store> store_;
  std::unique_ptr<Wallet> wallet_;
  std::atomic<std::int64_t> clock_{1'000'000};
  int players_ = 0;
};

class WalletTest : public WalletFileTest, public ::testing::WithParamInterface<Backend> {
 protected:
  Backend backend() const override { return GetParam(); }
};

}  // namespace zv::server::wallet::testing
