// Accounts as the backend keeps them: one account per phone number, clean
// display names, long enough passwords, sessions ended by a password change,
// and stored hashes brought up to date at login.
#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "server/accounts/account_rules.h"

namespace zv::server {
namespace {

using AccountsTest = BackendTest;

TEST_F(AccountsTest, OnePhoneNumberHoldsOneAccountHoweverItIsWritten) {
  auto first = signup("9000000001");
  ASSERT_EQ(first["status"], "OK") << first.dump();
  // Each spelling reduces to the same ten digits, so the second signup meets the account made
  // above.
  for (const char* again : {"+9000000001", "09000000001", "+009000000001"}) {
    auto r = signup(again);
    EXPECT_EQ(r["message"], "This mobile number is already registered.") << again;
  }
  EXPECT_EQ(store_.accountCount(), 1);
  // Login has to reduce what is typed in the same way as signup. The reply carries the stored form
  // of the number, not the spelling used to log in.
  for (const char* typed : {"9000000001", "+9000000001", "09000000001"}) {
    auto l = login(typed);
    ASSERT_EQ(l["status"], "OK") << typed;
    EXPECT_EQ(field(l, "id"), field(first, "id"));
    EXPECT_EQ(field(l, "mobile"), "9000000001");
  }
  // The space makes this no number at all, so the signup yields no id even though its digits would
  // be long enough.
  EXPECT_EQ(field(signup("+0 5550001"), "id"), "") << "not digits";
}

TEST_F(AccountsTest, NamesAreTrimmedAndInvisibleOrLayoutCharactersRefused) {
  // Sends its own SIGNUP form because the fixture's signup() always builds the name from the
  // mobile number.
  auto named = [&](const std::string& name, const std::string& mobile) {
    return call(
        backend_,
        form({{"TAG", "SIGNUP"}, {"name", name}, {"mobile", mobile}, {"password", "secret"}}));
  };
  auto ok = named("  Asha Rao ", "5550001");
  ASSERT_EQ(ok["status"], "OK");
  EXPECT_EQ(field(ok, "name"), "Asha Rao");
  // Reading the name back through a login shows that the trimmed form was stored, not just echoed
  // by the signup.
  EXPECT_EQ(field(login("5550001"), "name"), "Asha Rao");

  struct Case {
    std::string name;
    const char* message;
  } cases[] = {
      {"   ", "Please enter your name."},
      {"\xE2\x80\xAE"
       "ahsA",
       "Please enter a valid name."},                      // right-to-left override
      {"As\xE2\x80\x8Bha", "Please enter a valid name."},  // zero-width space
      {"\xE3\x80\x80", "Please enter a valid name."},      // ideographic space only
      {"Asha\x7F", "Please enter a valid name."},
  };
  // The cases can share one number because a refused name creates no account. The count therefore
  // stays at the one made by the accepted signup.
  for (const auto& c : cases) EXPECT_EQ(named(c.name, "5550002")["message"], c.message) << c.name;
  EXPECT_EQ(store_.accountCount(), 1);
}

TEST_F(AccountsTest, NewPasswordsNeedSixCharactersWhileOldShortOnesStillLogIn) {
  // The last password is six bytes but only three letters, so a check on byte length would let it
  // through.
  for (const char* pw : {"x", " ", "12345", "\xC3\xA4\xC3\xA4\xC3\xA4"}) {
    auto r = signup("5550001", pw);
    EXPECT_EQ(r["message"], kShortPasswordMessage) << pw;
  }
  EXPECT_EQ(store_.accountCount(), 0);

  Account old;
  // Written straight to the store, since a signup would refuse a two-letter password.
  store_.createAccount({"Old", "5550002", hashPasswordPbkdf2("pw", 1000), "", ""}, old);
  auto l = login("5550002", "pw");
  ASSERT_EQ(l["status"], "OK") << "a short password set before the rule still works";
  // The id and token are valid here, so the refusal comes from the length of the new password and
  // not from the session.
  auto change = call(backend_, form({{"TAG", "NEW_PASSWORD"},
                                     {"id", std::to_string(old.id)},
                                     {"token", field(l, "token")},
                                     {"password", "abc"}}));
  EXPECT_EQ(change["message"], kShortPasswordMessage);
  // The refused change must leave the old hash in place.
  EXPECT_EQ(login("5550002", "pw")["status"], "OK");
}

TEST_F(AccountsTest, AChangedPasswordEndsEverySessionOfTheAccountTheCallersToo) {
  std::string id = field(signup("5550001", "old-secret"), "id");
  std::string token = field(login("5550001", "old-secret"), "token");
  // Shows that the token works before the change, so its refusal afterwards can only come from the
  // new password.
  ASSERT_EQ(field(getCoin("5550001", token), "balance"), "5000");
  auto change = [&](const std::string& tok) {
    return call(
        backend_,
        form({{"TAG", "NEW_PASSWORD"}, {"id", id}, {"token", tok}, {"password", "new-secret"}}));
  };
  ASSERT_EQ(change(token)["status"], "OK");

  // GET_COIN reports a dead session through a marker in its token field, while the ludo call and
  // NEW_PASSWORD below report it in the message.
  EXPECT_EQ(field(getCoin("5550001", token), "token"), kStaleTokenMarker);
  EXPECT_EQ(backend_.ludo(form({{"TAG", "USER_INFO"}, {"id", id}, {"token", token}}))["message"],
            kSessionExpiredMessage);
  EXPECT_EQ(change(token)["message"], kSessionExpiredMessage) << "the old session changes nothing";
  // Only the sessions ended: a login with the new password gets a working token and finds the same
  // balance.
  std::string fresh = field(login("5550001", "new-secret"), "token");
  EXPECT_EQ(field(getCoin("5550001", fresh), "balance"), "5000");
}

TEST_F(AccountsTest, OlderStoredHashesVerifyAndAreReplacedAtTheNextSuccessfulLogin) {
  struct Case {
    const char* mobile;
    std::string stored;
  } cases[] = {
      {"5550001", hashPasswordPbkdf2("old-secret", 1000)},
      {"5550002", hashPassword("old-secret", HashCost{1, 16})},  // a lower cost than today's
  };
  for (const auto& c : cases) {
    Account a;
    ASSERT_EQ(store_.createAccount({"Old", c.mobile, c.stored, "", ""}, a),
              Store::CreateResult::Created);
    // The wrong password is tried first, while the old hash is still stored, so that a rehash on
    // failure would show up as a changed value.
    EXPECT_EQ(login(c.mobile, "wrong-secret")["status"], "FAIL");
    EXPECT_EQ(store_.accountById(a.id)->passwordHash, c.stored)
        << "a failed login rehashes nothing";
    ASSERT_EQ(login(c.mobile, "old-secret")["status"], "OK") << c.mobile;
    auto now = store_.accountById(a.id)->passwordHash;
    // Measured against kTestHashCost because that is the cost the fixture gives the backend.
    EXPECT_FALSE(needsRehash(now, kTestHashCost)) << now;
    // These logins run against the replaced hash, which must accept the same password and still
    // refuse a wrong one.
    EXPECT_EQ(login(c.mobile, "old-secret")["status"], "OK");
    EXPECT_EQ(login(c.mobile, "wrong-secret")["status"], "FAIL");
  }
}

}  // namespace
}  // namespace zv::server
