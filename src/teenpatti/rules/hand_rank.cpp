#include "teenpatti/rules/hand_rank.h"

#include <utility>

namespace zv::teenpatti::rules {

namespace {
constexpr std::uint32_t kTopValue = (std::uint32_t{kCategories - 1} << 12) | 0xFFFu;
constexpr int kFive = 3, kThree = 1;

// The better of two completions for the round: higher, or lower when the lowest wins.
HandRank better(HandRank a, HandRank b, bool lowWins) {
  if (lowWins) return b.value() < a.value() ? b : a;
  return b.value() > a.value() ? b : a;
}

// The best completion of the known ranks with the rest wild. A wild takes
// any rank; the hand can be suited only when every real card shares a suit
// and no two ranks repeat (a suit holds each rank once), and can always be
// left unsuited (a wild takes a suit no real card has, or one its rank
// lacks in the hand).
HandRank complete(const int* ranks, int known, bool realSuited, bool lowWins) {
  if (known == 0)
    return lowWins ? rankOfRanks(kFive, kThree, kTwo, false) : HandRank{Category::Trail, kAce};
  // Two wild cards beside one real card: nothing beats the trail of its rank.
  if (known == 1 && !lowWins)
    return HandRank{Category::Trail, static_cast<std::uint16_t>(ranks[0])};
  HandRank best;
  bool first = true;
  auto consider = [&](int a, int b, int c) {
    const bool distinct = a != b && b != c && a != c;
    const HandRank plain = rankOfRanks(a, b, c, false);
    best = first ? plain : better(best, plain, lowWins);
    first = false;
    if (realSuited && distinct) best = better(best, rankOfRanks(a, b, c, true), lowWins);
  };
  if (known == 2) {
    for (int r = 0; r < kRanks; ++r) consider(ranks[0], ranks[1], r);
  } else {
    for (int r = 0; r < kRanks; ++r)
      for (int s = r; s < kRanks; ++s) consider(ranks[0], r, s);
  }
  return best;
}
}  // namespace

const char* categoryName(Category c) {
  switch (c) {
    case Category::Trail:
      return "trail";
    case Category::PureSequence:
      return "pure sequence";
    case Category::Sequence:
      return "sequence";
    case Category::Colour:
      return "colour";
    case Category::Pair:
      return "pair";
    case Category::HighCard:
      return "high card";
  }
  return "";
}

HandRank rankOfRanks(int a, int b, int c, bool suited) {
  if (a < b) std::swap(a, b);
  if (b < c) std::swap(b, c);
  if (a < b) std::swap(a, b);
  auto make = [](Category cat, int order) {
    return HandRank{cat, static_cast<std::uint16_t>(order)};
  };
  if (a == c) return make(Category::Trail, a);
  if (a == b) return make(Category::Pair, a * kRanks + c);
  if (b == c) return make(Category::Pair, b * kRanks + a);
  // Distinct and sorted high to low: a run when the ends are two apart, or A-2-3.
  const bool lowAce = a == kAce && b == kThree && c == kTwo;
  if (a - c == 2 || lowAce) {
    // 4-3-2 lowest ... K-Q-J, then A-2-3, then A-K-Q highest.
    const int order = a == kAce ? (lowAce ? 10 : 11) : a - 2;
    return make(suited ? Category::PureSequence : Category::Sequence, order);
  }
  return make(suited ? Category::Colour : Category::HighCard, (a * kRanks + b) * kRanks + c);
}

HandRank evaluate(const Hand& hand, const RoundRules& rules) {
  int ranks[kHandSize];
  int known = 0, suit = -1;
  bool realSuited = true;
  for (int code : hand) {
    if (rules.isWild(code)) continue;
    ranks[known++] = rankOf(code);
    if (suit < 0)
      suit = suitOf(code);
    else if (suitOf(code) != suit)
      realSuited = false;
  }
  if (known == kHandSize) return rankOfRanks(ranks[0], ranks[1], ranks[2], realSuited);
  return complete(ranks, known, realSuited, rules.lowWins);
}

std::uint32_t strength(HandRank rank, const RoundRules& rules) {
  return rules.lowWins ? kTopValue - rank.value() : rank.value();
}

int compareHands(const Hand& a, const Hand& b, const RoundRules& rules) {
  const std::uint32_t sa = strength(evaluate(a, rules), rules);
  const std::uint32_t sb = strength(evaluate(b, rules), rules);
  return sa > sb ? 1 : (sa < sb ? -1 : 0);
}

}  // namespace zv::teenpatti::rules
