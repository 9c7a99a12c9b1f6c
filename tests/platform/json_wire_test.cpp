/*
 * Checks the integer parser and both ends of a tagged JSON object whose values travel as text. The
 * writer turns numbers and booleans into strings, and the reader's typed getters convert on
 * request, throwing WireError when a value is missing or does not fit.
 */
#include <gtest/gtest.h>

#include "platform/json_wire.h"

namespace zv::test {
namespace {

TEST(JsonWire, Int32ParsingAcceptsOnlyWholeDecimalNumbersInRange) {
  // An empty optional means refused: 2147483648 is one past the largest int32, so it must not wrap
  // to a negative number.
  struct Case {
    const char* text;
    std::optional<std::int32_t> want;
  } cases[] = {{"0", 0},
               {"-17", -17},
               {"2147483647", 2147483647},
               {"-2147483648", INT32_MIN},
               {"2147483648", std::nullopt},
               {"", std::nullopt},
               {"12a", std::nullopt},
               {" 5", std::nullopt},
               {"1.0", std::nullopt},
               {"+5", 5},
               {"+", std::nullopt}};
  for (auto& c : cases) EXPECT_EQ(parseInt32(c.text), c.want) << "\"" << c.text << "\"";
}

TEST(JsonWire, WriterPutsTagFirstKeepsOrderAndWritesEveryValueAsText) {
  WireWriter w("SELECT_GOTI");
  w.add("PLAYER_ID", "7").add("GOTI_NO", 3).add("IS_SIX", true).add("A", false);
  EXPECT_EQ(w.str(),
            R"({"TAG":"SELECT_GOTI","PLAYER_ID":"7","GOTI_NO":"3","IS_SIX":"True","A":"False"})");
}

TEST(JsonWire, ReaderTakesValuesAsTextWhateverTheirType) {
  WireReader r(R"({"a":5,"b":"6","c":true,"d":"TRUE","e":"x","f":1.5})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.integer("a"), 5);
  EXPECT_EQ(r.integer("b"), 6);
  EXPECT_TRUE(r.boolean("c"));
  EXPECT_TRUE(r.boolean("d"));
  EXPECT_EQ(r.text("f"), "1.5");
  // "x" is no number and 1.5 is no whole one, so integer() throws where text("f") succeeded.
  EXPECT_THROW(r.integer("e"), WireError);
  EXPECT_THROW(r.integer("f"), WireError);
  EXPECT_THROW(r.text("missing"), WireError);
  EXPECT_EQ(r.textOr("missing", "dflt"), "dflt");
}

TEST(JsonWire, ReaderRejectsTextThatIsNotAnObject) {
  // "[1,2]", "\"x\"" and "5" are valid JSON, so parsing alone is not enough: the top level must be
  // an object.
  for (const char* t : {"", "[1,2]", "\"x\"", "{bad", "5"}) EXPECT_FALSE(WireReader(t).ok()) << t;
}

}  // namespace
}  // namespace zv::test
