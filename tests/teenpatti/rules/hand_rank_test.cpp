// The hand evaluator: the classic order, the census of all 22100 hands,
// Muflis's reversed order and wild cards in every variation.
#include "teenpatti/rules/hand_rank.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zv::teenpatti::rules {
namespace {

// Tests the evaluator against independent answers: a hand-ordered list of hands, the known counts
// of the whole deck, and a search that tries each possible substitute for a wild card. Hands are
// written as text and read here, where a mistyped one throws instead of giving a misleading
// result. RoundRules carries the wild cards and whether the lowest hand wins, so the same evaluate
// and compareHands serve each variation. Classic rules are the yardstick: a wild hand is right
// when it equals some plain hand ranked under them.
Hand hand(const char* text) {
  const auto h = parseHand(text);
  if (!h) throw std::invalid_argument(std::string("not a hand: ") + text);
  return *h;
}

const RoundRules kClassic = roundRules(Variation::Classic);
const RoundRules kMuflis = roundRules(Variation::Muflis);

// Every category with its count over the 22100 hands, under the rules.
std::map<Category, int> census(const RoundRules& rules) {
  // Counting upwards with a < b < c visits each set of three cards once, whatever its order: 52 *
  // 51 * 50 / 6 = 22100 hands.
  std::map<Category, int> counts;
  for (int a = 0; a < kDeckSize; ++a)
    for (int b = a + 1; b < kDeckSize; ++b)
      for (int c = b + 1; c < kDeckSize; ++c) ++counts[evaluate(Hand{a, b, c}, rules).category];
  return counts;
}

// Classic hands, strongest first, each strictly beating the next.
const char* const kStrongestFirst[] = {
    "AS AH AD", "KS KH KC", "2S 2H 2D",              // trails by rank
    "AS KS QS", "AH 2H 3H", "KD QD JD", "4C 3C 2C",  // pure sequences: A-K-Q, then A-2-3
    "AS KH QD", "AS 2H 3D", "KS QH JD", "5S 4H 3D", "4S 3H 2D",              // sequences
    "AS KS JS", "AS KS 2S", "AS 4S 2S", "KS QS TS", "5H 3H 2H",              // colours, high to low
    "AS AH KD", "AS AH 2D", "KS KH AD", "KS KH QD", "2S 2H AD", "2S 2H 3D",  // pairs, then kicker
    "AS KH JD", "AS KH 2D", "AS 4H 2D", "KS QH TD", "5S 3H 2D",              // high cards
};

TEST(TeenPattiHands, CategoriesAndRanksOrderEveryHandFromTrailToHighCard) {
  // Only neighbours in the list are compared. A hand put in the wrong place fails against the one
  // beside it.
  const std::size_t n = std::size(kStrongestFirst);
  for (std::size_t i = 0; i + 1 < n; ++i)
    EXPECT_EQ(compareHands(hand(kStrongestFirst[i]), hand(kStrongestFirst[i + 1]), kClassic), 1)
        << kStrongestFirst[i] << " beats " << kStrongestFirst[i + 1];
  struct Case {
    // Several hands are given out of order, since the category must not depend on it. K-A-2 is no
    // run, so suited it is a colour and offsuit a high card.
    const char* hand;
    Category category;
  } cases[] = {
      {"AS AH AD", Category::Trail},        {"QS KS AS", Category::PureSequence},
      {"3H AH 2H", Category::PureSequence}, {"KS AS 2S", Category::Colour},
      {"KS AH 2D", Category::HighCard},     {"QS KH JD", Category::Sequence},
      {"9D 7D 2D", Category::Colour},       {"9D 9C 2D", Category::Pair},
      {"9D 8C 6D", Category::HighCard},
  };
  for (const auto& c : cases)
    EXPECT_EQ(evaluate(hand(c.hand), kClassic).category, c.category) << c.hand;
}

TEST(TeenPattiHands, SuitsNeverBreakATie) {
  const char* const ties[][2] = {
      {"AS KH QD", "AC KD QH"}, {"AS KS JS", "AH KH JH"}, {"7S 7H 2D", "7C 7D 2S"},
      {"AS KH 9D", "AH KC 9S"}, {"5S 5H 5D", "5C 5S 5H"}, {"KS AH 2D", "AS KD 2C"},
  };
  for (const auto& t : ties) EXPECT_EQ(compareHands(hand(t[0]), hand(t[1]), kClassic), 0) << t[0];
}

TEST(TeenPattiHands, TheCensusOfTheDeckMatchesTheKnownCounts) {
  // The counts can be worked out: 13 * 4 trails; 12 runs in 4 suits, 48 pure; 12 * (64 - 4) = 720
  // mixed; 4 * 286 suited hands less the 48 pure runs, 1096 colours; 13 * 6 * 48 = 3744 pairs; and
  // the remaining 16440 are high cards.
  const std::map<Category, int> known = {
      {Category::Trail, 52},    {Category::PureSequence, 48}, {Category::Sequence, 720},
      {Category::Colour, 1096}, {Category::Pair, 3744},       {Category::HighCard, 16440},
  };
  EXPECT_EQ(census(kClassic), known);
  EXPECT_EQ(census(kMuflis), known) << "Muflis changes who wins, not what a hand is";
}

TEST(TeenPattiHands, MuflisReversesTheWholeOrder) {
  std::vector<Hand> hands;
  for (const char* h : kStrongestFirst) hands.push_back(hand(h));
  // Both orders of each pair are compared, and each hand with itself, where the result must be 0
  // under both rules.
  for (const Hand& a : hands)
    for (const Hand& b : hands)
      EXPECT_EQ(compareHands(a, b, kMuflis), -compareHands(a, b, kClassic))
          << handText(a) << " against " << handText(b);
  EXPECT_EQ(compareHands(hand("5S 3H 2D"), hand("AS KH JD"), kMuflis), 1);
  // 4-3-2 counts as a sequence, which beats ace high in the classic order and so loses to it here.
  // The lowest hand is therefore 5-3-2 offsuit.
  EXPECT_EQ(compareHands(hand("4S 3H 2D"), hand("AS KH JD"), kMuflis), -1)
      << "a run is no high card, even in Muflis";
}

// The best hand a wild card can stand for, found by trying every card the
// hand does not hold in place of each wild: what evaluate must agree with.
HandRank bruteForce(const Hand& h, const RoundRules& rules) {
  // Marks whether best holds a candidate yet, so that its initial value is never compared with a
  // real hand.
  bool found = false;
  HandRank best;
  auto consider = [&](const Hand& real) {
    // Candidates are ranked under classic rules, so a substitute counts as the card it shows, even
    // when its rank is wild in this round.
    const HandRank r = evaluate(real, kClassic);
    if (!found || (rules.lowWins ? r.value() < best.value() : r.value() > best.value())) best = r;
    found = true;
  };
  std::vector<std::size_t> wild;
  for (std::size_t i = 0; i < h.size(); ++i)
    if (rules.isWild(h[i])) wild.push_back(i);
  auto holds = [](const Hand& x, int code, std::size_t upTo) {
    for (std::size_t i = 0; i < upTo; ++i)
      if (x[i] == code) return true;
    return false;
  };
  // After the loop below, the real cards fill the front in their old order. Places beyond them
  // still hold copies from the hand and must not be read.
  Hand real = h;
  // Real cards first, so that "holds" can look at a prefix.
  std::size_t next = 0;
  for (std::size_t i = 0; i < h.size(); ++i)
    if (!rules.isWild(h[i])) real[next++] = h[i];
  // Only the two real cards are ruled out, so the wild card may also stand for itself.
  if (wild.size() == 1) {
    for (int x = 0; x < kDeckSize; ++x)
      if (!holds(real, x, 2)) consider(Hand{real[0], real[1], x});
  } else if (wild.size() == 2) {
    // Starting y above x tries each pair of substitutes once and never the same card twice. The
    // real card is left out of both.
    for (int x = 0; x < kDeckSize; ++x)
      for (int y = x + 1; y < kDeckSize; ++y)
        if (x != real[0] && y != real[0]) consider(Hand{real[0], x, y});
  } else if (wild.size() == 3) {
    // With no real card left the search covers the whole deck, 22100 hands for a single
    // evaluation.
    for (int x = 0; x < kDeckSize; ++x)
      for (int y = x + 1; y < kDeckSize; ++y)
        for (int z = y + 1; z < kDeckSize; ++z) consider(Hand{x, y, z});
  } else {
    consider(h);
  }
  return best;
}

TEST(TeenPattiHands, AWildCardStandsForTheCardThatMakesTheBestHand) {
  const RoundRules royal = roundRules(Variation::Royal);
  const RoundRules ak47 = roundRules(Variation::AK47);
  const RoundRules joker7 = roundRules(Variation::Joker, {.jokerCard = *parseCard("7D")});
  const RoundRules hukumHearts = roundRules(Variation::Hukum, {.trumpSuit = kHearts});
  struct Case {
    const char* what;
    // Held by reference, so the rules above have to outlive the table.
    const RoundRules& rules;
    const char* hand;
    Category category;
    const char* sameAs;  // a hand without wild cards that ranks the same
  } cases[] = {
      {"Royal: a king makes the pair a trail", royal, "KS 9H 9D", Category::Trail, "9S 9H 9D"},
      {"Royal: a jack and a king with an ace: three aces", royal, "JC AS KS", Category::Trail,
       "AS AH AD"},
      {"Royal: a jack tops a suited ten and nine", royal, "JC TS 9S", Category::PureSequence,
       "JS TS 9S"},
      {"Royal: a queen completes a suited run", royal, "QD 9S 8S", Category::PureSequence,
       "TS 9S 8S"},
      {"Royal: two faces and a two: three twos", royal, "KH JD 2C", Category::Trail, "2S 2H 2D"},
      {"Royal: three faces: three aces", royal, "KH QD JC", Category::Trail, "AS AH AD"},
      {"Royal: two far apart suited: colour with an ace", royal, "QH 8D 3D", Category::Colour,
       "AD 8D 3D"},
      {"Royal: two far apart offsuit: pair of the higher", royal, "QH 8D 3C", Category::Pair,
       "8S 8H 3C"},
      {"Royal: a gap filled in the middle", royal, "KC 5S 3H", Category::Sequence, "5S 4D 3H"},
      {"Royal: A-2 suited takes the 3 of the A-2-3 run", royal, "JD AS 2S", Category::PureSequence,
       "AS 2S 3S"},
      {"AK47: 4 and 7 with a five", ak47, "4S 7H 5D", Category::Trail, "5S 5H 5D"},
      {"AK47: an ace makes the pair a trail", ak47, "AS QH QD", Category::Trail, "QS QH QD"},
      {"AK47: an unwild pair stays", ak47, "9S 9H 2D", Category::Pair, "9S 9H 2D"},
      {"Joker 7: the joker rank pairs", joker7, "7C QS 5H", Category::Pair, "QC QS 5H"},
      {"Joker 7: any suit of the rank", joker7, "7S 6H 5H", Category::PureSequence, "7H 6H 5H"},
      {"Joker 7: three sevens are three aces", joker7, "7S 7H 7C", Category::Trail, "AS AH AD"},
      {"Hukum hearts: a trump card makes the run", hukumHearts, "2H KS QD", Category::Sequence,
       "AH KS QD"},
      {"Hukum hearts: no trump, no change", hukumHearts, "2S KS QD", Category::HighCard,
       "2S KS QD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HandRank r = evaluate(hand(c.hand), c.rules);
    EXPECT_EQ(r.category, c.category);
    // The substitute shown in sameAs is the best one. For a wild jack with TS 9S, the jack of
    // spades gives J-T-9, which beats the T-9-8 that an eight would give. This compares the full
    // rank, not just the category.
    EXPECT_EQ(r, evaluate(hand(c.sameAs), kClassic));
    // The search confirms the expected hand as well, so a wrong row in the table would fail here
    // too.
    EXPECT_EQ(r, bruteForce(hand(c.hand), c.rules));
  }
}

TEST(TeenPattiHands, EveryWildHandOfEveryVariationMatchesTheBestCardByCard) {
  // Every hand with one or two wild cards, against every completion tried in turn.
  std::vector<RoundRules> all = {roundRules(Variation::Royal), roundRules(Variation::AK47),
                                 roundRules(Variation::Joker, {.jokerCard = 0}),
                                 roundRules(Variation::Hukum, {.trumpSuit = kClubs})};
  // The lowest wins with wild cards too: Muflis's order on Royal's wild cards.
  RoundRules lowRoyal = roundRules(Variation::Royal);
  // Set by hand, because Muflis has no wild cards of its own and would not exercise the search for
  // the lowest hand.
  lowRoyal.lowWins = true;
  all.push_back(lowRoyal);
  for (const RoundRules& rules : all) {
    int checked = 0;
    for (int a = 0; a < kDeckSize; ++a)
      for (int b = a + 1; b < kDeckSize; ++b)
        for (int c = b + 1; c < kDeckSize; ++c) {
          const Hand h{a, b, c};
          const int wild = rules.isWild(a) + rules.isWild(b) + rules.isWild(c);
          // Without a wild card there is nothing to substitute. With three, each hand would have
          // the same answer at the cost of a full search; other tests here cover that case.
          if (wild == 0 || wild == 3) continue;
          ++checked;
          // An assertion rather than an expectation, so that a broken rule stops at the first hand
          // instead of reporting thousands.
          ASSERT_EQ(evaluate(h, rules), bruteForce(h, rules))
              << handText(h) << (rules.lowWins ? " (lowest wins)" : "");
        }
    // Guards against a loop that passes because it found no wild cards. The joker round has the
    // fewest: 4 * 1128 hands with one and 6 * 48 with two, 4800 in all.
    EXPECT_GT(checked, 1000);
  }
}

TEST(TeenPattiHands, WhenTheLowestWinsAWildCardDodgesRunsColoursAndPairs) {
  // Drawing the king of spades makes the kings of all four suits wild, not just that card.
  RoundRules low = roundRules(Variation::Joker, {.jokerCard = *parseCard("KS")});
  low.lowWins = true;
  // An ace or a four would complete a run and a two or a three would make a pair, so the lowest
  // choice is a five, in a suit other than hearts.
  EXPECT_EQ(evaluate(hand("KS 3H 2H"), low), evaluate(hand("5S 3H 2C"), kClassic));
  EXPECT_EQ(evaluate(hand("KS 4D 3D"), low), evaluate(hand("6C 4D 3D"), kClassic))
      << "neither the 2 nor the 5 (runs), the 3 or the 4 (pairs), nor a diamond (colour)";
  EXPECT_EQ(evaluate(hand("KS KH KD"), low), evaluate(hand("5S 3H 2D"), kClassic))
      << "three wild cards: the lowest hand there is";
  // Code 11 is the king of spades, the same draw as above; only the direction of winning differs.
  EXPECT_EQ(evaluate(hand("KS KH KD"), roundRules(Variation::Joker, {.jokerCard = 11})),
            evaluate(hand("AS AH AD"), kClassic))
      << "three wild cards: the highest hand there is";
}

TEST(TeenPattiHands, EachVariationHasItsOwnWildCardsAndAsksForItsDraw) {
  // Adds up isWild over the deck. Royal gives 3 ranks * 4 suits = 12, AK47 gives 4 * 4 = 16, a
  // joker the 4 cards of its rank, and a trump suit its 13 cards.
  auto wildCount = [](const RoundRules& r) {
    int n = 0;
    for (int code = 0; code < kDeckSize; ++code) n += r.isWild(code);
    return n;
  };
  EXPECT_EQ(wildCount(roundRules(Variation::Classic)), 0);
  EXPECT_EQ(wildCount(kMuflis), 0);
  EXPECT_TRUE(kMuflis.lowWins);
  EXPECT_EQ(wildCount(roundRules(Variation::Royal)), 12);
  EXPECT_EQ(wildCount(roundRules(Variation::AK47)), 16);
  const RoundRules joker = roundRules(Variation::Joker, {.jokerCard = *parseCard("9C")});
  EXPECT_EQ(wildCount(joker), 4);
  EXPECT_TRUE(joker.isWild(*parseCard("9H")));
  const RoundRules hukum = roundRules(Variation::Hukum, {.trumpSuit = kDiamonds});
  EXPECT_EQ(wildCount(hukum), 13);
  EXPECT_TRUE(hukum.isWild(*parseCard("2D")));
  // The code for no card must not pass as a trump, although a suit is set.
  EXPECT_FALSE(hukum.isWild(kNoCard));
  for (int code : {*parseCard("AH"), *parseCard("KC"), *parseCard("4S"), *parseCard("7D")})
    EXPECT_TRUE(roundRules(Variation::AK47).isWild(code));

  // Joker rules need a drawn card, so leaving the draw out throws. The next two draws lie one past
  // the end: card codes stop at 51 and suits at 3.
  EXPECT_THROW(roundRules(Variation::Joker), std::invalid_argument);
  EXPECT_THROW(roundRules(Variation::Joker, {.jokerCard = 52}), std::invalid_argument);
  EXPECT_THROW(roundRules(Variation::Hukum, {.trumpSuit = 4}), std::invalid_argument);
  // Numbers 0 and 7 name no variation and give an empty result; 6 is AK47.
  EXPECT_FALSE(variationOf(0));
  EXPECT_FALSE(variationOf(7));
  EXPECT_EQ(variationName(*variationOf(6)), std::string("AK47"));

  const Uniform uniform = seededUniform(3);
  for (int i = 0; i < 50; ++i) {
    // A draw fills only what its variation uses: Joker gets a card, Hukum a suit and no card, and
    // AK47 below gets no card either.
    const RoundDraw j = drawRound(Variation::Joker, uniform),
                    h = drawRound(Variation::Hukum, uniform);
    EXPECT_TRUE(isCard(j.jokerCard));
    EXPECT_TRUE(h.trumpSuit >= 0 && h.trumpSuit < kSuits);
    EXPECT_EQ(h.jokerCard, kNoCard);
    // What was drawn must be accepted as it is, since roundRules throws on a draw out of range.
    EXPECT_NO_THROW(roundRules(Variation::Joker, j));
  }
  EXPECT_EQ(drawRound(Variation::AK47, uniform).jokerCard, kNoCard);
}

}  // namespace
}  // namespace zv::teenpatti::rules
