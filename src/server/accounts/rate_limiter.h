#pragma once
// In-memory limits on password guessing and sign-ups, keyed by text (an
// account's canonical login id, or a client address).
//
// LoginBackoff: each key may fail freeTries times; every further failure locks
// the key for a delay that starts at firstDelay and doubles up to maxDelay.
// Failures are forgotten after forgetAfter without one. Attempts in flight
// count against the budget, so a burst of parallel guesses cannot overrun it:
// below the threshold at most the remaining tries run at once, above it one.
//
// SignupLimit: at most perWindow sign-ups per key in each window.
//
// Both keep at most maxKeys keys, dropping the least recently used. Time is
// passed in, so tests step it exactly. Thread-safe.
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zv::server {

using Clock = std::chrono::steady_clock;

struct BackoffRule {
  unsigned freeTries = 5;  // 0 turns the limit off
  std::chrono::seconds firstDelay{30};
  std::chrono::seconds maxDelay{15 * 60};
  std::chrono::seconds forgetAfter{60 * 60};
};

struct RateLimits {
  BackoffRule perAccount;                      // failed logins on one account
  BackoffRule perAddress{20};                  // failed logins from one client address
  unsigned signupsPerAddress = 10;             // per signupWindow; 0 turns the limit off
  std::chrono::seconds signupWindow{60 * 60};  //
  std::size_t maxKeys = 100000;                // per table
};

// Keys in least-recently-used order with a size cap; the base of both limits.
template <class State>
class KeyTable {
 public:
  explicit KeyTable(std::size_t maxKeys) : maxKeys_(maxKeys == 0 ? 1 : maxKeys) {}
  // The state of key, created (and the oldest dropped past the cap) when missing.
  State& at(const std::string& key) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      order_.splice(order_.end(), order_, it->second);
      return it->second->second;
    }
    if (index_.size() >= maxKeys_) {
      index_.erase(order_.front().first);
      order_.pop_front();
    }
    order_.emplace_back(key, State{});
    index_[key] = std::prev(order_.end());
    return order_.back().second;
  }
  void erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    order_.erase(it->second);
    index_.erase(it);
  }
  std::size_t size() const { return index_.size(); }

 private:
  using Entry = std::pair<std::string, State>;
  std::size_t maxKeys_;
  std::list<Entry> order_;
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

class LoginBackoff {
 public:
  LoginBackoff(BackoffRule rule, std::size_t maxKeys) : rule_(rule), keys_(maxKeys) {}

  // Starts an attempt: zero when it may go ahead (it is then in flight until
  // failed, succeeded or abandoned), else how long to wait first.
  Clock::duration begin(const std::string& key, Clock::time_point now);
  // The attempt in flight failed: one more failure, maybe a lock.
  void failed(const std::string& key, Clock::time_point now);
  // The attempt in flight succeeded. forget clears the key's failures (an
  // account whose password was proved); otherwise only the attempt ends.
  void succeeded(const std::string& key, bool forget);
  // The attempt in flight never ran (the server was busy).
  void abandoned(const std::string& key);

  std::size_t keys() const;

 private:
  struct State {
    unsigned failures = 0, inFlight = 0;
    Clock::time_point lastFailure{}, lockedUntil{};
  };
  void endAttempt(State& s);

  BackoffRule rule_;
  mutable std::mutex mu_;
  KeyTable<State> keys_;
};

class SignupLimit {
 public:
  SignupLimit(unsigned perWindow, std::chrono::seconds window, std::size_t maxKeys)
      : perWindow_(perWindow), window_(window), keys_(maxKeys) {}
  // Counts one sign-up for key; false (nothing counted) when the window is full.
  bool take(const std::string& key, Clock::time_point now);
  // Uncounts one taken sign-up that never ran (the server was busy).
  void giveBack(const std::string& key);

 private:
  struct State {
    unsigned count = 0;
    Clock::time_point windowStart{};
  };
  unsigned perWindow_;
  std::chrono::seconds window_;
  std::mutex mu_;
  KeyTable<State> keys_;
};

// "30 seconds", "2 minutes": a wait as the refusal message says it.
std::string waitInWords(Clock::duration wait);

}  // namespace zv::server
