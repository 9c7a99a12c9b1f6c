// The costs of a show on the room server: ranking one hand without wild
// cards, with one, two and three (AK47's wild cards), comparing two hands,
// and a shuffle from each source.
#include <benchmark/benchmark.h>

#include <vector>

#include "teenpatti/rules/cards.h"
#include "teenpatti/rules/hand_rank.h"
#include "teenpatti/rules/variation.h"

namespace {

using namespace zv::teenpatti::rules;

// Hands with exactly `wild` wild cards under AK47, dealt from a seeded deck.
std::vector<Hand> handsWith(int wild, const RoundRules& rules) {
  std::vector<Hand> hands;
  const Uniform uniform = seededUniform(11);
  while (hands.size() < 1024) {
    const Deck d = shuffledDeck(uniform);
    const Hand h{d[0], d[1], d[2]};
    if (rules.isWild(h[0]) + rules.isWild(h[1]) + rules.isWild(h[2]) == wild) hands.push_back(h);
  }
  return hands;
}

void evaluateHands(benchmark::State& state) {
  const RoundRules rules = roundRules(Variation::AK47);
  const auto hands = handsWith(static_cast<int>(state.range(0)), rules);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluate(hands[i++ & 1023], rules));
  }
}
BENCHMARK(evaluateHands)->DenseRange(0, 3)->ArgName("wild");

void compareTwo(benchmark::State& state) {
  const RoundRules rules = roundRules(Variation::Classic);
  const auto hands = handsWith(0, roundRules(Variation::AK47));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(compareHands(hands[i & 1023], hands[(i + 1) & 1023], rules));
    ++i;
  }
}
BENCHMARK(compareTwo);

void shuffleDeck(benchmark::State& state) {
  const Uniform uniform = state.range(0) ? sodiumUniform() : seededUniform(5);
  Deck deck = orderedDeck();
  for (auto _ : state) {
    shuffle(deck, uniform);
    benchmark::DoNotOptimize(deck);
  }
}
BENCHMARK(shuffleDeck)->Arg(0)->Arg(1)->ArgName("sodium");

}  // namespace

BENCHMARK_MAIN();
