#pragma once
// The two amounts a player may bet on a turn. The table's betting panel
// offers them and the room server accepts exactly them, so both work them
// out here.
//
// From the stake (the previous active player's last bet):
//   1. the chaal is the stake when both players are blind or both have seen,
//      twice it when the previous player is blind and this one has seen, and
//      half of it (truncated) when the previous player has seen and this one
//      is blind;
//   2. never below the round's boot;
//   3. below the chaal limit the offers are the chaal and twice it; at or
//      above it, the limit alone;
//   4. a blind player's limit is half the chaal limit (truncated): when the
//      smaller offer reaches it, the larger offer and the chaal become that
//      half, and the smaller offer stays as it is.
#include <cstdint>
#include <optional>

namespace zv::teenpatti::rules {

// The seat status codes the betting rule reads.
inline constexpr int kStatusBlind = 1;
inline constexpr int kStatusSeen = 2;

struct BetOffers {
  std::int32_t smaller = 0;
  std::int32_t larger = 0;
  std::int32_t chaal = 0;  // the plain chaal: always one of the two offers

  bool offers(std::int32_t amount) const { return amount == smaller || amount == larger; }
  friend bool operator==(const BetOffers&, const BetOffers&) = default;
};

// The limit a player's bets stop at: half the chaal limit while blind.
std::int32_t blindLimit(int status, std::int32_t chaalLimit);

// The offers for a player of status, after a previous player of
// previousStatus who bet stake; nullopt when an amount would not fit in 32 bits.
std::optional<BetOffers> betOffers(std::int32_t stake, int previousStatus, int status,
                                   std::int32_t boot, std::int32_t chaalLimit);

}  // namespace zv::teenpatti::rules
