#pragma once
// Wallet tests: a store in a temporary folder (its accounts and the wallet's
// tables), a wallet over the same file with a clock the test moves, and
// players with a chosen balance.
#include <gtest/gtest.h>

#include <atomic>

#include "server/accounts/store.h"
#include "server/wallet/audit.h"
#include "server/wallet/ledger.h"
#include "server/wallet/wallet.h"
#include "support/temp_dir.h"

namespace zv::server::wallet::testing {

class WalletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<Store>(file());
    WalletOptions o;
    o.now = [this] { return clock_.load(); };
    wallet_ = std::make_unique<Wallet>(file(), o);
    wallet_->registerNode("n1", 10000);
  }

  std::filesystem::path file() const { return Store::fileIn(dir_.path() / "data"); }

  std::int64_t player(std::int64_t coins) {
    Account a;
    NewAccount in{"P", "93000" + std::to_string(10000 + players_++), "x", "", ""};
    EXPECT_EQ(store_->createAccount(in, a), Store::CreateResult::Created);
    std::int32_t now = 0;
    EXPECT_TRUE(store_->addCoins(a.id, coins - a.balance, now));
    return a.id;
  }
  std::int64_t balance(std::int64_t id) { return store_->accountById(id)->balance; }
  AuditReport audited() { return audit(file()); }

  zv::test::TempDir dir_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Wallet> wallet_;
  std::atomic<std::int64_t> clock_{1'000'000};
  int players_ = 0;
};

}  // namespace zv::server::wallet::testing
