// What protects the accounts from guessing, sign-up floods and a hashing
// backlog: per-account and per-address back-off, sign-ups per address, and a
// bounded hashing queue that refuses at once.
#include <gtest/gtest.h>

#include <future>

#include "backend_fixture.h"

namespace zv::server {
namespace {

using std::chrono::seconds;

// In each back-off the first number is how many failures pass before a wait starts and the second
// is the first wait, so {3, 10 s} answers the attempt after three failures with "try again in 10
// seconds".
RateLimits smallLimits() {
  RateLimits l;
  l.perAccount = {3, seconds(10), seconds(60), seconds(3600)};
  l.perAddress = {6, seconds(10), seconds(60), seconds(3600)};
  l.signupsPerAddress = 2;
  return l;
}

class LimitsTest : public BackendTest {
 protected:
  LimitsTest() : BackendTest(smallLimits()) {}
  Json loginFrom(const std::string& address, const std::string& mobile,
                 const std::string& password) {
    return call(backend_, form({{"TAG", "LOGIN"}, {"username", mobile}, {"password", password}}),
                address);
  }
};

TEST_F(LimitsTest, FailedLoginsBackOffPerAccountHoweverTheNumberIsWrittenKnownOrNot) {
  ASSERT_EQ(signup("9000000001")["status"], "OK");
  // Three spellings, one failure each, must add up to three on one account. If they were counted
  // apart, the correct password just below would be let in.
  for (const char* typed : {"9000000001", "+9000000001", "09000000001"})
    EXPECT_EQ(login(typed, "guess-one")["message"], "Invalid mobile number or password.");
  auto locked = login("9000000001", "secret");
  EXPECT_EQ(locked["status"], "FAIL");
  EXPECT_EQ(locked["message"], "Too many login attempts. Please try again in 10 seconds.");

  // A number that names no account backs off the same way.
  for (int i = 0; i < 3; ++i) login("5550009", "guess");
  // The same message as for a registered number, so a lock-out does not tell whether the number
  // has an account.
  EXPECT_EQ(login("5550009", "guess")["message"], locked["message"]);

  now_ += seconds(10);
  // The wait is over, so this attempt is checked and becomes the fourth failure, which sets a wait
  // of 20 seconds. The correct password right after it is refused for that wait.
  EXPECT_EQ(login("9000000001", "guess-four")["status"], "FAIL");
  EXPECT_EQ(login("9000000001", "secret")["message"],
            "Too many login attempts. Please try again in 20 seconds.")
      << "each further failure doubles the wait";
  now_ += seconds(20);
  ASSERT_EQ(login("9000000001", "secret")["status"], "OK");
  EXPECT_EQ(login("9000000001", "guess")["message"], "Invalid mobile number or password.")
      << "a proved password starts the account afresh";
}

TEST_F(LimitsTest, FailedLoginsBackOffPerClientAddressAcrossAccounts) {
  ASSERT_EQ(signup("5550001")["status"], "OK");
  // Six numbers with one failure each stay under the three per account, so just the count of six
  // for address "a" can cause the refusal below.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(loginFrom("a", std::to_string(6000000 + i), "guess")["status"], "FAIL");
  EXPECT_EQ(loginFrom("a", "5550001", "secret")["message"],
            "Too many login attempts. Please try again in 10 seconds.");
  EXPECT_EQ(loginFrom("b", "5550001", "secret")["status"], "OK") << "other addresses are apart";
}

TEST_F(LimitsTest, SignupsPerAddressAreLimitedInEachWindow) {
  auto from = [&](const std::string& address, const std::string& mobile) {
    return call(
        backend_,
        form({{"TAG", "SIGNUP"}, {"name", "A"}, {"mobile", mobile}, {"password", "secret"}}),
        address);
  };
  EXPECT_EQ(from("a", "5550001")["status"], "OK");
  EXPECT_EQ(from("a", "5550002")["status"], "OK");
  EXPECT_EQ(from("a", "5550003")["message"],
            "Too many sign-ups from this address. Please try again later.");
  // The number refused from "a" is still free here, so a refused sign-up takes nothing. The final
  // count of 4 is two from "a", one from "b" and one after the window.
  EXPECT_EQ(from("b", "5550003")["status"], "OK");
  now_ += seconds(3600);
  EXPECT_EQ(from("a", "5550004")["status"], "OK");
  EXPECT_EQ(store_.accountCount(), 4);
}

TEST_F(LimitsTest, AFullHashingQueueRefusesAtOnceUnknownIdsIncludedAndOtherRequestsGoOn) {
  ASSERT_EQ(signup("5550001")["status"], "OK");
  std::string token = field(login("5550001"), "token");
  HashPool tiny(1, 1);
  // Shares store_ with the fixture's backend, so the token drawn there is valid here too.
  Backend backend(store_, tiny, options(smallLimits()));
  std::promise<void> release, running;
  std::shared_future<void> gate(release.get_future());
  std::function<void()> blocker = [&] {
    running.set_value();
    gate.wait();
  };
  std::promise<void> drained;
  std::function<void()> queued = [&] { drained.set_value(); };
  ASSERT_TRUE(tiny.trySubmit(blocker));
  // The blocker must have left the queue before the next job is submitted, or it could still hold
  // the single place and that job would be refused.
  running.get_future().wait();
  ASSERT_TRUE(tiny.trySubmit(queued));  // full now

  auto busy = [&](std::initializer_list<std::pair<std::string, std::string>> f) {
    return call(backend, form(f))["message"];
  };
  // A known and an unknown id both wait for a hash, so both meet the full queue.
  for (int i = 0; i < 5; ++i) {
    // Five refusals for 5550001 are more than the three failures an account may have, so the login
    // at the end would be locked out if busy replies were counted.
    EXPECT_EQ(busy({{"TAG", "LOGIN"}, {"username", "5550001"}, {"password", "secret"}}),
              kBusyMessage);
    EXPECT_EQ(busy({{"TAG", "LOGIN"}, {"username", "5550002"}, {"password", "secret"}}),
              kBusyMessage);
  }
  EXPECT_EQ(busy({{"TAG", "SIGNUP"}, {"name", "B"}, {"mobile", "5550003"}, {"password", "secret"}}),
            kBusyMessage);
  EXPECT_EQ(busy({{"TAG", "NEW_PASSWORD"}, {"id", "1"}, {"token", token}, {"password", "secret2"}}),
            kBusyMessage);
  // A balance request hashes no password, so it is answered while the queue is full.
  EXPECT_EQ(
      field(call(backend, form({{"TAG", "GET_COIN"}, {"username", "5550001"}, {"token", token}})),
            "balance"),
      "5000");

  release.set_value();
  // Once the queued job has run, its place is free and the login below can be hashed.
  drained.get_future().wait();
  // Refusals for busy counted as no failure: the account is not locked.
  auto ok =
      call(backend, form({{"TAG", "LOGIN"}, {"username", "5550001"}, {"password", "secret"}}));
  EXPECT_EQ(ok["status"], "OK") << ok.dump();
  tiny.stop();
}

}  // namespace
}  // namespace zv::server
