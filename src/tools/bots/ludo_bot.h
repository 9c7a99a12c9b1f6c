#pragma once
// LudoBot: one headless Ludo player speaking the room protocol through a
// RoomService, the way the match screen's room client does, but without any
// screen: a protocol client run by a BotLoop.
//
// [SECTION] Table    what the bot looks for
// [SECTION] Config   how it plays
// [SECTION] Bot
//
// Finding a table (Matchmaker): connect under the account id with the session
// token, ask the server for a seat at a table with the six table properties
// (joinOrCreate: "New Room" owned by "ludo" for USER_LIMIT users is made when
// none has a free seat), subscribe, then one "GAME_REQUEST". A Filler never
// makes a table: it asks every few seconds to join any public table with a
// free seat (one a person waits at) and leaves a table where nobody but bots
// of its fleet is left before the match starts.
//
// At the table: on "ROOM_INFO" it takes a free colour (on two seats the one
// opposite the other player's) with "COLOR_SELECTION", or confirms the one
// the server gave it; on its own "DICE_ROLL" it answers "DICE_ROLL_DONE"
// with the value after the think time; on its own "READY_GOTI"s (one per
// token, the decision's "TIMER" after the last) it answers "SELECT_GOTI"
// with an offered token and value (the one that gets furthest, a token home
// first). After "WINNER_PLAYER", or its own "LOSS_GAME", it
// leaves the room service as the screen's back action does and looks for the
// next table, unless it was told to stop.
//
// Every message is checked against what the client screens rely on: game
// messages come from the room's logic (sender ""), chat under the player it
// names, and each in its place in the turn flow; anything else is counted
// as a protocol error in BotStats.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/async_handle.h"
#include "platform/room_service.h"
#include "tools/bots/bot_identity.h"
#include "tools/bots/bot_loop.h"
#include "tools/bots/bot_stats.h"
#include "tools/bots/table_bot.h"
#include "wire/ludo/ludo_tags.h"
#include "wire/room/room_codes.h"

namespace zv {
class WireReader;
}

namespace zv::bots {

// ---- [SECTION] Table ------------------------------------------------------------------

struct BotTable {
  int seats = 2;          // "USER_LIMIT": 2 or 4
  std::int32_t fee = 10;  // "ENTRY_FEE"
  int tokens = 4;         // "GOTI_LIMIT"
  std::string domain;     // "DOMAIN": the Ludo backend endpoint

  // The six properties the Ludo room client searches and creates with.
  RoomProperties properties() const;
};

// ---- [SECTION] Config -----------------------------------------------------------------

struct BotConfig {
  enum class Mode { Matchmaker, Filler };
  Mode mode = Mode::Matchmaker;
  BotTable table;
  std::string appKey = wire::room::kDefaultAppKey;
  std::string host = "127.0.0.1";
  int port = wire::ludo::kDefaultRoomPort;
  double thinkSeconds = 0.3;     // before each roll and each choice
  double tableWaitSeconds = 60;  // a table that has not started by then is left
  double fillerPollSeconds = 4;  // a Filler's pause between asks for a table
  double lonelySeconds = 3;      // a Filler at a table with only bots leaves after this
  bool chat = true;              // one emoji at the start of each match
  std::uint64_t seed = 1;
};

// ---- [SECTION] Bot --------------------------------------------------------------------

class LudoBot : public RoomListener, public TableBot {
 public:
  enum class State {
    Idle,        // not connected, nothing under way
    Connecting,  // connect sent
    Finding,     // joining, creating or subscribing
    Waiting,     // filler: between asks for a table
    Seated,      // "GAME_REQUEST" sent, the match has not started
    Playing,     // between "START_DEAL" and the result
    Leaving,     // disconnect sent
    Stopped,     // told to stop and idle
  };

  // room is the bot's own client of the room service; fleet holds the user
  // names of every bot playing with this one (for the table's reporter and
  // for fillers). All three, and loop and stats, outlive the bot.
  LudoBot(BotLoop& loop, BotStats& stats, const std::set<std::string>& fleet, BotConfig config,
          BotIdentity identity, RoomService& room);
  ~LudoBot() override;
  LudoBot(const LudoBot&) = delete;
  LudoBot& operator=(const LudoBot&) = delete;

