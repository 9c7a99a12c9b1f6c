// zenvora-hands: the Teen Patti hand evaluator from the command line, for
// scripts and for checking a ruling by hand. See --help.
#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "teenpatti/rules/cards.h"
#include "teenpatti/rules/hand_rank.h"
#include "teenpatti/rules/variation.h"

namespace {

using namespace zv::teenpatti::rules;

constexpr const char* kUsage = R"(usage: zenvora-hands [OPTIONS] ACTION

Ranks Teen Patti hands. A hand is one argument of three cards, each a rank
(A K Q J T 9 8 7 6 5 4 3 2) then a suit (S H D C): "AS KH TD".

actions (exactly one):
  --category HAND        print the hand's category on the last line: trail,
                         pure sequence, sequence, colour, pair or high card
  --compare HAND HAND    print each hand's category, then first, second or tie
                         on the last line
  --census               print every category with how many of the 22100
                         three-card hands fall in it, one a line
  --help                 print this text

options:
  --variation N          the variation the hands are ranked by (default 1):
                         1 Classic, 2 Muflis (the lowest hand wins),
                         3 Royal (every J, Q and K is wild),
                         4 Joker (every card of the joker's rank is wild),
                         5 Hukum (every card of the trump suit is wild),
                         6 AK47 (every A, K, 4 and 7 is wild)
  --joker RANK           the joker's rank, for variation 4 (A K Q ... 2)
  --trump SUIT           the trump suit, for variation 5 (S H D C)

A wild card counts as whichever card makes the best hand it can.
Exit status 0 on success, 2 on bad input.
)";

// Thrown by parse and caught in main, which prints why to standard error and exits with 2. The
// text is the bare complaint; main adds the program's name and the pointer to --help.
struct BadInput {
  std::string why;
};

// What parse hands to the rest of the program. The hands stand in the order typed: one for
// Category, two for Compare. A jokerRank or trumpSuit of -1 means the option was not given, so 0
// and up are real values.
struct Request {
  enum class Action { None, Help, Category, Compare, Census } action = Action::None;
  std::vector<Hand> hands;
  int variation = 1;
  int jokerRank = -1;
  int trumpSuit = -1;
};

// What each option takes, for the complaint when the words end before it.
std::string wanted(const std::string& flag) {
  // The last return serves --trump, the one value option not named above it. A new option that
  // takes a value needs its own line here, or its complaint would ask for a suit.
  if (flag == "--category") return "a hand";
  if (flag == "--compare") return "two hands";
  if (flag == "--variation") return "a number from 1 to 6";
  if (flag == "--joker") return "a rank";
  return "a suit";
}

Request parse(int argc, char** argv) {
  Request r;
  // The first fault, in the order of the words. An action after another
  // refuses itself but a switch cannot end the reading, so the fault is kept
  // here and wins over whatever the reading meets after it.
  std::optional<BadInput> fault;
  // Returns false whatever happens, so a handler can record a fault and reject its value in one
  // return statement.
  auto refuse = [&](std::string why) {
    if (!fault) fault = BadInput{std::move(why)};
    return false;
  };
  // Giving the same action twice is refused too: "--census --census" fails on the second word. The
  // flag handlers drop the result, so for them the stored fault is what makes parse fail.
  auto setAction = [&](Request::Action a, const std::string& name) {
    if (r.action != Request::Action::None)
      return refuse("only one action at a time (" + name + " came after another)");
    r.action = a;
    return true;
  };
  auto takeHand = [&](const std::string& text) {
    const auto hand = parseHand(text);
    if (!hand)
      return refuse("\"" + text +
                    "\" is not a hand: three different cards, rank then suit, like \"AS KH TD\"");
    r.hands.push_back(*hand);
    return true;
  };
  zv::cli::Options flags;
  flags.flag({"--help"}, [&] { setAction(Request::Action::Help, "--help"); })
      .flag({"-h"}, [&] { setAction(Request::Action::Help, "-h"); })
      .option({"--category"},
              [&](const std::string& v) {
                // The action is claimed before the hand is read, so after another action the
                // complaint is about the second action, even when the hand is malformed as well.
                return setAction(Request::Action::Category, "--category") && takeHand(v);
              })
      .values({"--compare"}, 2,
              [&](const std::string& v) {
                // The second hand follows the first; any other --compare is a second action.
                const bool second = r.action == Request::Action::Compare && r.hands.size() == 1;
                // The second hand must skip setAction, which would refuse it because Compare is
                // already set. Once two hands are stored, second is false again and a further
                // --compare is refused.
                return (second || setAction(Request::Action::Compare, "--compare")) && takeHand(v);
              })
      .flag({"--census"}, [&] { setAction(Request::Action::Census, "--census"); })
      .option({"--variation"},
              [&](const std::string& v) {
                // The length is tested first, so an empty value never reaches v[0] and "10" is not
                // taken for 1. variationOf then rejects a single character outside the range: "7"
                // gives 7, and a letter a number far beyond 6.
                if (v.size() != 1 || !variationOf(v[0] - '0'))
                  return refuse("--variation \"" + v + "\" is not a number from 1 to 6");
                r.variation = v[0] - '0';
                return true;
              })
      .option({"--joker"},
              [&](const std::string& v) {
                // A negative result means the text is no rank. It equals the "not given" mark, but
                // the fault recorded here is thrown before that mark is looked at.
                r.jokerRank = parseRank(v);
                return r.jokerRank >= 0 ||
                       refuse("--joker \"" + v + "\" is not a rank (A K Q J T 9 ... 2)");
              })
      .option({"--trump"}, [&](const std::string& v) {
        r.trumpSuit = parseSuit(v);
        return r.trumpSuit >= 0 || refuse("--trump \"" + v + "\" is not a suit (S H D C)");
      });
  using Kind = zv::cli::Options::Outcome::Kind;
  const auto read = flags.parse(zv::cli::Options::words(argc, argv));
  // Comes before the switch because a refused value also shows up in read.kind, where the message
  // would be the vaguer "cannot read".
  if (fault) throw *fault;
  switch (read.kind) {
    case Kind::Done:
      break;
    case Kind::NoValue: {
      // An action's flag is refused as a second action before its value is missed.
      const bool secondHand = r.action == Request::Action::Compare && r.hands.size() == 1;
      // With "--census --category" the complaint is the second action, not the missing hand. A
      // --compare that has one hand and lacks the other is exempt and gets "needs two hands".
      if ((read.flag == "--category" || read.flag == "--compare") &&
          r.action != Request::Action::None && !secondHand)
        throw BadInput{"only one action at a time (" + read.flag + " came after another)"};
      throw BadInput{read.flag + " needs " + wanted(read.flag)};
    }
    case Kind::Unknown:
      throw BadInput{"unknown argument \"" + read.flag + "\""};
    case Kind::BadValue:
    case Kind::Stopped:
      // Every option names its own fault and no flag stops the reading.
      throw BadInput{"cannot read " + read.flag + " \"" + read.value + "\""};
  }
  // The checks from here on need all the words read, which is why --joker may stand before or
  // after --variation 4.
  if (r.action == Request::Action::None)
    throw BadInput{"no action: give --category, --compare or --census"};
  // Safe to dereference: the number is either the default 1 or one that variationOf accepted
  // above.
  const Variation v = *variationOf(r.variation);
  // The two sides differ in both bad cases: a joker variation without a rank, and a rank without
  // that variation. drawsJoker then tells which message fits. The trump check below works the same
  // way.
  if (drawsJoker(v) != (r.jokerRank >= 0))
    throw BadInput{drawsJoker(v) ? "variation 4 (Joker) needs --joker RANK"
                                 : "--joker goes only with --variation 4"};
  if (drawsTrump(v) != (r.trumpSuit >= 0))
    throw BadInput{drawsTrump(v) ? "variation 5 (Hukum) needs --trump SUIT"
                                 : "--trump goes only with --variation 5"};
  // Both hands are dealt from one deck, so all nine pairs of cards are compared. A repeat inside
  // one hand was already refused when it was parsed.
  if (r.action == Request::Action::Compare)
    for (int a : r.hands[0])
      for (int b : r.hands[1])
        if (a == b) throw BadInput{"the two hands share the card " + cardText(a)};
  return r;
}

// Expects a request that parse returned, since the variation is dereferenced unchecked. The joker
// is wild by rank, so the spade is just a suit to complete the card. A trumpSuit of -1 is passed
// on as it is.
RoundRules rulesOf(const Request& r) {
  RoundDraw draw;
  if (r.jokerRank >= 0) draw.jokerCard = cardOf(r.jokerRank, kSpades);
  draw.trumpSuit = r.trumpSuit;
  return roundRules(*variationOf(r.variation), draw);
}

// Keeping a < b < c visits each set of three cards once, whatever their order: 52 * 51 * 50 / 6 =
// 22100 hands, which is also the sum of the printed counts.
void census(const RoundRules& rules) {
  std::array<long, kCategories> counts{};
  for (int a = 0; a < kDeckSize; ++a)
    for (int b = a + 1; b < kDeckSize; ++b)
      for (int c = b + 1; c < kDeckSize; ++c)
        ++counts[static_cast<std::size_t>(evaluate(Hand{a, b, c}, rules).category)];
  // Counts down so that the strongest category of the classic order, trail, comes first. A
  // category no hand falls in is still printed, with 0.
  for (int cat = kCategories - 1; cat >= 0; --cat)
    std::cout << categoryName(static_cast<Category>(cat)) << ' '
              << counts[static_cast<std::size_t>(cat)] << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  Request r;
  try {
    r = parse(argc, argv);
  } catch (const BadInput& e) {
    // Goes to standard error, so a script reading standard output gets nothing on bad input.
    std::cerr << "zenvora-hands: " << e.why << "\n(zenvora-hands --help lists the arguments)\n";
    return 2;
  }
  const RoundRules rules = rulesOf(r);
  switch (r.action) {
    case Request::Action::Help:
      std::cout << kUsage;
      break;
    case Request::Action::Category:
      std::cout << categoryName(evaluate(r.hands[0], rules).category) << '\n';
      break;
    case Request::Action::Compare: {
      std::cout << "first " << categoryName(evaluate(r.hands[0], rules).category) << '\n'
                << "second " << categoryName(evaluate(r.hands[1], rules).category) << '\n';
      // Only the sign matters: above zero the first hand wins, below zero the second, and zero is
      // a tie. The rules are passed along because under Muflis the hand with the lower category
      // wins.
      const int verdict = compareHands(r.hands[0], r.hands[1], rules);
      std::cout << (verdict > 0 ? "first" : verdict < 0 ? "second" : "tie") << '\n';
      break;
    }
    case Request::Action::Census:
      census(rules);
      break;
    // Not reached, as parse throws when no action was given; the case keeps the switch complete.
    case Request::Action::None:
      break;
  }
  // The verdict of --compare is not in the exit status, which is 0 for first, second and tie
  // alike.
  return 0;
}
