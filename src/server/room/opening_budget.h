#pragma once
// The room server's budget for connections that have not opened a session
// yet (the upgrade, then connect or recover): at most `total` of them at
// once, a share of the connection cap, and at most `perAddress` from one
// address. So sockets that never authenticate cannot take the places of
// players, nor one address all of the budget; a connection over it is
// refused at once and counted. A place is held by a Ticket until the session
// opens or the connection goes. Thread-safe.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zv::server::room {

class OpeningBudget {
 public:
  struct Limits {
    std::size_t total = 500;
    std::size_t perAddress = 32;
  };
  explicit OpeningBudget(Limits limits) : limits_(limits) {}
  OpeningBudget(const OpeningBudget&) = delete;
  OpeningBudget& operator=(const OpeningBudget&) = delete;

  // A place in the budget; an empty one (false) when refused. Moves, and
  // gives its place back when released or destroyed. The budget must
  // outlive its tickets.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& o) noexcept : budget_(o.budget_), address_(std::move(o.address_)) {
      o.budget_ = nullptr;
    }
    Ticket& operator=(Ticket&& o) noexcept;
    ~Ticket() { release(); }
    explicit operator bool() const { return budget_ != nullptr; }
    void release();

   private:
    friend class OpeningBudget;
    Ticket(OpeningBudget* b, std::string address) : budget_(b), address_(std::move(address)) {}
    OpeningBudget* budget_ = nullptr;
    std::string address_;
  };

  Ticket take(const std::string& address);

  std::size_t open() const;                             // places held now
  std::uint64_t refusals() const { return refusals_; }  // connections refused so far

 private:
  void giveBack(const std::string& address);

  const Limits limits_;
  mutable std::mutex mu_;
  std::size_t open_ = 0;                                    // guarded by mu_
  std::unordered_map<std::string, std::size_t> byAddress_;  // guarded by mu_
  std::atomic<std::uint64_t> refusals_{0};
};

}  // namespace zv::server::room
