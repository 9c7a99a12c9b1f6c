/*
 * Decides when a login or sign-up may proceed, from counters kept per key under one mutex for each
 * limiter. A login that begin() lets through must end in exactly one of failed(), succeeded() or
 * abandoned(), or its place in flight stays taken. Looking up a key creates it and may push out
 * another, so a missing state simply reads as zero counts.
 */
#include "server/accounts/rate_limiter.h"

#include <algorithm>

namespace zv::server {

Clock::duration LoginBackoff::begin(const std::string& key, Clock::time_point now) {
  if (rule_.freeTries == 0) return Clock::duration::zero();
  std::lock_guard lock(mu_);
  State& s = keys_.at(key);
  if (s.failures > 0 && s.inFlight == 0 && now >= s.lockedUntil &&
      now - s.lastFailure >= rule_.forgetAfter)
    s = State{};
  if (now < s.lockedUntil) return s.lockedUntil - now;
  // With 5 free tries, 3 failures and 2 attempts in flight, 3 + 2 < 5 is false and a sixth guess
  // must wait. From the fifth failure on, one attempt runs at a time.
  bool allowed =
      s.failures < rule_.freeTries ? s.failures + s.inFlight < rule_.freeTries : s.inFlight == 0;
  if (!allowed) return std::chrono::seconds(1);
  ++s.inFlight;
  return Clock::duration::zero();
}

void LoginBackoff::endAttempt(State& s) {
  // The count can already be zero: the key may have been erased by a successful login or dropped
  // from the table while this attempt ran.
  if (s.inFlight > 0) --s.inFlight;
}

void LoginBackoff::failed(const std::string& key, Clock::time_point now) {
  if (rule_.freeTries == 0) return;
  std::lock_guard lock(mu_);
  State& s = keys_.at(key);
  endAttempt(s);
  ++s.failures;
  s.lastFailure = now;
  if (s.failures < rule_.freeTries) return;
  // With 5 free tries and 30 s first, the fifth failure locks for 30 s, the sixth for 60 s, and
  // the tenth would reach 960 s but is held to 900 s. The test against 31 keeps the shift in
  // range.
  unsigned doublings = s.failures - rule_.freeTries;
  auto delay = rule_.maxDelay;
  if (doublings < 31 && rule_.firstDelay * (1LL << doublings) < rule_.maxDelay)
    delay = rule_.firstDelay * (1LL << doublings);
  s.lockedUntil = now + delay;
}

void LoginBackoff::succeeded(const std::string& key, bool forget) {
  if (rule_.freeTries == 0) return;
  std::lock_guard lock(mu_);
  if (forget) {
    keys_.erase(key);
    return;
  }
  endAttempt(keys_.at(key));
}

void LoginBackoff::abandoned(const std::string& key) {
  succeeded(key, false);
}

std::size_t LoginBackoff::keys() const {
  std::lock_guard lock(mu_);
  return keys_.size();
}

bool SignupLimit::take(const std::string& key, Clock::time_point now) {
  if (perWindow_ == 0) return true;
  std::lock_guard lock(mu_);
  State& s = keys_.at(key);
  // The window starts at the first counted sign-up, not at fixed clock times.
  if (s.count == 0 || now - s.windowStart >= window_) s = State{0, now};
  if (s.count >= perWindow_) return false;
  ++s.count;
  return true;
}

void SignupLimit::giveBack(const std::string& key) {
  if (perWindow_ == 0) return;
  std::lock_guard lock(mu_);
  State& s = keys_.at(key);
  if (s.count > 0) --s.count;
}

std::string waitInWords(Clock::duration wait) {
  // Rounds up so that nobody is told to return too early: 121 seconds becomes (121 + 59) / 60 = 3
  // minutes.
  auto seconds = std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(wait).count());
  if (seconds < 120) return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  return std::to_string((seconds + 59) / 60) + " minutes";
}

}  // namespace zv::server
