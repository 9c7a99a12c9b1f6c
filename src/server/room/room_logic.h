#pragma once
// The game logic plug-in interface of the room server.
//
// Each room gets one RoomLogic when it is created, chosen by a LogicChooser
// from the room's owner and properties. Every call into a logic runs on the
// room's own strand, one at a time and in the order the happenings occurred,
// so a logic needs no locks of its own; timers it starts and the completions
// of its wallet and account calls run there too. The sender of every chat is
// the member's authenticated user name, whatever the message text claims.
//
// A logic sees its room only through RoomContext: the members, sending,
// timers on the room's clock, the wallet, the account reads it needs and the
// record of a finished game. Nothing in it blocks: what needs the disk runs
// elsewhere and completes on the strand, and never once the room has closed.
// The room server's rooms implement it (server/room/room.h); so does the
// in-memory room of the tests (tests/server/room/memory_room.h), whose clock
// only moves when the test says.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/room/room_wire.h"
#include "server/wallet/wallet.h"

namespace zv::server::room {

// The room's stakes: the calls of one room run one at a time in the order
// given (a release never overtakes its hold), off the room's threads; each
// completion runs on the room's strand unless the room closed meanwhile, so
// a call made by a closing logic (a last release) still runs, unanswered.
class RoomWallet {
 public:
  struct Reply {
    wallet::Result result;
    bool failed = false;  // the store failed: nothing can be said of the outcome
  };
  using Done = std::function<void(const Reply&)>;  // may be empty

  virtual ~RoomWallet() = default;
  // The server node the room's holds belong to.
  virtual const std::string& node() const = 0;
  // True for good once the node lost its lease: start no stake, end open ones.
  virtual bool leaseLost() const = 0;
  virtual void hold(std::string key, std::string owner, wallet::Amounts fees, Done done) = 0;
  virtual void settle(std::string key, std::string holdKey, wallet::Amounts payouts,
                      std::int64_t house, Done done) = 0;
  // A release that fails for another reason than the hold not being open is
  // logged by the wallet itself, answered or not.
  virtual void release(std::string key, std::string holdKey, Done done) = 0;
};

// What the account store says of a player, as a game shows and stakes it.
struct PlayerAccount {
  std::int64_t id = 0;
  std::string name, picture;
  std::int64_t balance = 0;
};

// The account reads a logic may make; completions run on the room's strand.
class RoomAccounts {
 public:
  struct Lookup {
    std::optional<PlayerAccount> account;  // none: the user has no account
    bool failed = false;                   // the store could not be read
    std::string error;
  };
  struct Settings {
    std::map<std::string, std::string> values;  // every key asked for (its default when unset)
    bool failed = false;
    std::string error;
  };

  virtual ~RoomAccounts() = default;
  // The account a room user name stands for: the room server lets a player
  // in under the account's id in decimal or its user name.
  virtual void account(const std::string& user, std::function<void(Lookup)> done) = 0;
  // The current values of the server's settings named.
  virtual void settings(std::vector<std::string> keys, std::function<void(Settings)> done) = 0;
};

// A game that ended, as the room records it (the coins themselves are in
// the wallet's ledger under the hold).
struct GameRecord {
  struct Seat {
    std::string user;
    std::int64_t account = 0;
    std::string result;      // "won", "lost", "left", ...
    std::int64_t coins = 0;  // paid out to this seat
    std::string name;        // the name the table showed ("" when the game shows none)
    std::int64_t net = 0;    // the seat's coins won less its stakes in this game
    std::string cards;       // the hand as shown in the history, JSON text ("" none)
  };
  std::uint32_t room = 0;   // the room's id (set by the room)
  std::string game;         // the logic's name ("ludo")
  std::int64_t number = 0;  // the room's count of its games
  std::string hold;         // the wallet hold of its stakes ("" when played for nothing)
  std::int64_t house = 0;   // commission kept
  std::vector<Seat> seats;
};

// What a logic may do with its room. Valid for the room's lifetime; call it
// only from the logic's callbacks, timers and completions (the room's strand).
class RoomContext {
 public:
  using TimerId = std::uint64_t;
  using Clock = std::chrono::steady_clock;

  virtual ~RoomContext() = default;
  virtual std::uint32_t roomId() const = 0;
  virtual const std::string& name() const = 0;
  virtual const std::string& owner() const = 0;
  virtual int maxUsers() const = 0;
  virtual const Properties& properties() const = 0;
  // Joined users in the order they joined (paused ones included).
  virtual std::vector<std::string> members() const = 0;

  // Sends message as chat to every subscribed member, or to one; sender is
  // what the receivers see as its sender ("" for the logic's own messages).
  virtual void sendToAll(const std::string& message, const std::string& sender = "") = 0;
  virtual void sendTo(const std::string& user, const std::string& message,
                      const std::string& sender = "") = 0;

  // The room's clock: what timers count on (virtual in tests).
  virtual Clock::time_point now() const = 0;
  // Runs fn on the room's strand after delay, unless cancelled or the room
  // is gone by then.
  virtual TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  virtual void cancelTimer(TimerId id) = 0;

  // The wallet, or null when the room's games are played for nothing. It
  // lives as long as the room, longer than the logic.
  virtual RoomWallet* wallet() = 0;
  // The account reads, or null when the server runs without an account store
  // (players are then what they announce).
  virtual RoomAccounts* accounts() = 0;
  // Keeps the record of a finished game; never blocks.
  virtual void recordGame(GameRecord record) = 0;
};

class RoomLogic {
 public:
  virtual ~RoomLogic() = default;
  // The game's name, for the operators' figures ("ludo"): a fixed text.
  virtual const char* game() const { return "other"; }
  virtual void memberJoined(RoomContext& room, const std::string& user) { (void)room, (void)user; }
  virtual void memberLeft(RoomContext& room, const std::string& user) { (void)room, (void)user; }
  // The member subscribed: from this call on the chat the logic sends
  // reaches it, and nothing the logic sent before did.
  virtual void memberSubscribed(RoomContext& room, const std::string& user) {
    (void)room, (void)user;
  }
  // The member's connection was lost; it keeps its seat while it may recover.
  virtual void memberPaused(RoomContext& room, const std::string& user) { (void)room, (void)user; }
  virtual void memberResumed(RoomContext& room, const std::string& user) { (void)room, (void)user; }
  virtual void chatReceived(RoomContext& room, const std::string& sender,
                            const std::string& message) = 0;
};

// Picks the logic of a new room from its owner and properties.
using LogicChooser = std::function<std::unique_ptr<RoomLogic>(const std::string& owner,
                                                              const Properties& properties)>;

}  // namespace zv::server::room
