/*
 * Exercises command-line reading through Options and the whole-number parser. Most cases go
 * through one helper that builds a fresh parser with a fixed set of flags, runs it over a word
 * list, and returns the outcome together with what the callbacks stored. A callback that returns
 * false makes its value a refused one and ends the reading.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = zv::cli::Options::Outcome::Kind;

// port starts at -1, outside the accepted 1 to 65535, so an unread port can be told from a read
// one.
struct Parsed {
  zv::cli::Options::Outcome outcome;
  bool verbose = false;
  long port = -1;
  std::string name;
};

Parsed read(const std::vector<std::string>& words) {
  Parsed p;
  zv::cli::Options flags;
  flags.flag({"--verbose", "-v"}, [&] { p.verbose = true; })
      .option({"--port"},
              [&](const std::string& v) { return zv::cli::parseWhole(v, 1L, 65535L, p.port); })
      .option(
          {"--name"},
          [&](const std::string& v) {
            // The name is stored before it is judged, so a refused empty value still overwrites
            // p.name.
            p.name = v;
            return !v.empty();
          },
          "--name needs a name")
      .stop({"--help"});
  p.outcome = flags.parse(words);
  return p;
}

TEST(Options, SwitchesAndValuesAreReadInOrderAndAValueMayLookLikeAFlag) {
  auto p = read({"-v", "--port", "8080", "--name", "--port"});
  EXPECT_EQ(p.outcome.kind, Kind::Done);
  EXPECT_TRUE(p.verbose);
  EXPECT_EQ(p.port, 8080);
  EXPECT_EQ(p.name, "--port");
  EXPECT_EQ(read({}).outcome.kind, Kind::Done);
}

TEST(Options, EachFaultNamesItsFlagAndStopsTheReading) {
  struct Case {
    std::vector<std::string> words;
    Kind kind;
    std::string flag, value, message;
  };
  // Port 0 lies just below the range and 80x has trailing letters; both come back whole as the
  // refused value. A message appears for --name because it was registered with one.
  const Case cases[] = {
      {{"--port"}, Kind::NoValue, "--port", "", ""},
      {{"--port", "0"}, Kind::BadValue, "--port", "0", ""},
      {{"--port", "80x"}, Kind::BadValue, "--port", "80x", ""},
      {{"--name", ""}, Kind::BadValue, "--name", "", "--name needs a name"},
      {{"--colour", "red"}, Kind::Unknown, "--colour", "", ""},
      {{"8080"}, Kind::Unknown, "8080", "", ""},
      {{"--help", "--colour"}, Kind::Stopped, "--help", "", ""},
  };
  for (const Case& c : cases) {
    auto p = read(c.words);
    SCOPED_TRACE(c.words.front());
    EXPECT_EQ(p.outcome.kind, c.kind);
    EXPECT_EQ(p.outcome.flag, c.flag);
    EXPECT_EQ(p.outcome.value, c.value);
    EXPECT_EQ(p.outcome.message, c.message);
  }
  // Nothing after the fault is read.
  EXPECT_FALSE(read({"--bad", "-v"}).verbose);
}

TEST(Options, AnOptionOfSeveralValuesTakesEachInTurnAndStopsAtTheFirstRefused) {
  std::vector<std::string> seen;
  zv::cli::Options flags;
  flags.values({"--pair"}, 2, [&](const std::string& v) {
    seen.push_back(v);
    return v != "no";
  });
  // The second --pair fills the option's second slot instead of starting a new option.
  EXPECT_EQ(flags.parse({"--pair", "a", "--pair"}).kind, Kind::Done);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "--pair"}));
  seen.clear();
  // The first value is taken before the missing second is noticed.
  auto missing = flags.parse({"--pair", "a"});
  EXPECT_EQ(missing.kind, Kind::NoValue);
  EXPECT_EQ(missing.flag, "--pair");
  EXPECT_EQ(seen, std::vector<std::string>{"a"});
  seen.clear();
  auto refused = flags.parse({"--pair", "no", "b"});
  EXPECT_EQ(refused.kind, Kind::BadValue);
  EXPECT_EQ(refused.value, "no");
  EXPECT_EQ(seen, std::vector<std::string>{"no"});
}

TEST(Options, WholeNumbersTakeOnlyDigitsWithinTheirRange) {
  long out = 7;
  EXPECT_TRUE(zv::cli::parseWhole(std::string("42"), 0L, 100L, out));
  EXPECT_EQ(out, 42);
  for (const char* bad : {"", "+1", " 1", "1 ", "101", "-1", "1.5", "99999999999999999999"}) {
    // Reset each round so that a failed parse that wrote anything would show. 101 is one past the
    // upper limit.
    out = 7;
    EXPECT_FALSE(zv::cli::parseWhole(std::string(bad), 0L, 100L, out)) << bad;
    EXPECT_EQ(out, 7) << bad;
  }
}

}  // namespace
