/*
 * Checks password hashing, session tokens and digests: a stored hash names its own method and
 * cost, so older hashes can still be verified and then marked for rehashing.
 */
#include "server/accounts/credentials.h"

#include <gtest/gtest.h>

namespace zv::server {
namespace {

TEST(Credentials, AnArgon2idHashVerifiesOnlyItsOwnPasswordAndCarriesItsCost) {
  // The cost is given as passes, then memory: {1, 64} shows up as t=1 and m=64 in the stored text.
  auto h = hashPassword("s3cret pässword", HashCost{1, 64});
  EXPECT_EQ(h.rfind("$argon2id$v=19$m=64,t=1,p=1$", 0), 0u) << h;
  EXPECT_TRUE(verifyPassword("s3cret pässword", h));
  EXPECT_FALSE(verifyPassword("s3cret pässworD", h));
  EXPECT_FALSE(verifyPassword("", h));
  EXPECT_EQ(h.find("s3cret"), std::string::npos);
  // The same password gives two different hashes, so equal passwords cannot be spotted in the
  // store.
  EXPECT_NE(hashPassword("pw", kTestHashCost), hashPassword("pw", kTestHashCost)) << "salted";
}

TEST(Credentials, StoredPbkdf2HashesStillVerifyAndAskToBeRehashed) {
  auto old = hashPasswordPbkdf2("pw", 1234);
  EXPECT_EQ(old.rfind("pbkdf2-sha256$1234$", 0), 0u);
  EXPECT_TRUE(verifyPassword("pw", old));
  EXPECT_FALSE(verifyPassword("pW", old));
  EXPECT_TRUE(needsRehash(old, kTestHashCost));

  auto current = hashPassword("pw", kTestHashCost);
  EXPECT_FALSE(needsRehash(current, kTestHashCost));
  EXPECT_TRUE(needsRehash(current, HashCost{2, 8})) << "a raised cost rehashes too";
}

TEST(Credentials, MalformedStoredHashesNeverVerify) {
  auto pbkdf2 = hashPasswordPbkdf2("pw", 10);
  auto argon = hashPassword("pw", kTestHashCost);
  // Some entries are valid hashes cut short or made longer, others have an unknown method, a zero
  // count or an empty digest. An empty digest matters because a comparison over zero bytes would
  // match every password.
  for (std::string bad :
       {std::string(), std::string("pw"), std::string("pbkdf2-sha256$10$zz$zz"),
        std::string("md5$10$00$00"), std::string("pbkdf2-sha256$0$00$00"),
        std::string("pbkdf2-sha256$x$00$00"), pbkdf2.substr(0, pbkdf2.size() - 1),
        std::string("pbkdf2-sha256$10$00$"), argon.substr(0, argon.size() - 2),
        std::string("$argon2id$v=19$m=8,t=1,p=1$"), argon + std::string(200, 'A')}) {
    EXPECT_FALSE(verifyPassword("pw", bad)) << bad;
  }
}

TEST(Credentials, TokensAreLongRandomHexAndStoredAsDigests) {
  auto a = newSessionToken(), b = newSessionToken();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace zv::server
