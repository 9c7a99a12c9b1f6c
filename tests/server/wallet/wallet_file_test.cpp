// The SQLite file: stores opened at once on a fresh folder, and a data
// folder from before the wallet.
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "server/wallet/wallet_service.h"
#include "wallet_fixture.h"

namespace zv::server::wallet::testing {
namespace {

// Two processes started at the same instant on a fresh folder both come up:
// the store's migration lock and busy timeout make the second wait.
TEST(WalletStart, TwoStoresOpenedAtOnceOnAFreshFolderBothComeUp) {
  for (int round = 0; round < 5; ++round) {
    zv::test::TempDir dir;
    const auto file = Store::fileIn(dir.path() / "data");
    std::atomic<int> up{0};
    std::vector<std::string> errors(4);
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
      ts.emplace_back([&, i] {
        try {
          Store s(file);
          WalletService w(file, {});
          ++up;
        } catch (const std::exception& e) {
          errors[i] = e.what();
        }
      });
    for (auto& t : ts) t.join();
    EXPECT_EQ(up, 4) << errors[0] << errors[1] << errors[2] << errors[3];
    EXPECT_TRUE(audit(file).ok());
  }
}

// A data folder written by the store before the wallet (fixtures/
// make_legacy_data.cpp wrote it, then sqlite3 .dump): three players, a
// match finished with a commission of 20 and one open with fees of 40 from
// each. It opens and migrates; the audit and the integrity check pass; the
// open match is a hold of an expired node, released at the first start, once.
TEST(WalletUpgrade, ADataFolderFromBeforeTheWalletMigratesAndItsOpenMatchGoesBackOnce) {
  zv::test::TempDir dir;
  const auto file = Store::fileIn(dir.path() / "data");
  {
    std::ifstream in(std::string(ZENVORA_WALLET_FIXTURES) + "/legacy_data.sql");
    ASSERT_TRUE(in) << "fixture missing";
    std::stringstream sql;
    sql << in.rdbuf();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  {
    Store store(file);
    auto r = audit(file);
    EXPECT_TRUE(r.ok()) << (r.problems.empty() ? r.integrity : r.problems[0]);
    EXPECT_EQ(r.integrity, "ok");
    EXPECT_EQ(r.players, 1040 + 860 + 1210);
    EXPECT_EQ(r.held, 120);
    EXPECT_EQ(r.house, 20);
    EXPECT_EQ(r.issued, 3250);
    EXPECT_EQ(r.openHolds, 1);
  }
  for (int start = 0; start < 2; ++start) {
    Store store(file);
    WalletService service(file, {});
    EXPECT_EQ(store.accountById(1)->balance, 1080) << "start " << start;
    EXPECT_EQ(store.accountById(2)->balance, 900);
    EXPECT_EQ(store.accountById(3)->balance, 1250);
    Account a;
    EXPECT_EQ(store.createAccount({"New", "555000" + std::to_string(start + 7), "x", "", ""}, a),
              Store::CreateResult::Created)
        << "the upgraded store takes new accounts";
  }
  auto r = audit(file);
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? r.integrity : r.problems[0]);
  EXPECT_EQ(r.held, 0);
  EXPECT_EQ(r.issued, 3250 + 2 * 5000) << "two new accounts at the starting balance";
}

}  // namespace
}  // namespace zv::server::wallet::testing
