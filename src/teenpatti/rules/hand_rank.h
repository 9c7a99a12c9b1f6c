#pragma once
// The one hand evaluator of every variation. Categories, best first: trail
// (three of a rank), pure sequence (a run in one suit), sequence, colour
// (one suit), pair, high card. Within a category hands go by their ranks,
// high to low; for runs A-K-Q is the highest, A-2-3 the second highest and
// K-A-2 is no run. Suits never break a tie.
//
// A wild card stands for whichever card makes the best hand (the lowest
// when the lowest wins); it never stands for a card the hand already holds.
// Evaluation allocates nothing: the room server runs it for every show.
#include <cstdint>

#include "teenpatti/rules/cards.h"
#include "teenpatti/rules/variation.h"

namespace zv::teenpatti::rules {

enum class Category : std::uint8_t {
  HighCard = 0,
  Pair = 1,
  Colour = 2,
  Sequence = 3,
  PureSequence = 4,
  Trail = 5,
};
inline constexpr int kCategories = 6;

// "trail", "pure sequence", "sequence", "colour", "pair", "high card".
const char* categoryName(Category c);

// A hand as it ranks in the classic order, wild cards resolved.
struct HandRank {
  Category category = Category::HighCard;
  std::uint16_t order = 0;  // within the category, higher is better in the classic order

  // The classic strength: comparable across categories, higher is better.
  constexpr std::uint32_t value() const {
    return (static_cast<std::uint32_t>(category) << 12) | order;
  }
  friend constexpr bool operator==(HandRank, HandRank) = default;
};

// The classic rank of three ranks (0-12, any order); suited says all three
// share a suit. Two equal ranks cannot be suited: they are treated as not.
HandRank rankOfRanks(int a, int b, int c, bool suited);

// The hand (three distinct card codes) as the round's rules rank it: wild
// cards take the best (for a lowest-wins round, the lowest) completion.
HandRank evaluate(const Hand& hand, const RoundRules& rules);

// Higher wins under the round's rules: the classic strength, or its
// reverse when the lowest hand wins. Equal strengths tie.
std::uint32_t strength(HandRank rank, const RoundRules& rules);

// 1 when a beats b, -1 when b beats a, 0 for a tie.
int compareHands(const Hand& a, const Hand& b, const RoundRules& rules);

}  // namespace zv::teenpatti::rules
