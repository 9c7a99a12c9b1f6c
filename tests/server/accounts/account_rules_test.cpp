#include "server/accounts/account_rules.h"

#include <gtest/gtest.h>

namespace zv::server {
namespace {

TEST(AccountRules, OneNumberHasOneCanonicalFormWhicheverPrefixItIsTypedWith) {
  struct Case {
    const char* typed;
    const char* canonical;  // nullptr: not a mobile number
  } cases[] = {
      {"9000000001", "9000000001"},
      {"+9000000001", "9000000001"},
      {"09000000001", "9000000001"},
      {"009000000001", "9000000001"},
      {"+009000000001", "9000000001"},
      {"5550001", "5550001"},
      {"1234", "1234"},
      {"123456789012345", "123456789012345"},
      {"0001234", "1234"},
      {"123", nullptr},               // too short
      {"0000000000", nullptr},        // no significant digit
      {"1234567890123456", nullptr},  // longer than any number
      {"++9000000001", nullptr},
      {"90000 00001", nullptr},
      {"9000-000001", nullptr},
      {"90000000O1", nullptr},
      {"", nullptr},
      {"+", nullptr},
      {"\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4", nullptr},  // Arabic-Indic digits
  };
  for (const auto& c : cases) {
    auto got = canonicalMobile(c.typed);
    if (c.canonical) {
      ASSERT_TRUE(got) << c.typed;
      EXPECT_EQ(*got, c.canonical) << c.typed;
    } else {
      EXPECT_FALSE(got) << c.typed << " -> " << got.value_or("");
    }
  }
}

TEST(AccountRules, NamesAreTrimmedAndRefuseInvisibleAndLayoutCharacters) {
  struct Case {
    std::string typed;
    const char* clean;  // nullptr: refused
  } cases[] = {
      {"Asha Rao", "Asha Rao"},
      {"  Asha Rao  ", "Asha Rao"},
      {"\xC3\x84nne", "\xC3\x84nne"},                                                    // Änne
      {"\xE0\xA4\x86\xE0\xA4\xB6\xE0\xA4\xBE", "\xE0\xA4\x86\xE0\xA4\xB6\xE0\xA4\xBE"},  // आशा
      {"O'Brien-Smith", "O'Brien-Smith"},
      {"   ", nullptr},
      {"", nullptr},
      {"Asha\tRao", nullptr},
      {"Asha\xC2\x85", nullptr},  // U+0085 next line (control)
      {"\xE2\x80\xAE"
       "ahsA",
       nullptr},                      // U+202E right-to-left override
      {"As\xE2\x80\x8Bha", nullptr},  // U+200B zero-width space
      {"Asha\xE2\x81\xA6", nullptr},  // U+2066 left-to-right isolate
      {"\xEF\xBB\xBF"
       "Asha",
       nullptr},                          // U+FEFF byte order mark
      {"As\xC2\xADha", nullptr},          // U+00AD soft hyphen
      {"Asha\xC2\xA0Rao", nullptr},       // U+00A0 no-break space
      {"\xE3\x80\x80", nullptr},          // U+3000 ideographic space
      {"Asha\xE2\x80\xA8Rao", nullptr},   // U+2028 line separator
      {"Asha\xF3\xA0\x80\x81", nullptr},  // U+E0001 language tag
  };
  for (const auto& c : cases) {
    auto got = cleanName(c.typed);
    if (c.clean) {
      ASSERT_TRUE(got) << c.typed;
      EXPECT_EQ(*got, c.clean) << c.typed;
    } else {
      EXPECT_FALSE(got) << c.typed;
    }
  }
}

TEST(AccountRules, APasswordNeedsSixCharactersCountedAsCodePoints) {
  EXPECT_FALSE(longEnoughPassword(""));
  EXPECT_FALSE(longEnoughPassword(" "));
  EXPECT_FALSE(longEnoughPassword("abcde"));
  EXPECT_TRUE(longEnoughPassword("abcdef"));
  EXPECT_FALSE(longEnoughPassword("\xC3\xA4\xC3\xA4\xC3\xA4"));  // six bytes, three letters
  EXPECT_TRUE(longEnoughPassword("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"));
}

}  // namespace
}  // namespace zv::server
