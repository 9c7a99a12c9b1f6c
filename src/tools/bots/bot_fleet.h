#pragma once
// BotFleet: N bots that sign up on the account backend, play public Ludo or
// Teen Patti tables on a room server for a while, and report what happened.
//
// A run: every bot signs up with the real "SIGNUP" form (a fresh mobile
// number and password of its own) and logs in; the bots then look for
// tables, staggered over startSpread seconds, and play match after match
// until the time or the number of matches is reached. Then none looks for a
// new table: a match under way is played out (for at most drainSeconds) and
// a table that has not started is left. Last, every bot's balance is read
// with "GET_COIN".
//
// Coins: the bots' balances after log-in (start) and after every bot has
// left its table (end). A match the drain did not see finished is settled by
// its players leaving (the last one left wins it); its bots' fees at that
// moment are reported as in play. A Teen Patti bot's chips are a hold while
// it sits, and go back to its balance when it leaves. When the server's store can be read, the
// fees it still holds and the commissions it kept during the run count too.
// The coins are accounted for when start = end + held + commissions.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/bots/bot_loop.h"
#include "tools/bots/bot_stats.h"
#include "wire/ludo/ludo_tags.h"
#include "wire/room/room_codes.h"

namespace zv::bots {

struct FleetOptions {
  std::string game = "ludo";  // or "teenpatti" (wire::teenpatti::kGame)
  std::string backend;        // "http://host:port" of the account and Ludo backends
  std::string roomHost = "127.0.0.1";
  int roomPort = wire::ludo::kDefaultRoomPort;
  bool roomTls = false;  // wss to the room server
  std::string caFile;    // trusted for https and wss besides the system's (PEM)
  std::string appKey = wire::room::kDefaultAppKey;
  int bots = 2;
  std::vector<int> seats = {2};  // table sizes, dealt to the bots table by table
  std::int32_t fee = 10;         // Ludo's entry fee
  int tokens = 4;
  std::int32_t boot = 10;  // Teen Patti's boot (the table's limits follow from it)
  std::int64_t buyIn = 0;  // Teen Patti chips taken to the table; 0: the chaal limit
  double seconds = 0;      // stop looking for tables after this long (0: no limit)
  int matches = 0;         // or once this many matches have finished (0: no limit)
  double pace = 0.3;       // think time before each roll and choice
  double drainSeconds = 120;
  double startSpread = 1;
  double tableWaitSeconds = 60;
  std::uint64_t seed = 1;
  bool chat = true;
  std::string name = "Bot";

  // The server's coin figures, when its store can be read (nullopt otherwise).
  struct ServerCoins {
    std::int64_t feesHeld = 0, commissions = 0;
  };
  std::function<std::optional<ServerCoins>()> serverCoins;
  // Lines the room server logged since the run began, checked for trouble
  // naming a bot; unset when its log cannot be read.
  std::function<std::vector<std::string>()> serverLog;
  // Told when a phase begins: "playing" (every bot has its account),
  // "draining" (no new tables), "settled" (no bot at a table any more).
  std::function<void(const std::string&)> onPhase;
};

struct FleetReport {
  std::string game = "ludo";
  BotStats stats;
  double seconds = 0;  // from the first bot's start to the end of the last match
  // The play window alone (until the bots stop looking for tables): the
  // steady state, without the drain's tail of fewer tables.
  double windowSeconds = 0;
  std::int64_t windowMatches = 0, windowMoves = 0;
  std::int64_t coinsStart = 0, coinsEnd = 0;
  std::int64_t coinsInPlay = 0;             // bots' fees in matches still running after the drain
  int leftMidMatch = 0;                     // bots that left a running match for that
  std::optional<std::int64_t> feesHeld;     // by the server's store, change during the run
  std::optional<std::int64_t> commissions;  // kept by the server during the run
  int balancesRead = 0;                     // bots whose end balance was read
  bool coinsAccounted() const;
  // The report's one JSON line.
  nlohmann::ordered_json json() const;
};

class BotFleet {
 public:
  explicit BotFleet(FleetOptions options);
  ~BotFleet();
  // Runs the whole fleet on the calling thread, once. interrupt() (any
  // thread) ends the play early, as the time limit would; a second one ends
  // the matches under way too.
  FleetReport run();
  void interrupt();

  // The table size of bot i.
  static int seatsOf(const std::vector<int>& pattern, int bot);

 private:
  // One run's steps, in order, and what they hand on (bot_fleet.cpp).
  struct Run;
  void signUp(Run& r);
  void seat(Run& r);
  void play(Run& r);
  void drain(Run& r);
  void leave(Run& r);
  void readBalances(Run& r);
  void checkServer(Run& r);

  FleetOptions options_;
  BotLoop loop_;
  std::atomic<int> interrupts_{0};
};

}  // namespace zv::bots
