#pragma once
// The pot of a show shared among its tied winners: the house commission
// first (a whole-number percent, truncated, so the house never takes a
// fraction of a chip), the rest evenly, and the chips that do not divide
// evenly to the tied winner who sits first after the dealer. Every chip of
// the pot is accounted for: commission plus shares equals the pot.
#include <array>
#include <cstdint>
#include <span>

namespace zv::teenpatti::rules {

inline constexpr int kMaxPlayers = 6;

struct PotSplit {
  std::int64_t commission = 0;
  std::array<std::int64_t, kMaxPlayers> shares{};  // one per winner, in the order given
  int winners = 0;
};

// Splits pot among the winners' seats (1 to kMaxPlayers distinct seats in
// 0..seatCount-1, any order). Seats are numbered in turn order, so the seat
// after the dealer's is dealerSeat + 1, round the table. Throws
// std::invalid_argument on a negative pot, a percent outside 0-100 or bad seats.
PotSplit splitPot(std::int64_t pot, int commissionPercent, std::span<const int> winnerSeats,
                  int dealerSeat, int seatCount);

}  // namespace zv::teenpatti::rules
