// Connections lost during a match, and the server stopped during one: the
// match goes on or ends with a loss, and the coins stay whole.
#include <thread>

#include "ludo_fixture.h"
#include "server/accounts/credentials.h"
#include "server/wallet/audit.h"
#include "server/wallet/ledger.h"
#include "tools/local_servers.h"

namespace zv::server::ludo::testing {
namespace {

// What the table was told, without what only one player is told (its loss,
// the countdown brought up to date after a recovery).
std::vector<Json> gameFrom(const std::vector<Json>& seen) {
  std::vector<Json> out;
  bool dealt = false;
  for (const auto& m : seen) {
    dealt = dealt || m["TAG"] == "START_DEAL";
    if (dealt && m["TAG"] != "LOSS_GAME" && m["TAG"] != "TIMER") out.push_back(m);
  }
  return out;
}

class LudoRecoveryTest : public LudoServerTest {
 protected:
  void TearDown() override {
    server_.reset();
    wallet_->stop();  // a release of a match the stop cut short is done
    EXPECT_EQ(coins(), 1000 * store_->accountCount()) << "coins created or lost";
    LudoServerTest::TearDown();
  }
};

TEST_F(LudoRecoveryTest, APlayerBackWithinTheAllowanceFindsTheMatchWhereItWentOn) {
  // Threes open nothing: while a is away, each of its turns runs out.
  script(0, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
  auto a = client(5), b = client();
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  a->cut();
  ASSERT_TRUE(logged({"of " + a->id() + " paused"}));
  // b plays on; a's turns go by, played by the logic.
  b->autoplay = true;
  for (int turns = 0; turns < 4;) {
    auto m = b->next("TURN");
    ASSERT_TRUE(m) << dumpLog();
    turns += (*m)["PLAYER"] == a->id();
  }
  ASSERT_TRUE(a->recover());
  a->autoplay = true;
  auto bDone = std::async(std::launch::async, [&] { return b->result(); });
  auto aResult = a->result();
  auto bResult = bDone.get();
  ASSERT_TRUE(aResult && bResult) << dumpLog();
  EXPECT_EQ(b->count("REMOVE_PLAYER"), 0) << "turns played while away are no misses";
  EXPECT_GE(a->count("TURN", a->id()), 4);
  EXPECT_EQ(gameFrom(a->seen), gameFrom(b->seen)) << "a missed nothing";
  const std::string winner = (*aResult)["PLAYER_ID"];
  EXPECT_EQ(balance(winner == a->id() ? *a : *b), 1100);
  EXPECT_EQ(balance(winner == a->id() ? *b : *a), 900);
}

TEST_F(LudoRecoveryTest, APlayerWhoNeverComesBackLosesAndTheOtherWins) {
  script(0, {3, 3, 3, 3});
  auto a = client(1), b = client();
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  a->cut();
  b->autoplay = true;
  auto left = b->next("LEAVE_TABLE");
  ASSERT_TRUE(left) << dumpLog();
  EXPECT_EQ((*left)["PLAYER"], a->id());
  auto won = b->result();
  ASSERT_TRUE(won);
  EXPECT_EQ((*won)["PLAYER_ID"], b->id());
  EXPECT_EQ(balance(*a), 900);
  EXPECT_EQ(balance(*b), 1100);
  EXPECT_EQ(store_->ludoFeesHeld(), 0);
}

// The last players going at the same moment empty and close the room; the
// logic still hears every leave before the close, so the match is settled
// (the one who went second wins) instead of holding the pot until a restart.
TEST_F(LudoRecoveryTest, PlayersWhoAllGoAtOnceStillSettleTheMatch) {
  for (int round = 0; round < 5; ++round) {
    auto a = client(), b = client();
    ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
    a->cut();
    b->cut();
    ASSERT_TRUE(nothingHeld()) << "round " << round << "\n" << dumpLog();
    EXPECT_EQ(balance(*a) + balance(*b), 2000);
    EXPECT_NE(balance(*a), balance(*b));
  }
}

// A server paused past its lease: another node released its match's hold.
// Once it sees its lease taken it ends the match (its players leave the
// table; the release it asks for finds the fees given back already) and
// starts no other.
TEST_F(LudoRecoveryTest, AServerWhoseLeaseWasTakenOverEndsItsMatchAndStartsNoOther) {
  server_.reset();
  wallet_.reset();
  wallet::ServiceOptions w;
  w.lease = std::chrono::milliseconds(600);
  wallet_ = std::make_unique<wallet::WalletService>(Store::fileIn(dir_.path() / "db"), w);
  startLudo();
  auto a = client(), b = client();
  ASSERT_TRUE(startMatch({a.get(), b.get()}, tableProps(100, 2)));
  EXPECT_EQ(balance(*a), 900);
  // Another node an hour on: every lease of now has run out.
  wallet::WalletOptions later;
  later.now = [] { return wallet::unixMillis() + 3600 * 1000; };
  wallet::Wallet other(Store::fileIn(dir_.path() / "db"), later);
  EXPECT_EQ(other.releaseExpired().size(), 1u);
  EXPECT_EQ(balance(*a), 1000);
  EXPECT_EQ(balance(*b), 1000);
  a->autoplay = b->autoplay = true;
  ASSERT_TRUE(a->next("LEAVE_TABLE")) << dumpLog();
  ASSERT_TRUE(b->next("LEAVE_TABLE"));
  EXPECT_EQ(a->count("WINNER_PLAYER"), 0);
  for (auto* c : {a.get(), b.get()})
    c->say({{"TAG", "GAME_REQUEST"}, {"DISPLAY_NAME", "p"}, {"PIC", "1"}, {"PLAYER_ID", c->id()}});
  bool refused = false;
  for (int i = 0; i < 200 && !refused; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    refused = dumpLog().find("lost its lease: no new match") != std::string::npos;
  }
  EXPECT_TRUE(refused) << dumpLog();
  EXPECT_EQ(balance(*a), 1000) << "given back once";
  EXPECT_EQ(balance(*b), 1000);
  EXPECT_EQ(store_->ludoFeesHeld(), 0);
  EXPECT_TRUE(wallet::audit(Store::fileIn(dir_.path() / "db")).ok());
}

// The embedded servers, as the play command runs them: stopped during a
// match, they give its fees back as they stop (the wallet node releases its
// holds), and the next start finds nothing to give back again.
TEST(LudoRestart, AMatchCutShortByAStopGivesItsFeesBackOnce) {
  zv::test::TempDir dir;
  auto account = [](Store& s, int n) {
    Account a;
    NewAccount in{"P", "91000" + std::to_string(10000 + n), "x", "", ""};
    EXPECT_EQ(s.createAccount(in, a), Store::CreateResult::Created);
    std::string token = newSessionToken();
    s.setTokenHash(a.id, sha256Hex(token));
    return LudoClient::Account{std::to_string(a.id), token};
  };
  auto balance = [](Store& s, const LudoClient::Account& who) {
    return s.accountById(std::stoll(who.user))->balance;
  };
  LudoClient::Account pa, pb;
  {
    auto servers = std::make_unique<LocalServers>(dir.path());
    servers->store().setSetting(kLudoTurnSeconds, "30");
    servers->store().setSetting(kStartingBalance, "1000");  // the balances below count from it
    pa = account(servers->store(), 1);
    pb = account(servers->store(), 2);
    LudoClient a(servers->ludoRoomPort(), pa), b(servers->ludoRoomPort(), pb);
    ASSERT_TRUE(startMatch({&a, &b}, tableProps(100, 2)));
    ASSERT_TRUE(a.next("DICE_ROLL"));
    EXPECT_EQ(servers->store().ludoFeesHeld(), 200);
    EXPECT_EQ(balance(servers->store(), pa), 900);
    servers.reset();  // stopped with both players at the table
  }
  {
    Store between(Store::fileIn(dir.path()));
    EXPECT_EQ(balance(between, pa), 1000);
    EXPECT_EQ(balance(between, pb), 1000);
    EXPECT_EQ(between.ludoFeesHeld(), 0);
  }
  LocalServers again(dir.path());
  EXPECT_EQ(balance(again.store(), pa), 1000) << "given back once";
  EXPECT_EQ(balance(again.store(), pb), 1000);
  EXPECT_TRUE(wallet::audit(Store::fileIn(dir.path())).ok());
}

}  // namespace
}  // namespace zv::server::ludo::testing
