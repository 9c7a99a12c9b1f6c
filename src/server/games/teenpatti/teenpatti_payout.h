#pragma once
// How a Teen Patti round's chips leave the seats' wallet holds. A seat's
// chips sit in one or more holds (the buy-in, each top-up); at the end of a
// round every hold of a seat in it is settled: first what the seat keeps
// back to its own account, then what it owes the house (tips), then its
// part of the pot to the pot's receivers (the winners' shares, in order,
// then the commission to the house). Every chip of every hold is paid out.
#include <cstdint>
#include <string>
#include <vector>

#include "server/wallet/wallet.h"

namespace zv::server::teenpatti {

struct HoldPart {
  std::string key;
  std::int64_t amount = 0;  // what the hold took in
};

struct SeatMoney {
  std::int64_t account = 0;
  std::vector<HoldPart> holds;
  std::int64_t keep = 0;     // back to the seat's account
  std::int64_t house = 0;    // owed to the house
  std::int64_t intoPot = 0;  // put into the pot; keep + house + intoPot = the holds
};

struct Share {
  std::int64_t account = 0;
  std::int64_t amount = 0;
};

struct Settlement {
  std::string hold;
  wallet::Amounts payouts;  // one entry per account, none of 0
  std::int64_t house = 0;
};

// One settlement per hold of the seats; throws std::invalid_argument when
// a seat's parts do not add up to its holds or the pot's shares and
// commission do not add up to what the seats put in.
std::vector<Settlement> settlements(const std::vector<SeatMoney>& seats,
                                    const std::vector<Share>& shares, std::int64_t commission);

}  // namespace zv::server::teenpatti
