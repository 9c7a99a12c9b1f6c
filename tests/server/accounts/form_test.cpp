/*
 * Checks how a form body is split and decoded, and the two text checks, for valid UTF-8 and for
 * control characters, that a decoded value can be put through.
 */
#include "server/accounts/form.h"

#include <gtest/gtest.h>

namespace zv::server {
namespace {

TEST(Form, DecodesEscapesAndPlusAndKeepsTheFirstOfRepeatedFields) {
  // Splitting comes before decoding, so %26%3D%2B ends up as "&=+" inside x and separates nothing.
  // A bare name counts as present and empty.
  auto f = Form::parse("TAG=LOGIN&name=A+b%20c&x=%26%3D%2B&empty=&bare&&name=second");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->value("TAG"), "LOGIN");
  EXPECT_EQ(f->value("name"), "A b c");
  EXPECT_EQ(f->value("x"), "&=+");
  EXPECT_TRUE(f->get("empty"));
  EXPECT_EQ(f->value("empty"), "");
  EXPECT_TRUE(f->get("bare"));
  EXPECT_FALSE(f->get("missing"));
}

TEST(Form, MalformedEscapesMakeTheBodyUnreadable) {
  // One bad escape, in a name or a value, rejects the whole body, even if an earlier field was
  // fine.
  for (const char* body : {"a=%", "a=%4", "a=%zz", "%g1=b", "a=b&c=%2"})
    EXPECT_FALSE(Form::parse(body)) << body;
  EXPECT_TRUE(Form::parse(""));
}

TEST(Form, Utf8CheckAcceptsTextAndRejectsBrokenSequences) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x8E\xB2", true},  // ä € 🎲
      {"\xFF", false},
      {"\xC3", false},                 // truncated
      {"\xC0\xAF", false},             // overlong '/'
      {"\xED\xA0\x80", false},         // surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\x80", false},                 // stray continuation
      {std::string("a\0b", 3), true},  // NUL is valid UTF-8; control checks catch it
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
  // The explicit length keeps the NUL; without it the string would end after "a".
  EXPECT_TRUE(hasControlChar(std::string("a\0b", 3)));
  EXPECT_TRUE(hasControlChar("a\nb"));
  EXPECT_FALSE(hasControlChar("O'Brien; DROP TABLE--"));
}

}  // namespace
}  // namespace zv::server
