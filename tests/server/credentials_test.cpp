/*
 * Checks that a stored password hash is self-contained text, carrying its scheme, iteration count
 * and random part, so that verifying needs only the password and that string. Session tokens are
 * checked for form and the digest function against a known value.
 */
#include "server/credentials.h"

#include <gtest/gtest.h>

namespace zv::server {
namespace {

TEST(Credentials, AHashVerifiesOnlyItsOwnPassword) {
  auto h = hashPassword("s3cret pässword", 1000);
  EXPECT_TRUE(verifyPassword("s3cret pässword", h));
  EXPECT_FALSE(verifyPassword("s3cret pässworD", h));
  EXPECT_FALSE(verifyPassword("", h));
  EXPECT_EQ(h.find("s3cret"), std::string::npos);
}

TEST(Credentials, TheSamePasswordHashesDifferentlyEachTime) {
  auto a = hashPassword("pw", 1000), b = hashPassword("pw", 1000);
  EXPECT_NE(a, b);
  EXPECT_TRUE(verifyPassword("pw", a));
  EXPECT_TRUE(verifyPassword("pw", b));
}

TEST(Credentials, TheIterationCountTravelsWithTheHash) {
  auto h = hashPassword("pw", 1234);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(h.rfind("pbkdf2-sha256$1234$", 0), 0u);
  EXPECT_TRUE(verifyPassword("pw", h));
}

TEST(Credentials, MalformedStoredHashesNeverVerify) {
  auto good = hashPassword("pw", 10);
  // Covers a wrong scheme, digits that are not hex, a zero or non-numeric count, and a good hash
  // short of its last character.
  for (std::string bad : {std::string(), std::string("pw"), std::string("pbkdf2-sha256$10$zz$zz"),
                          std::string("md5$10$00$00"), std::string("pbkdf2-sha256$0$00$00"),
                          std::string("pbkdf2-sha256$x$00$00"), good.substr(0, good.size() - 1),
                          std::string("pbkdf2-sha256$10$00$")}) {
    EXPECT_FALSE(verifyPassword("pw", bad)) << bad;
  }
}

TEST(Credentials, TokensAreLongRandomHexAndStoredAsDigests) {
  auto a = newSessionToken(), b = newSessionToken();
  // 64 hex digits stand for 32 bytes.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace zv::server
