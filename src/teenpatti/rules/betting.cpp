/*
 * Works out a turn's bet offers in fixed steps: chaal from the stake, raised to the boot, then
 * capped.
 */
#include "teenpatti/rules/betting.h"

namespace zv::teenpatti::rules {

std::int32_t blindLimit(int status, std::int32_t chaalLimit) {
  return status == kStatusBlind ? chaalLimit / 2 : chaalLimit;
}

std::optional<BetOffers> betOffers(std::int32_t stake, int previousStatus, int status,
                                   std::int32_t boot, std::int32_t chaalLimit) {
  BetOffers o;
  // Blind is 1 and seen is 2, so a smaller previous status means blind before seen: a stake of 40
  // gives a chaal of 80.
  if (previousStatus == status)
    o.chaal = stake;
  else if (previousStatus < status) {
    if (__builtin_add_overflow(stake, stake, &o.chaal)) return std::nullopt;
  } else
    o.chaal = stake / 2;
  if (boot >= o.chaal) o.chaal = boot;
  if (o.chaal < chaalLimit) {
    o.smaller = o.chaal;
    if (__builtin_add_overflow(o.chaal, o.chaal, &o.larger)) return std::nullopt;
  } else {
    o.chaal = o.smaller = o.larger = chaalLimit;
  }
  const std::int32_t limit = blindLimit(status, chaalLimit);
  if (o.smaller >= limit) o.larger = o.chaal = limit;
  return o;
}

}  // namespace zv::teenpatti::rules
