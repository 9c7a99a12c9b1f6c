#pragma once
// The room server's budget for connections that have not opened a session
// yet (the upgrade, then connect or recover): at most `total` of them at
// once, a share of the connection cap, and at most `perAddress` from one
// address. A connection over its address's share is refused at once. When
// the whole budget is spent, a newcomer is let in by closing a connection
// that has waited at least `evictAfter`, so that a crowd of silent sockets
// cannot keep players out (and a flood of new ones does not close a player
// in the middle of his handshake):
//
// - the oldest one of the address holding the most places, when that
//   address holds at least two more than the newcomer's does (a crowd gives
//   up its own places before a player with one socket gives up his);
// - else the oldest one of all, unless a connection of the newcomer's
//   address was closed so within `rememberFor` (a crowd re-opening what was
//   closed does not take the stale places before players do);
// - else none: the newcomer is refused.
//
// An attacker re-opening sockets as fast as they are cut so takes only its
// own places or others' stale ones. Refusals and evictions are counted. A
// place is held by a Ticket until the session opens or the connection
// goes. Thread-safe.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace zv::server::room {

class OpeningBudget {
 public:
  using Clock = std::chrono::steady_clock;
  struct Limits {
    std::size_t total = 500;
    std::size_t perAddress = 32;
    std::chrono::milliseconds evictAfter{1000};
    std::chrono::milliseconds rememberFor{10000};
  };
  explicit OpeningBudget(Limits limits) : limits_(limits) {}
  OpeningBudget(const OpeningBudget&) = delete;
  OpeningBudget& operator=(const OpeningBudget&) = delete;

  // A place in the budget; an empty one (false) when refused. Moves, and
  // gives its place back when released or destroyed. The budget must
  // outlive its tickets. One thread at a time uses a ticket.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& o) noexcept;
    Ticket& operator=(Ticket&& o) noexcept;
    ~Ticket() { release(); }
    explicit operator bool() const { return budget_ != nullptr; }
    void release();
    // What closes the connection when its place goes to a newer one: run on
    // the thread that takes the place (or here, at once, when it was taken
    // already). It must not keep the connection alive (hold a weak_ptr).
    void onEvicted(std::function<void()> evict);
    bool madeRoom() const { return madeRoom_; }  // an older connection was closed for it

   private:
    friend class OpeningBudget;
    Ticket(OpeningBudget* b, std::string address, std::uint64_t seq, bool madeRoom)
        : budget_(b), address_(std::move(address)), seq_(seq), madeRoom_(madeRoom) {}
    OpeningBudget* budget_ = nullptr;
    std::string address_;
    std::uint64_t seq_ = 0;
    bool madeRoom_ = false;
  };

  // now: the accept (tests give their own clock).
  Ticket take(const std::string& address, Clock::time_point now = Clock::now());

  std::size_t open() const;                               // places held now
  std::uint64_t refusals() const { return refusals_; }    // connections refused so far
  std::uint64_t evictions() const { return evictions_; }  // closed to make room so far

 private:
  struct Waiting {
    Clock::time_point since;
    std::function<void()> evict;
  };
  struct Address {
    std::map<std::uint64_t, Waiting> waiting;  // by order of arrival
  };
  using Addresses = std::map<std::string, Address>;
  // Addresses by places held (most first), then by their oldest arrival.
  struct Heavier {
    bool operator()(const Addresses::iterator& a, const Addresses::iterator& b) const {
      const auto na = a->second.waiting.size(), nb = b->second.waiting.size();
      if (na != nb) return na > nb;
      return a->second.waiting.begin()->first < b->second.waiting.begin()->first;
    }
  };

  void giveBack(const std::string& address, std::uint64_t seq);
  void attach(const std::string& address, std::uint64_t seq, std::function<void()>& evict);
  // Drops one waiting connection (mu_ held); its evict is moved to out.
  void drop(Addresses::iterator a, std::uint64_t seq, std::function<void()>* out);
  // Whether a connection of address was closed to make room lately (mu_ held).
  bool closedLately(const std::string& address, Clock::time_point now);
  void forgetOldestClosed();

  const Limits limits_;
  mutable std::mutex mu_;
  // guarded by mu_
  std::size_t open_ = 0;
  std::uint64_t arrivals_ = 0;
  Addresses byAddress_;  // addresses holding places only
  std::set<Addresses::iterator, Heavier> heaviest_;
  std::map<std::uint64_t, Addresses::iterator> byArrival_;
  // Addresses a connection was closed for to make room, when (the last
  // time), and in that order; at most kRemembered of them.
  static constexpr std::size_t kRemembered = 16384;
  std::unordered_map<std::string, Clock::time_point> closed_;
  std::deque<std::pair<Clock::time_point, std::string>> closedOrder_;
  std::atomic<std::uint64_t> refusals_{0}, evictions_{0};
};

}  // namespace zv::server::room
