/*
 * Runs admin commands inside the test process through runAdmin, with their words as a list and
 * string streams for output, then reads the database to see what they wrote. The fixture creates
 * one account first, and commands and checks meet only in the data folder, not in a shared object.
 * A check therefore opens its store after the commands it looks at.
 */
#include "server/admin.h"

#include <gtest/gtest.h>

#include <sstream>

#include "server/accounts/store.h"
#include "test_support.h"

namespace zv::server {
namespace {

class AdminTest : public ::testing::Test {
 protected:
  // The store is local, so it is closed before a command opens the same files. Only the id
  // outlives it, kept as text because commands take words.
  AdminTest() : dir_(testing::freshDir("admin")) {
    Store store(Store::fileIn(dir_));
    Account a;
    store.createAccount({"Asha", "5550001", hashPassword("secret", kTestHashCost), "", ""}, a);
    id_ = std::to_string(a.id);
  }
  // Puts --data in front so that each command works on this fixture's folder, and returns the exit
  // code. Normal output is dropped; the error text is handed out only on request.
  int run(std::vector<std::string> words, std::string* err = nullptr) {
    words.insert(words.begin(), {"--data", dir_.string()});
    std::ostringstream out, e;
    int rc = runAdmin(words, out, e);
    if (err) *err = e.str();
    return rc;
  }
  Store store() { return Store(Store::fileIn(dir_)); }

  std::filesystem::path dir_;
  std::string id_;
};

TEST_F(AdminTest, CommandsWriteSettingsCoinsAndLudoRows) {
  EXPECT_EQ(run({"stop", "--reason", "Maintenance"}), 0);
  EXPECT_EQ(run({"version", "1.10"}), 0);
  // Applies to accounts made later: the fixture's account keeps the 5000 it began with, as the
  // balance check below shows.
  EXPECT_EQ(run({"set", "starting_balance", "50"}), 0);
  EXPECT_EQ(run({"grant", "--id", id_, "--coins", "-300"}), 0);
  EXPECT_EQ(run({"payout", "--id", id_, "--name", "Asha", "--number", "123", "--ifsc", "IFSC1",
                 "--payout-mobile", "999"}),
            0);
  EXPECT_EQ(run({"purchase", "--mobile", "5550001", "--request-id", "R1", "--amount", "10"}), 0);
  EXPECT_EQ(run({"redeem", "--id", id_, "--amount", "5", "--status", "0", "--date", "d"}), 0);

  auto s = store();
  EXPECT_EQ(s.setting(kGameRunning), "0");
  EXPECT_EQ(s.setting(kStopReason), "Maintenance");
  EXPECT_EQ(s.setting(kAppVersion), "1.10");
  EXPECT_EQ(s.setting(kStartingBalance), "50");
  auto uid = std::stoll(id_);
  // 5000 at creation less the 300 of the negative grant.
  EXPECT_EQ(s.accountById(uid)->balance, 4700);
  // The payout number is kept apart from the account's own mobile, 5550001.
  EXPECT_EQ(s.payout(uid)->mobile, "999");
  ASSERT_EQ(s.purchases(uid).size(), 1u);
  EXPECT_EQ(s.purchases(uid)[0].status, "1");  // default status
  // The command gave no date, so one was filled in; the redemption's date below is stored just as
  // typed.
  EXPECT_FALSE(s.purchases(uid)[0].paymentDate.empty());
  ASSERT_EQ(s.redemptions(uid).size(), 1u);
  EXPECT_EQ(s.redemptions(uid)[0].date, "d");
}

TEST_F(AdminTest, BadCommandsFailWithAReasonAndChangeNothing) {
  // Several rows sit right at an edge. Taking 5001 coins is one more than the 5000 held, and
  // adding 2147483647 to 5000 passes the largest signed 32-bit value. 101 percent is one over the
  // whole, and the byte FF never occurs in valid UTF-8.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"launch"},
      {"stop"},
      {"stop", "--reason", ""},
      {"stop", "--reason", " \t "},
      {"version", "one.two"},
      {"version", "1."},
      {"set", "game_running", "yes"},
      {"set", "secret", "1"},
      {"set", "starting_balance", "-5"},
      {"set", "referral_coin", "lots"},
      {"set", "app_download_url", "file:///etc/passwd"},
      {"set", "teenpatti_turn_seconds", "0"},
      {"set", "teenpatti_commission_percent", "101"},
      {"grant", "--id", "999", "--coins", "5"},
      {"grant", "--coins", "5"},
      {"grant", "--mobile", "5550001", "--coins", "-5001"},
      {"grant", "--mobile", "5550001", "--coins", "2147483647"},
      {"grant", "--mobile", "5550001", "--coins", "1x"},
      {"grant", "--mobile", "5550001", "--coins", "5", "--extra", "1"},
      {"purchase", "--id", id_, "--request-id", "R", "--amount", "-1"},
      {"payout", "--id", id_, "--name", "\xFF"},
  };
  for (const auto& words : bad) {
    std::string err;
    EXPECT_EQ(run(words, &err), 2) << ::testing::PrintToString(words);
    EXPECT_NE(err.find("zenvora-server admin: "), std::string::npos);
  }
  // Opened once after the loop, so a single look covers the whole table of commands.
  auto s = store();
  // Comparing the entire map also catches a stray key, such as the refused "secret", and not just
  // a changed value.
  EXPECT_EQ(s.settings(), (std::map<std::string, std::string>{{"app_download_url", ""},
                                                              {"app_version", "1.0"},
                                                              {"game_running", "1"},
                                                              {"ludo_commission_percent", "0"},
                                                              {"ludo_turn_seconds", "15"},
                                                              {"referral_coin", "50"},
                                                              {"starting_balance", "5000"},
                                                              {"stop_reason", ""},
                                                              {"teenpatti_commission_percent", "0"},
                                                              {"teenpatti_pause_seconds", "5"},
                                                              {"teenpatti_turn_seconds", "20"}}));
  EXPECT_EQ(s.accountById(std::stoll(id_))->balance, 5000);
  EXPECT_TRUE(s.purchases(std::stoll(id_)).empty());
  EXPECT_FALSE(s.payout(std::stoll(id_)));
}

}  // namespace
}  // namespace zv::server
