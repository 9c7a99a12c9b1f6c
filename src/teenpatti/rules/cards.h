#pragma once
// Teen Patti cards and the deck: card codes, their ranks and suits, the
// short text form ("AS", "TD") and a Fisher-Yates shuffle over a uniform
// source (libsodium's in play, a seeded one in tests).
//
// The card codes are those of the room messages (wire/teenpatti/card_codes.h):
// rank = code % 13 (0 the two ... 12 the ace), suit = code / 13 (0 spades,
// 1 hearts, 2 diamonds, 3 clubs), -1 no card.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "wire/teenpatti/card_codes.h"

namespace zv::teenpatti::rules {

using wire::teenpatti::cardOf;
using wire::teenpatti::isCard;
using wire::teenpatti::kDeckSize;
using wire::teenpatti::kNoCard;
using wire::teenpatti::kRanks;
using wire::teenpatti::kSuits;
using wire::teenpatti::rankOf;
using wire::teenpatti::suitOf;
inline constexpr int kHandSize = 3;

inline constexpr int kTwo = 0, kTen = 8, kJack = 9, kQueen = 10, kKing = 11, kAce = 12;
inline constexpr int kSpades = 0, kHearts = 1, kDiamonds = 2, kClubs = 3;

using Hand = std::array<int, kHandSize>;
using Deck = std::array<int, kDeckSize>;

// ---- text form ------------------------------------------------------------------------

// A rank letter (A K Q J T 9 ... 2, either case; "10" for the ten) or -1.
int parseRank(std::string_view text);
// A suit letter (S H D C, either case) or -1.
int parseSuit(std::string_view text);
// A card as rank then suit ("AS", "th", "10D"); nullopt when it is not one.
std::optional<int> parseCard(std::string_view text);
// Three distinct cards separated by blanks ("AS KH TD"); nullopt otherwise.
std::optional<Hand> parseHand(std::string_view text);
char rankLetter(int rank);
char suitLetter(int suit);
// "AS" for the ace of spades; "-" for no card.
std::string cardText(int code);
std::string handText(const Hand& hand);

// ---- the deck and the shuffle ----------------------------------------------------------

// A uniform whole number in [0, n) for n >= 1.
using Uniform = std::function<std::uint32_t(std::uint32_t n)>;

// libsodium's randombytes_uniform: the source of every real deal.
Uniform sodiumUniform();
// A reproducible source for tests and tools: the same seed, the same numbers
// on every machine.
Uniform seededUniform(std::uint64_t seed);

// The 52 codes in order, 0 to 51.
Deck orderedDeck();
// Fisher-Yates: every order equally likely when the source is uniform.
void shuffle(Deck& deck, const Uniform& uniform);
Deck shuffledDeck(const Uniform& uniform);

}  // namespace zv::teenpatti::rules
