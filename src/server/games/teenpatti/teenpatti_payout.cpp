/*
 * Divides every wallet hold among its seat's account, the house and the pot's receivers. A first
 * pass checks that each seat's parts equal its holds and that shares plus commission equal the
 * pot. A second walks the holds in seat order, drawing down one list of receivers common to all
 * seats, so a winner may be paid from several holds.
 */
#include "server/games/teenpatti/teenpatti_payout.h"

#include <algorithm>
#include <stdexcept>

namespace zv::server::teenpatti {

namespace {

// Adds to an existing entry, so a seat that keeps chips and also wins from its own hold is listed
// once.
void pay(wallet::Amounts& payouts, std::int64_t account, std::int64_t amount) {
  if (amount <= 0) return;
  auto it = std::find_if(payouts.begin(), payouts.end(),
                         [&](const auto& p) { return p.first == account; });
  if (it == payouts.end())
    payouts.emplace_back(account, amount);
  else
    it->second += amount;
}

}  // namespace

std::vector<Settlement> settlements(const std::vector<SeatMoney>& seats,
                                    const std::vector<Share>& shares, std::int64_t commission) {
  std::int64_t pot = 0, owed = commission;
  for (const auto& s : seats) {
    std::int64_t held = 0;
    for (const auto& h : s.holds) held += h.amount;
    if (s.keep < 0 || s.house < 0 || s.intoPot < 0 || s.keep + s.house + s.intoPot != held)
      throw std::invalid_argument("a seat's chips do not add up to its holds");
    pot += s.intoPot;
  }
  for (const auto& sh : shares) {
    if (sh.amount < 0) throw std::invalid_argument("a negative share");
    owed += sh.amount;
  }
  if (commission < 0 || owed != pot)
    throw std::invalid_argument("the shares and commission are not the pot");

  // The pot's receivers in order, each drawn down as the holds pay them.
  std::vector<Share> due = shares;
  // Carries on across holds and seats: two holds of 100 against a share of 190 and commission 10
  // pay 100, then 90 and 10.
  std::size_t next = 0;
  std::int64_t commissionLeft = commission;
  std::vector<Settlement> out;
  for (const auto& s : seats) {
    std::int64_t keep = s.keep, house = s.house;
    for (const auto& h : s.holds) {
      Settlement st;
      st.hold = h.key;
      std::int64_t left = h.amount;
      // With holds of 50 and 30 and a keep of 60, this takes 50, then 10.
      const std::int64_t k = std::min(left, keep);
      pay(st.payouts, s.account, k);
      keep -= k;
      left -= k;
      const std::int64_t t = std::min(left, house);
      st.house += t;
      house -= t;
      left -= t;
      while (left > 0) {
        while (next < due.size() && due[next].amount == 0) ++next;
        if (next < due.size()) {
          const std::int64_t a = std::min(left, due[next].amount);
          pay(st.payouts, due[next].account, a);
          due[next].amount -= a;
          left -= a;
        } else {
          const std::int64_t a = std::min(left, commissionLeft);
          st.house += a;
          commissionLeft -= a;
          left -= a;
          // A zero step would leave the loop running forever.
          if (a == 0) throw std::invalid_argument("the pot is paid out twice");
        }
      }
      out.push_back(std::move(st));
    }
  }
  return out;
}

}  // namespace zv::server::teenpatti
