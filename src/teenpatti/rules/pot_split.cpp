/*
 * Checks its arguments, takes the commission off the pot and divides the rest by the number of
 * winners. All checks come before any arithmetic, so a bad call throws without a partial result.
 */
#include "teenpatti/rules/pot_split.h"

#include <stdexcept>

namespace zv::teenpatti::rules {

PotSplit splitPot(std::int64_t pot, int commissionPercent, std::span<const int> winnerSeats,
                  int dealerSeat, int seatCount) {
  if (pot < 0) throw std::invalid_argument("a pot is never negative");
  if (commissionPercent < 0 || commissionPercent > 100)
    throw std::invalid_argument("the commission is a percent from 0 to 100");
  if (seatCount < 1 || dealerSeat < 0 || dealerSeat >= seatCount)
    throw std::invalid_argument("the dealer sits at none of the seats");
  if (winnerSeats.empty() || winnerSeats.size() > static_cast<std::size_t>(kMaxPlayers))
    throw std::invalid_argument("a pot goes to one to six winners");
  for (std::size_t i = 0; i < winnerSeats.size(); ++i) {
    if (winnerSeats[i] < 0 || winnerSeats[i] >= seatCount)
      throw std::invalid_argument("a winner sits at none of the seats");
    for (std::size_t k = 0; k < i; ++k)
      if (winnerSeats[k] == winnerSeats[i]) throw std::invalid_argument("a winner named twice");
  }

  PotSplit split;
  split.winners = static_cast<int>(winnerSeats.size());
  // pot * percent / 100 without the product, which could overflow.
  split.commission = pot / 100 * commissionPercent + pot % 100 * commissionPercent / 100;
  const std::int64_t rest = pot - split.commission;
  const std::int64_t each = rest / split.winners;
  std::size_t first = 0;
  // Counts seats from the one after the dealer, which gives 0, to the dealer, who comes last.
  // Adding seatCount keeps the left side of % from going negative.
  auto afterDealer = [&](int seat) { return (seat - dealerSeat - 1 + seatCount) % seatCount; };
  for (std::size_t i = 0; i < winnerSeats.size(); ++i) {
    split.shares[i] = each;
    if (afterDealer(winnerSeats[i]) < afterDealer(winnerSeats[first])) first = i;
  }
  // A pot of 1005 at 5 percent leaves 955; three winners get 318 each and the odd chip makes one
  // share 319.
  split.shares[first] += rest - each * split.winners;
  return split;
}

}  // namespace zv::teenpatti::rules
