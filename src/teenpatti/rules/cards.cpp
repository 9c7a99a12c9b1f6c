/*
 * Converts cards between codes and text, and builds and shuffles decks. Parsing narrows from hand
 * to card to rank and suit, and a failure at a lower level makes the whole hand fail. Shuffling
 * takes its randomness through a Uniform passed in, so the same code runs on libsodium or on a
 * seeded sequence.
 */
#include "teenpatti/rules/cards.h"

#include <sodium.h>

#include <cctype>
#include <stdexcept>
#include <utility>

namespace zv::teenpatti::rules {

namespace {
// The position of a letter is its rank, so T at index 8 must agree with kTen; kSuitLetters works
// the same way for suits.
constexpr std::string_view kRankLetters = "23456789TJQKA";
constexpr std::string_view kSuitLetters = "SHDC";

char upper(char c) {
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
bool blank(char c) {
  return c == ' ' || c == '\t' || c == ',';
}
}  // namespace

int parseRank(std::string_view text) {
  if (text == "10") return kTen;
  if (text.size() != 1) return -1;
  const auto at = kRankLetters.find(upper(text[0]));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int parseSuit(std::string_view text) {
  if (text.size() != 1) return -1;
  const auto at = kSuitLetters.find(upper(text[0]));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::optional<int> parseCard(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  // The last character is the suit and the rest the rank, which lets "10D" split into "10" and
  // "D".
  const int rank = parseRank(text.substr(0, text.size() - 1));
  const int suit = parseSuit(text.substr(text.size() - 1));
  if (rank < 0 || suit < 0) return std::nullopt;
  return cardOf(rank, suit);
}

std::optional<Hand> parseHand(std::string_view text) {
  Hand hand{};
  std::size_t n = 0, i = 0;
  while (i < text.size()) {
    if (blank(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !blank(text[end])) ++end;
    const auto card = parseCard(text.substr(i, end - i));
    // A fourth card is refused here, before hand[n] could be written past the array.
    if (!card || n == kHandSize) return std::nullopt;
    for (std::size_t k = 0; k < n; ++k)
      if (hand[k] == *card) return std::nullopt;
    hand[n++] = *card;
    i = end;
  }
  if (n != kHandSize) return std::nullopt;
  return hand;
}

char rankLetter(int rank) {
  return rank >= 0 && rank < kRanks ? kRankLetters[static_cast<std::size_t>(rank)] : '?';
}

char suitLetter(int suit) {
  return suit >= 0 && suit < kSuits ? kSuitLetters[static_cast<std::size_t>(suit)] : '?';
}

std::string cardText(int code) {
  if (!isCard(code)) return "-";
  return {rankLetter(rankOf(code)), suitLetter(suitOf(code))};
}

std::string handText(const Hand& hand) {
  std::string out;
  for (int code : hand) {
    if (!out.empty()) out += ' ';
    out += cardText(code);
  }
  return out;
}

// ---- the deck and the shuffle ----------------------------------------------------------

Uniform sodiumUniform() {
  // sodium_init returns 1 when the library is already running, so only a negative result is a
  // failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  return [](std::uint32_t n) { return randombytes_uniform(n); };
}

Uniform seededUniform(std::uint64_t seed) {
  // splitmix64, with rejection so that every value in [0, n) is equally likely.
  return [state = seed](std::uint32_t n) mutable {
    // Returns early without advancing the state, and keeps n = 0 away from the modulo below.
    if (n <= 1) return std::uint32_t{0};
    // The limit is a multiple of n. For n = 52 the remainder is 15, so the top 16 values are drawn
    // again.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    for (;;) {
      std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      z ^= z >> 31;
      if (z < limit) return static_cast<std::uint32_t>(z % n);
    }
  };
}

Deck orderedDeck() {
  Deck deck{};
  for (int i = 0; i < kDeckSize; ++i) deck[static_cast<std::size_t>(i)] = i;
  return deck;
}

void shuffle(Deck& deck, const Uniform& uniform) {
  for (std::size_t i = deck.size() - 1; i > 0; --i) {
    // The bound is i + 1 so that a card may stay where it is; with i alone some orders could never
    // come up.
    const std::size_t j = uniform(static_cast<std::uint32_t>(i + 1));
    if (j > i) throw std::out_of_range("the random source went past its bound");
    std::swap(deck[i], deck[j]);
  }
}

Deck shuffledDeck(const Uniform& uniform) {
  Deck deck = orderedDeck();
  shuffle(deck, uniform);
  return deck;
}

}  // namespace zv::teenpatti::rules