  // Starts looking for a table after delay.
  void start(BotLoop::Clock::duration delay = {}) override;
  // No new table: one not started and not full is left now, a match is played
  // to its end; the bot then leaves and stops.
  void stop() override;
  // Leaves whatever table it is at now, a running match too, and stops.
  void abandon() override;

  State state() const { return state_; }
  bool stopped() const override { return state_ == State::Stopped; }
  // The room connection broke and is being recovered.
  bool connectionLost() const override { return lost_; }
  // The fee this bot has at stake in a running match (0 outside one).
  std::int64_t feeInPlay() const override {
    return state_ == State::Playing && !resultSeen_ ? table_.fee : 0;
  }
  const BotIdentity& identity() const override { return me_; }
  // A new account to play as from the next table on (a filler that ran out of coins).
  void setIdentity(BotIdentity who) { me_ = std::move(who); }
  // Whether the last table refused it for its balance ("ROOM_PRICE").
  bool priced() const { return priced_; }
  // Called when a table refused it for its balance, before it looks for the
  // next one; it may give the bot a new identity. Without it the bot stops.
  std::function<void(LudoBot&)> outOfCoins;

  // RoomListener
  void onConnectDone(int result) override;
  void onDisconnectDone(int result) override;
  void onJoinRoomDone(int result, const std::string& roomId) override;
  void onJoinOrCreateDone(int result, const std::string& roomId, bool created) override;
  void onSubscribeRoomDone(int result, const std::string& roomId) override;
  void onChatReceived(const std::string& sender, const std::string& message) override;

 private:
  enum class Step { None, Search, JoinAny, Subscribe };
  struct Seat {
    std::string player;
    int color = -1;
  };

  // Finding a table.
  void connect();
  void search();
  void askForTable();
  void seated(const std::string& roomId);
  void leave();
  void afterTable();
  // At the table (ludo_bot_play.cpp).
  void gameMessage(const std::string& tag, const WireReader& m);
  void roomInfo(const WireReader& m);
  void chooseColor();
  void startDeal();
  void diceRoll(const WireReader& m);
  void readyGoti(const WireReader& m);
  void choose();
  void moveGoti(const WireReader& m);
  void result(const std::string& winner);
  bool reporter() const;
  bool isMe(const std::string& id) const { return id == me_.user; }

  void unexpected(const std::string& what);
  void refusal(const std::string& what);
  void later(double seconds, std::function<void()> fn, BotLoop::TimerId& slot);
  void cancel(BotLoop::TimerId& slot);
  std::string who() const;

  BotLoop& loop_;
  BotStats& stats_;
  const std::set<std::string>& fleet_;
  const BotConfig config_;
  BotTable table_;
  BotIdentity me_;
  RoomService& room_;
  AsyncHandle listening_;
  std::mt19937_64 rng_;

  State state_ = State::Idle;
  Step step_ = Step::None;
  bool stopping_ = false;
  bool everConnected_ = false;
  bool lost_ = false;
  bool priced_ = false;
  std::string roomId_;
  BotLoop::TimerId startTimer_ = 0, tableTimer_ = 0, rollTimer_ = 0, chooseTimer_ = 0,
                   retryTimer_ = 0, lonelyTimer_ = 0;

  // The table as the last "ROOM_INFO" showed it.
  std::vector<Seat> seats_;
  int askedColor_ = 0;      // colour sent, not yet shown as ours
  int confirmedColor_ = 0;  // colour sent and shown as ours

  // The running match.
  std::string turn_;  // whose "TURN" it is
  int rolled_ = 0;    // our die value awaiting "DICE_ROLL_DONE", 0 when none
  bool rollSent_ = false;
  struct Offer {
    int token;
    std::vector<int> steps;
  };
  std::vector<Offer> offers_;     // our "READY_GOTI"s awaiting a choice
  int chosenToken_ = 0;           // sent "SELECT_GOTI", awaiting its "MOVE_GOTI"
  std::map<int, int> positions_;  // our tokens' positions, -1 in the yard
  bool resultSeen_ = false;
  bool emojiSent_ = false;
};

}  // namespace zv::bots
