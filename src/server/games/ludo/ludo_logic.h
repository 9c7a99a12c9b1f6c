#pragma once
// LudoLogic: the authoritative Ludo match of one room of the room server.
//
// [SECTION] Table    what the room's properties ask for
// [SECTION] Options  randomness and the log, replaceable in tests
// [SECTION] Logic
//
// A player is the room member's authenticated user name; whatever "PLAYER"
// or "PLAYER_ID" a message carries must be that name or the message is
// refused. Every refusal is logged and changes nothing.
//
// The table: "GAME_REQUEST" seats a member who can pay the fee (else
// "ROOM_PRICE"), and every seat change and every "COLOR_SELECTION" is
// answered by "ROOM_INFO" to the table. A colour is one's for the table once
// taken; another one, or one taken by someone else, is refused with the same
// fresh "ROOM_INFO". When the seats are full the logic gives the unchosen
// colours (on two seats the one opposite the other player's, so both have
// the same way to go); once every player has sent
// "COLOR_SELECTION" for their colour (or after one turn time) the fees are
// taken into one wallet hold and "START_DEAL" starts the match. A member
// who says hello while a match runs is seated at the next table.
//
// A turn: "TURN", then per roll "DICE_ROLL", the player's "DICE_ROLL_DONE"
// (relayed with the rolled value) and "TOTAL_DICE"; a six rolls again and a
// third six in a row forfeits the turn. Then, while values are left and a
// token can use one: one "READY_GOTI" per movable token and the player's
// "SELECT_GOTI", which must name an offered token and value; "MOVE_GOTI" for
// the move, one to -1 for each token it cut, "GOTI_WIN" for a token home and
// "TOTAL_DICE" with the values left. A cut or a token home earns a roll once
// the values are played. Each decision opens with "TIMER" (seconds left) and
// ends with "STOP_TIMER"; at the time limit the logic plays for the player
// (the roll, then the first offered token with its first value). Three
// turns in a row played wholly by the logic remove a connected player
// ("REMOVE_PLAYER", a loss); a paused one is played for until the room
// server gives up its session, which is a leave.
//
// The end: a seat with every token home, or the last player left, wins:
// the hold is settled (the pot less the commission to the winner, the
// commission to the house), then "WINNER_PLAYER" goes to the table and
// "LOSS_GAME" to each loser not yet told. A match that cannot end so (the
// room closes, or the server's wallet node lost its lease) is released:
// every fee goes back. The room's wallet and account reads (the seat's
// account, the settings when a table fills and at the deal) complete on the
// room's strand, so a slow disk never holds up the room server's threads;
// a finished match is recorded with the room. "LEAVE_GAME" is a loss answered by
// "LEAVE_TABLE". Game messages go to the table's members with the sender
// ""; chat ("MESSAGE", "SMILEY") goes under its authenticated sender.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ludo/rules/ludo_rules.h"
#include "server/games/ludo/ludo_wire.h"
#include "server/room/room_logic.h"

namespace zv::server::ludo {

// ---- [SECTION] Table ------------------------------------------------------------------

struct LudoTable {
  std::int32_t fee = 0;       // "ENTRY_FEE": 0 to INT32_MAX coins
  int seats = 2;              // "USER_LIMIT": 2 to 4
  int tokens = 4;             // "GOTI_LIMIT": 1 to 4 (anything else plays 4, as the client does)
  bool privateTable = false;  // "ROOM_TYPE" 2
};

// The table a room's properties describe; nullopt when they describe none
// (no fee or seats, or values out of range), so no such room is made.
std::optional<LudoTable> ludoTable(const room::Properties& p);

// ---- [SECTION] Options ----------------------------------------------------------------

struct LudoOptions {
  // A number drawn uniformly from 0 to n - 1 (dice, the first turn); by
  // default from the operating system's cryptographic source.
  std::function<std::uint32_t(std::uint32_t n)> random;
  // One line per refusal and per match event; by default standard error.
  std::function<void(const std::string&)> log;
  // A settle that fails is tried again with the same key after this, a few times.
  std::chrono::milliseconds settleRetry{1000};
};

// The logic of a room of the owner "ludo"; null when its properties describe
// no table.
std::unique_ptr<room::RoomLogic> makeLudoLogic(const room::Properties& p, LudoOptions o = {});

// ---- [SECTION] Logic ------------------------------------------------------------------

class LudoLogic : public room::RoomLogic {
 public:
  static constexpr int kMissedTurnsToRemove = 3;
  static constexpr double kChatBurst = 5;      // chat lines at once
  static constexpr double kChatPerSecond = 1;  // and on average

  LudoLogic(LudoTable table, LudoOptions options);
  ~LudoLogic() override;

  const char* game() const override { return "ludo"; }

  void memberJoined(room::RoomContext& room, const std::string& user) override;
  void memberLeft(room::RoomContext& room, const std::string& user) override;
  void memberPaused(room::RoomContext& room, const std::string& user) override;
  void memberResumed(room::RoomContext& room, const std::string& user) override;
  void chatReceived(room::RoomContext& room, const std::string& sender,
                    const std::string& message) override;

