#include "server/room/opening_budget.h"

namespace zv::server::room {

OpeningBudget::Ticket& OpeningBudget::Ticket::operator=(Ticket&& o) noexcept {
  if (this != &o) {
    release();
    budget_ = o.budget_;
    address_ = std::move(o.address_);
    o.budget_ = nullptr;
  }
  return *this;
}

void OpeningBudget::Ticket::release() {
  if (!budget_) return;
  budget_->giveBack(address_);
  budget_ = nullptr;
}

OpeningBudget::Ticket OpeningBudget::take(const std::string& address) {
  std::lock_guard lock(mu_);
  auto& mine = byAddress_[address];
  if (open_ >= limits_.total || mine >= limits_.perAddress) {
    if (mine == 0) byAddress_.erase(address);
    ++refusals_;
    return {};
  }
  ++mine;
  ++open_;
  return Ticket(this, address);
}

void OpeningBudget::giveBack(const std::string& address) {
  std::lock_guard lock(mu_);
  --open_;
  auto it = byAddress_.find(address);
  if (it != byAddress_.end() && --it->second == 0) byAddress_.erase(it);
}

std::size_t OpeningBudget::open() const {
  std::lock_guard lock(mu_);
  return open_;
}

}  // namespace zv::server::room
