// The portable wallet tests on the SQLite file; the PostgreSQL program
// (tests/server/postgres/) runs them on its server.
#include "wallet_fixture.h"

namespace zv::server::wallet::testing {

INSTANTIATE_TEST_SUITE_P(Wallet, WalletTest, ::testing::Values(Backend::Sqlite), backendName);

}  // namespace zv::server::wallet::testing
