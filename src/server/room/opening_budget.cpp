/*
 * Hands out places as tickets that know their budget, address and arrival number, and takes them
 * back when a ticket is released or a newcomer displaces one. take() decides under mu_, attach()
 * later stores the closing callback with the waiting entry, and drop() is the one way a place
 * leaves, by release or by eviction. byAddress_, heaviest_ and byArrival_ describe the same places
 * and change together under that lock. An evicted connection's callback is carried out of the lock
 * before it runs.
 */
#include "server/room/opening_budget.h"

namespace zv::server::room {

OpeningBudget::Ticket::Ticket(Ticket&& o) noexcept
    : budget_(o.budget_), address_(std::move(o.address_)), seq_(o.seq_), madeRoom_(o.madeRoom_) {
  // One ticket owns a place, so the source is emptied and its destructor gives nothing back.
  o.budget_ = nullptr;
}

OpeningBudget::Ticket& OpeningBudget::Ticket::operator=(Ticket&& o) noexcept {
  if (this != &o) {
    // Gives back the place held so far, while address_ and seq_ still name it.
    release();
    budget_ = o.budget_;
    address_ = std::move(o.address_);
    seq_ = o.seq_;
    madeRoom_ = o.madeRoom_;
    o.budget_ = nullptr;
  }
  return *this;
}

void OpeningBudget::Ticket::release() {
  if (!budget_) return;
  budget_->giveBack(address_, seq_);
  budget_ = nullptr;
}

void OpeningBudget::Ticket::onEvicted(std::function<void()> evict) {
  if (!budget_) return;
  // attach() empties evict when it stores it, so a callback still set afterwards belongs to a
  // place already lost.
  budget_->attach(address_, seq_, evict);
  if (evict) evict();  // its place went before it could be told
}

OpeningBudget::Ticket OpeningBudget::take(const std::string& address, Clock::time_point now) {
  std::function<void()> evicted;
  Ticket ticket;
  {
    std::lock_guard lock(mu_);
    auto mine = byAddress_.find(address);
    const std::size_t held = mine == byAddress_.end() ? 0 : mine->second.waiting.size();
    if (held >= limits_.perAddress) {
      ++refusals_;
      return {};
    }
    bool madeRoom = false;
    if (open_ >= limits_.total) {
      // The budget is full: a waiting connection makes room, or none does.
      Addresses::iterator from;
      // Arrival numbers start at 1, so 0 can mean that nobody was chosen.
      std::uint64_t victim = 0;
      auto stale = [&](Addresses::iterator a) {
        return now - a->second.waiting.begin()->second.since >= limits_.evictAfter;
      };
      auto top = heaviest_.begin();
      // The gap of two makes the swap even things out: with 3 held here and 5 there, both end at
      // 4; with 4 there, the two would merely trade counts.
      if (top != heaviest_.end() && (*top)->second.waiting.size() >= held + 2 && stale(*top)) {
        from = *top;
        victim = from->second.waiting.begin()->first;
      } else if (auto oldest = byArrival_.begin(); oldest != byArrival_.end() &&
                                                   stale(oldest->second) &&
                                                   !closedLately(address, now)) {
        from = oldest->second;
        victim = oldest->first;
      }
      if (victim == 0) {
        ++refusals_;
        return {};
      }
      // Noted before drop(), which may erase the address entry that from points to.
      closed_[from->first] = now;
      closedOrder_.emplace_back(now, from->first);
      if (closedOrder_.size() > kRemembered) forgetOldestClosed();
      drop(from, victim, &evicted);
      ++evictions_;
      madeRoom = true;
    }
    mine = byAddress_.try_emplace(address).first;  // the drop may have removed it
    // heaviest_ sorts by the size of waiting, so the entry is taken out before that changes and
    // put back after; changing it in place would break the set's order.
    if (!mine->second.waiting.empty()) heaviest_.erase(mine);
    const std::uint64_t seq = ++arrivals_;
    mine->second.waiting.emplace(seq, Waiting{now, {}});
    heaviest_.insert(mine);
    byArrival_.emplace(seq, mine);
    ++open_;
    ticket = Ticket(this, address, seq, madeRoom);
  }
  // Outside the lock: closing the evicted connection may give back places.
  if (evicted) evicted();
  return ticket;
}

void OpeningBudget::drop(Addresses::iterator a, std::uint64_t seq, std::function<void()>* out) {
  auto w = a->second.waiting.find(seq);
  if (w == a->second.waiting.end()) return;
  heaviest_.erase(a);
  byArrival_.erase(seq);
  if (out) *out = std::move(w->second.evict);
  a->second.waiting.erase(w);
  --open_;
  if (a->second.waiting.empty())
    byAddress_.erase(a);
  else
    heaviest_.insert(a);
}

bool OpeningBudget::closedLately(const std::string& address, Clock::time_point now) {
  while (!closedOrder_.empty() && now - closedOrder_.front().first >= limits_.rememberFor)
    forgetOldestClosed();
  auto it = closed_.find(address);
  return it != closed_.end() && now - it->second < limits_.rememberFor;
}

void OpeningBudget::forgetOldestClosed() {
  // With closings of one address at 1 s and 5 s, closed_ holds 5 s, so forgetting the 1 s entry
  // leaves it. Both names refer into the front element, so the pop comes last.
  const auto& [at, address] = closedOrder_.front();
  // A later closing of the same address is remembered further on.
  if (auto it = closed_.find(address); it != closed_.end() && it->second == at) closed_.erase(it);
  closedOrder_.pop_front();
}

void OpeningBudget::giveBack(const std::string& address, std::uint64_t seq) {
  std::function<void()> unused;  // destroyed outside the lock
  std::lock_guard lock(mu_);
  auto a = byAddress_.find(address);
  if (a != byAddress_.end()) drop(a, seq, &unused);  // gone already when evicted
}

void OpeningBudget::attach(const std::string& address, std::uint64_t seq,
                           std::function<void()>& evict) {
  std::lock_guard lock(mu_);
  auto a = byAddress_.find(address);
  if (a == byAddress_.end()) return;  // evicted: evict stays with the caller
  auto w = a->second.waiting.find(seq);
  if (w == a->second.waiting.end()) return;
  w->second.evict = std::move(evict);
  evict = nullptr;
}

std::size_t OpeningBudget::open() const {
  std::lock_guard lock(mu_);
  return open_;
}

}  // namespace zv::server::room
