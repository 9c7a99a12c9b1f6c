// zenvora-hands as a script uses it: the census, a category, a comparison,
// the variations' options, help and the refusal of bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/child_process.h"

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// Runs the zenvora-hands binary once per argument list and checks its exit status, its output and
// its error text. The fixture's run() collects all three in an Outcome, and the tests are mostly
// tables of arguments with the answer or the reason expected. Good input ends with status 0,
// refused input with status 2 and nothing on standard output.
struct Outcome {
  int status = -1;
  std::string out, err;
  // The last line of the output, without its newline.
  std::string last() const {
    // The final newline goes first, or rfind would find that one and the result would be empty:
    // "a\nb\n" becomes "a\nb" and gives "b". Output of a single line has no newline left and is
    // returned whole.
    std::string s = out;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    const auto nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
  }
};

class HandsToolTest : public ::testing::Test {
 protected:
  // The inner block ends the ChildProcess before its two output files are read back. args is a
  // copy, so putting the program's path in front leaves the caller's list alone.
  Outcome run(std::vector<std::string> args) {
    args.insert(args.begin(), ZENVORA_HANDS);
    Outcome r;
    {
      ChildProcess p(args, tmp.path() / "out", tmp.path() / "err");
      r.status = p.wait(60s);
    }
    r.out = slurp(tmp.path() / "out");
    r.err = slurp(tmp.path() / "err");
    return r;
  }
  TempDir tmp;
};

TEST_F(HandsToolTest, TheCensusCountsEveryCategoryOfTheDeck) {
  // The six counts add up to 22100, the number of ways to draw 3 cards from 52.
  const Outcome r = run({"--census"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "trail 52\npure sequence 48\nsequence 720\ncolour 1096\npair 3744\nhigh card 16440\n");
  // A joker rank adds the trails its four cards make: 48 natural, 288 with one
  // joker and a pair, 288 with two jokers, 4 with three.
  const Outcome joker = run({"--census", "--variation", "4", "--joker", "7"});
  EXPECT_EQ(joker.status, 0) << joker.err;
  // The trails in numbers: 12 other ranks x 4, then 4 jokers x 12 ranks x 6 pairs, then 6 joker
  // pairs x 48 cards, then 4, so 48 + 288 + 288 + 4 = 628.
  EXPECT_NE(joker.out.find("trail 628\n"), std::string::npos) << joker.out;
}

// The rows fix the edges of the rules: king, ace, two is no sequence, ace, two, three beats king,
// queen, jack, and suits do not break a tie. Under variation 2 a high card beats a pair. Options
// may stand before or after the action.
TEST_F(HandsToolTest, CategoryAndCompareAnswerOnTheLastLine) {
  struct Case {
    std::vector<std::string> args;
    const char* last;
  } cases[] = {
      {{"--category", "AS KH QD"}, "sequence"},
      {{"--category", "KS AH 2D"}, "high card"},
      {{"--category", "9h 9d 9c"}, "trail"},
      {{"--category", "2C 7C JC"}, "colour"},
      {{"--compare", "AS 2H 3D", "KS QH JD"}, "first"},
      {{"--compare", "AS KH 9D", "AH KC 9S"}, "tie"},
      {{"--compare", "AS KH 9D", "2H 2C 3S"}, "second"},
      {{"--variation", "2", "--compare", "AS KH 9D", "2H 2C 3S"}, "first"},
      {{"--category", "KH 9S 9D", "--variation", "3"}, "trail"},
      {{"--variation", "5", "--trump", "H", "--category", "2H KS QD"}, "sequence"},
      {{"--variation", "6", "--compare", "AS 4H 7D", "QS QH QD"}, "first"},
      {{"--variation", "4", "--joker", "Q", "--category", "QD 5S 6S"}, "pure sequence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the last line is compared, so the tool may print more above its answer.
    EXPECT_EQ(r.last(), c.last) << r.out;
  }
}

// A card repeated within one hand makes it no hand at all, while a card shared by two good hands
// has a message of its own. --joker and --trump are refused both when their variation lacks them
// and when they come without it.
TEST_F(HandsToolTest, BadInputIsRefusedWithAReasonAndStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{}, "no action"},
      {{"--category", "AS KH"}, "is not a hand"},
      {{"--category", "AS AS KD"}, "is not a hand"},
      {{"--category"}, "needs a hand"},
      {{"--compare", "AS KH QD"}, "--compare needs two hands"},
      {{"--compare", "AS KH QD", "2S 3S"}, "\"2S 3S\" is not a hand"},
      {{"--variation"}, "--variation needs a number from 1 to 6"},
      {{"--compare", "AS KH QD", "AS 2C 3C"}, "share the card AS"},
      {{"--variation", "7", "--census"}, "not a number from 1 to 6"},
      {{"--variation", "4", "--census"}, "needs --joker"},
      {{"--joker", "7", "--census"}, "only with --variation 4"},
      {{"--variation", "4", "--joker", "X", "--census"}, "--joker \"X\" is not a rank"},
      {{"--variation", "5", "--trump", "X", "--census"}, "not a suit"},
      {{"--variation", "5", "--census"}, "needs --trump SUIT"},
      {{"--trump", "H", "--census"}, "only with --variation 5"},
      {{"--census", "--census"}, "only one action"},
      // A second action is named before anything wrong after it.
      {{"--census", "--help", "--frobnicate"}, "only one action at a time (--help came after"},
      {{"--census", "--category"}, "only one action at a time (--category came after"},
      {{"--compare", "AS KH QD", "2S 3S 4S", "--compare", "bad"}, "only one action"},
      {{"--frobnicate"}, "unknown argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2);
    // The reason is looked for as a part of the error text, so the wording around it can change
    // freely.
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Help is not a refusal: it ends with 0 and writes to standard output.
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--census"), std::string::npos);
}

}  // namespace
}  // namespace zv::test