 private:
  using Clock = room::RoomContext::Clock;
  // Ending: the match is decided and its payout is under way.
  enum class Phase { Waiting, Confirming, Playing, Ending };
  enum class Await { Nothing, Roll, Choice };

  struct Hello {
    std::string user, name, picture;  // name and picture as announced
  };
  struct Seating {  // a hello whose account is being read
    static constexpr std::size_t kLater = 16;
    std::uint64_t id = 0;
    Hello hello;
    std::vector<std::string> later;  // the member's messages meanwhile, handled after
  };
  struct Player {
    std::string id;  // the room user name
    std::int64_t account = 0;
    std::string name, picture;
    int color = -1;
    bool confirmed = false;  // sent "COLOR_SELECTION" for its colour
    int seat = -1;           // board seat while the match runs
    bool playing = false;    // in the running match, not yet out
    bool paused = false;
    bool told = false;  // has its result ("LOSS_GAME" or "WINNER_PLAYER")
    std::string result;
    int misses = 0;  // turns in a row the logic played wholly
    double chatTokens = kChatBurst;
    Clock::time_point chatAt{};
  };

  // ludo_logic.cpp: the table, colours, stakes, leaving, chat.
  void hello(const std::string& user, const Incoming& m);
  void colorSelection(const std::string& user, const Incoming& m);
  void leaveGame(const std::string& user);
  void chat(const std::string& user, const Incoming& m);
  bool takeSeat(Hello h);
  void accountRead(std::uint64_t id, const room::RoomAccounts::Lookup& l);
  bool seating(const std::string& user) const;
  void forget(const std::string& user);
  void tableChanged();
  void assignColors();
  void confirmTimeout();
  void startDeal();
  void deal();
  void dealt(const std::string& key, const room::RoomWallet::Reply& r);
  void keepConfirmTimer();
  void beginMatch();
  void settle(const std::string& winnerId, std::int64_t prize, std::int64_t commission, int tries);
  void announce(const std::string& winnerId, std::int64_t prize);
  void interrupt(const std::string& why);
  void releaseHold(const std::string& key);
  bool staked() const;
  void fillFromQueue();
  void playerOut(Player& p, const std::string& result);
  void finish(Player& winner);
  void resetTable();
  void readSettings(std::function<void()> then);
  void applySettings(const room::RoomAccounts::Settings& s);
  std::vector<std::string> seatedIds() const;
  void record(const std::string& winnerId, std::int64_t prize);
  Player* find(const std::string& user);
  std::vector<Player>::iterator at(const std::string& user);
  int seatsWanted() const;
  bool isMember(const std::string& user) const;
  void toTable(const std::string& message);
  void refuse(const std::string& user, const std::string& why);
  void log(const std::string& line);
  void bind(room::RoomContext& room);
  std::string tableName() const;

  // ludo_turns.cpp: the turn flow.
  void startTurn(Player& p);
  void roll();
  void diceRollDone(const std::string& user, const Incoming& m);
  void rolled();
  void offer();
  void selectGoti(const std::string& user, const Incoming& m);
  void play(int token, int value);
  void afterValues();
  void endTurn();
  void await(Await what);
  void stopAwaiting();
  void timeout();
  int secondsLeft() const;
  Player* current();
  Player* nextAfter(const Player& p);

  const LudoTable table_;
  LudoOptions options_;
  // Set by every call; the room outlives this logic, but its destructor may
  // be what destroys it, so the destructor uses only roomId_.
  room::RoomContext* room_ = nullptr;
  room::RoomWallet* wallet_ = nullptr;  // the room's; it outlives this logic
  std::uint32_t roomId_ = 0;
  std::vector<std::string> members_;  // joined, in order
  std::vector<Player> players_;       // the table (seated), in arrival order
  std::vector<Hello> queue_;          // said hello while the table was full or playing
  std::vector<Seating> seating_;      // their accounts being read, a seat kept for each
  std::uint64_t seatings_ = 0;
  Phase phase_ = Phase::Waiting;

  // The running match.
  std::optional<zv::ludo::rules::Board> board_;
  zv::ludo::rules::TurnDice dice_;
  std::int64_t match_ = 0;  // matches started by this logic, for the log
  std::string hold_;        // the running match's hold ("" without one)
  std::string lastHold_;    // the hold of the match last begun, for its record
  std::int64_t lastCommission_ = 0;
  std::string dealing_;        // the hold under way at the deal ("" when none)
  bool preparing_ = false;     // the deal waits for the settings
  bool settingsRead_ = false;  // since the table filled
  std::chrono::milliseconds turnTime_{15000};
  int commission_ = 0;
  std::string turn_;  // whose turn it is
  int rolledValue_ = 0;
  std::vector<zv::ludo::rules::Option> offered_;
  bool actedThisTurn_ = false, missedThisTurn_ = false;
  Await await_ = Await::Nothing;
  room::RoomContext::TimerId timer_ = 0;         // the decision's time limit
  room::RoomContext::TimerId confirmTimer_ = 0;  // the colour confirmations' time limit
  Clock::time_point deadline_{};
  std::uint64_t refusals_ = 0;
};

}  // namespace zv::server::ludo
