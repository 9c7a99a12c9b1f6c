/*
 * Turns a variation into the rules that hands are ranked by. drawRound comes first and its result
 * goes to roundRules for the same variation, which packs the wild cards into a 64-bit mask that
 * RoundRules::isWild tests by card code.
 */
#include "teenpatti/rules/variation.h"

#include <stdexcept>

namespace zv::teenpatti::rules {

namespace {
constexpr int kFour = 2, kSeven = 5;

std::uint64_t rankBits(int rank) {
  std::uint64_t bits = 0;
  // The one must be 64 bits wide before the shift, since codes run up to 51.
  for (int suit = 0; suit < kSuits; ++suit) bits |= std::uint64_t{1} << cardOf(rank, suit);
  return bits;
}
std::uint64_t suitBits(int suit) {
  std::uint64_t bits = 0;
  for (int rank = 0; rank < kRanks; ++rank) bits |= std::uint64_t{1} << cardOf(rank, suit);
  return bits;
}
}  // namespace

std::optional<Variation> variationOf(int number) {
  // The range is checked before the cast, so a number from outside never becomes an unnamed
  // Variation.
  if (number < kFirstVariation || number > kLastVariation) return std::nullopt;
  return static_cast<Variation>(number);
}

const char* variationName(Variation v) {
  switch (v) {
    case Variation::Classic:
      return "Classic";
    case Variation::Muflis:
      return "Muflis";
    case Variation::Royal:
      return "Royal";
    case Variation::Joker:
      return "Joker";
    case Variation::Hukum:
      return "Hukum";
    case Variation::AK47:
      return "AK47";
  }
  return "";
}

bool drawsJoker(Variation v) {
  return v == Variation::Joker;
}

bool drawsTrump(Variation v) {
  return v == Variation::Hukum;
}

RoundDraw drawRound(Variation v, const Uniform& uniform) {
  RoundDraw draw;
  // At most one of the two draws happens; the other field keeps its -1.
  if (drawsJoker(v)) draw.jokerCard = static_cast<int>(uniform(kDeckSize));
  if (drawsTrump(v)) draw.trumpSuit = static_cast<int>(uniform(kSuits));
  return draw;
}

RoundRules roundRules(Variation v, const RoundDraw& draw) {
  RoundRules rules;
  switch (v) {
    case Variation::Classic:
      break;
    case Variation::Muflis:
      rules.lowWins = true;
      break;
    case Variation::Royal:
      rules.wild = rankBits(kJack) | rankBits(kQueen) | rankBits(kKing);
      break;
    case Variation::Joker:
      if (!isCard(draw.jokerCard))
        throw std::invalid_argument("a Joker round needs its joker card");
      // Only the rank is used: joker code 14 has rank 1, so codes 1, 14, 27 and 40 become wild.
      rules.wild = rankBits(rankOf(draw.jokerCard));
      break;
    case Variation::Hukum:
      // The default trump of -1 is caught here, before suitBits could shift by a negative amount.
      if (draw.trumpSuit < 0 || draw.trumpSuit >= kSuits)
        throw std::invalid_argument("a Hukum round needs its trump suit");
      rules.wild = suitBits(draw.trumpSuit);
      break;
    case Variation::AK47:
      rules.wild = rankBits(kAce) | rankBits(kKing) | rankBits(kFour) | rankBits(kSeven);
      break;
    default:
      throw std::invalid_argument("not a variation");
  }
  return rules;
}

}  // namespace zv::teenpatti::rules
