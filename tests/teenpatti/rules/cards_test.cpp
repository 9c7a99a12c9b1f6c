// Cards and the deck: codes, the short text form and the shuffle.
#include "teenpatti/rules/cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zv::teenpatti::rules {
namespace {

// Checks the card codes, the reading and writing of cards and hands, and the shuffle. The shuffle
// takes its random numbers from a function that receives a bound and returns a number below it, so
// tests can pass a fixed rule, a seeded source or the cryptographic one. Fixed rules make the
// swaps traceable, the seeded source makes the spread repeatable, and the cryptographic source is
// checked only for what holds whatever it draws.
TEST(TeenPattiCards, CodesAreRankPlusThirteenTimesSuitAsThePicturesHaveThem) {
  struct Case {
    const char* text;
    int code, rank, suit;
  } cases[] = {
      {"2S", 0, kTwo, kSpades},   {"TS", 8, kTen, kSpades},     {"AS", 12, kAce, kSpades},
      {"2H", 13, kTwo, kHearts},  {"KD", 37, kKing, kDiamonds}, {"AC", 51, kAce, kClubs},
      {"jh", 22, kJack, kHearts}, {"10C", 47, kTen, kClubs},    {"QD", 36, kQueen, kDiamonds},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Reading accepts small letters and 10 as well as T. "jh" is rank 9 plus 13 for hearts, 22;
    // "10C" is 8 plus 39 for clubs, 47.
    EXPECT_EQ(parseCard(c.text), c.code);
    EXPECT_EQ(rankOf(c.code), c.rank);
    EXPECT_EQ(suitOf(c.code), c.suit);
    EXPECT_EQ(cardOf(c.rank, c.suit), c.code);
  }
  for (int code = 0; code < kDeckSize; ++code) EXPECT_EQ(parseCard(cardText(code)), code);
  EXPECT_EQ(cardText(kNoCard), "-");
}

TEST(TeenPattiCards, AHandIsThreeDifferentCardsAndAnythingElseIsRefused) {
  EXPECT_EQ(parseHand("AS KH TD"), (Hand{12, 24, 34}));
  EXPECT_EQ(parseHand("  as,kh  td "), (Hand{12, 24, 34}));
  EXPECT_EQ(handText(Hand{12, 24, 34}), "AS KH TD");
  // Besides wrong counts and repeated cards, this refuses cards without separators, a missing
  // suit, and 1 or 11 as a rank.
  for (const char* bad : {"", "AS KH", "AS KH TD 2C", "AS AS TD", "AS KH 1D", "AS KH TX", "ASKHTD",
                          "A KH TD", "11S KH TD"})
    EXPECT_FALSE(parseHand(bad)) << '"' << bad << '"';
}

TEST(TeenPattiDeck, TheShuffleDrawsFromEveryRemainingPlaceDownToTheLastTwo) {
  std::vector<std::uint32_t> bounds;
  Deck deck = orderedDeck();
  shuffle(deck, [&](std::uint32_t n) {
    bounds.push_back(n);
    return n - 1;  // always the card itself: the deck stays in order
  });
  ASSERT_EQ(bounds.size(), 51u);
  // The bounds run from 52 down to 2. A last place of one card needs no draw, hence 51 draws.
  for (std::size_t i = 0; i < bounds.size(); ++i) EXPECT_EQ(bounds[i], 52 - i);
  EXPECT_EQ(deck, orderedDeck());

  // Traced: card 0 goes to place 51 and card 51 comes to the top, then goes to place 50 as card 50
  // comes up, and so on until card 1 is left on top.
  shuffle(deck, [](std::uint32_t) { return 0u; });  // always the first place
  EXPECT_EQ(deck[0], 1) << "the first card moved to the end and the next took the top";
  EXPECT_EQ(deck[51], 0);
  // Returning the bound itself is one past the last permitted place, and the shuffle must throw
  // rather than swap there.
  EXPECT_THROW(shuffle(deck, [](std::uint32_t n) { return n; }), std::out_of_range);
}

TEST(TeenPattiDeck, ASeededSourceRepeatsItselfAndEveryCardReachesEveryPlaceEvenly) {
  EXPECT_EQ(shuffledDeck(seededUniform(7)), shuffledDeck(seededUniform(7)));
  EXPECT_NE(shuffledDeck(seededUniform(7)), shuffledDeck(seededUniform(8)));

  // Where the first and the last card land over many shuffles: 1000 times in
  // each place on average. A biased shuffle (a card never staying, the last
  // card drawn short) lands far outside these bounds.
  constexpr int kRounds = 52000;
  std::array<int, kDeckSize> first{}, last{};
  // One source serves all the rounds. Seeding anew inside the loop would deal the same deck each
  // time.
  const Uniform uniform = seededUniform(2027);
  for (int round = 0; round < kRounds; ++round) {
    const Deck deck = shuffledDeck(uniform);
    ++first[static_cast<std::size_t>(std::find(deck.begin(), deck.end(), 0) - deck.begin())];
    ++last[static_cast<std::size_t>(std::find(deck.begin(), deck.end(), 51) - deck.begin())];
  }
  for (int place = 0; place < kDeckSize; ++place) {
    // 52000 rounds over 52 places average 1000, with a standard deviation of about 31, so 150 is
    // nearly five deviations. The fixed seed makes the outcome repeatable.
    EXPECT_NEAR(first[static_cast<std::size_t>(place)], 1000, 150) << "card 0 at " << place;
    EXPECT_NEAR(last[static_cast<std::size_t>(place)], 1000, 150) << "card 51 at " << place;
  }
}

TEST(TeenPattiDeck, TheCryptographicSourceDealsEveryCardOnce) {
  const Uniform uniform = sodiumUniform();
  const Deck a = shuffledDeck(uniform), b = shuffledDeck(uniform);
  Deck sorted = a;
  std::sort(sorted.begin(), sorted.end());
  // Sorting must give back the full ordered deck, which rules out both a lost and a repeated card.
  EXPECT_EQ(sorted, orderedDeck());
  EXPECT_NE(a, b) << "two shuffles in a row gave the same order";
  for (std::uint32_t n : {1u, 2u, 52u}) EXPECT_LT(uniform(n), n);
}

}  // namespace
}  // namespace zv::teenpatti::rules
