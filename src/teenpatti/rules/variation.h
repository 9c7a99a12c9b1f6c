#pragma once
// The six variations of a Teen Patti round (the numbers of "GAME_VARIATION")
// and the rules a round plays by: whether the lowest hand wins and which
// cards are wild.
//
//   1 Classic  no wild cards; the highest hand wins
//   2 Muflis   no wild cards; the lowest hand wins (the order reversed)
//   3 Royal    every jack, queen and king is wild
//   4 Joker    a joker card is drawn for the round: every card of its rank is wild
//   5 Hukum    a trump suit is drawn for the round: every card of it is wild
//   6 AK47     every ace, king, four and seven is wild
#include <cstdint>
#include <optional>

#include "teenpatti/rules/cards.h"

namespace zv::teenpatti::rules {

enum class Variation : int { Classic = 1, Muflis = 2, Royal = 3, Joker = 4, Hukum = 5, AK47 = 6 };

inline constexpr int kFirstVariation = 1, kLastVariation = 6;

// The variation of a "GAME_VARIATION" number; nullopt outside 1-6.
std::optional<Variation> variationOf(int number);
constexpr int numberOf(Variation v) {
  return static_cast<int>(v);
}
// "Classic", "Muflis", "Royal", "Joker", "Hukum", "AK47": the names the table shows.
const char* variationName(Variation v);

// What a round draws before the deal: the joker card (Joker; only its rank
// counts) or the trump suit (Hukum). Other variations draw nothing.
struct RoundDraw {
  int jokerCard = kNoCard;
  int trumpSuit = -1;
};
bool drawsJoker(Variation v);
bool drawsTrump(Variation v);
// The joker from a full deck (apart from the deal: any of the 52 codes) or
// the trump suit, as the variation needs.
RoundDraw drawRound(Variation v, const Uniform& uniform);

// The rules of one round.
struct RoundRules {
  bool lowWins = false;
  std::uint64_t wild = 0;  // one bit per card code

  bool isWild(int code) const { return isCard(code) && ((wild >> code) & 1u) != 0; }
};

// The rules of a variation with its draw; throws std::invalid_argument when
// the variation needs a draw that is missing or not a card or a suit.
RoundRules roundRules(Variation v, const RoundDraw& draw = {});

}  // namespace zv::teenpatti::rules
