#pragma once
// TeenPattiBot: one headless Teen Patti player speaking the room protocol
// through a RoomService, the way the table's room client does, without any
// screen: a protocol client run by a BotLoop.
//
// [SECTION] Table    what the bot looks for
// [SECTION] Config   how it plays
// [SECTION] Bot
//
// Finding a table (Matchmaker): connect under the account id with the session
// token, ask the server for a seat at a public table with exactly the
// property set of the table client ("teenPatti" owned by "game" for six is
// made when none has a free seat), subscribe, then one "GAME_REQUEST" with
// the buy-in as "TOTAL_COINS". A Filler never makes a table: every few
// seconds it asks to join any public table with a free seat (one a person
// waits at), reads the table's stakes from its live information, buys in
// with its chaal limit as a joining player does, and leaves a table where
// nobody but bots of its fleet is left.
//
// At the table it plays round after round: on its "ROOM_BETTING" it thinks,
// then sees its cards (after up to two blind turns), bets one of the two
// offers the rules give (rules::betOffers), asks for a show or a side show
// with a good hand, or packs a weak one (rules::evaluate; decide() says
// how); it accepts a side show with a pair or better. When its chips run below the
// boot it tops up from its balance ("ADD_COIN") or leaves. Told to stop, it
// plays the round under way to its end, then leaves ("PLAYER_LEFT_ROOM",
// then disconnect).
//
// Every message is checked against what the table screen relies on: game
// messages come from the room's logic (sender ""), each in its place in the
// round, the player's own cards never before it asked to see them; anything
// else is counted as a protocol error in BotStats.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/async_handle.h"
#include "platform/room_service.h"
#include "teenpatti/rules/cards.h"
#include "tools/bots/bot_stats.h"
#include "tools/bots/table_bot.h"
#include "wire/room/room_codes.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv {
class WireReader;
}

namespace zv::bots {

// ---- [SECTION] Table ------------------------------------------------------------------

struct TeenPattiTable {
  std::int32_t boot = 10;  // "BOOT_AMOUNT"
  int maxBlind = 4;        // "MAX_BLIND"
  std::string domain;      // "DOMAIN": the account backend endpoint

  // The stake rule of the lobby: a chaal limit of 128 boots, a pot limit of 1024.
  std::int32_t chaalLimit() const { return 128 * boot; }
  std::int32_t potLimit() const { return 1024 * boot; }
  // The classic public table's properties, as the table client searches and
  // creates with them.
  RoomProperties properties() const;
};

// ---- [SECTION] Config -----------------------------------------------------------------

struct TeenPattiBotConfig {
  enum class Mode { Matchmaker, Filler };
  Mode mode = Mode::Matchmaker;
  TeenPattiTable table;
  std::int64_t buyIn = 0;  // chips taken to the table; 0: the chaal limit
  std::string appKey = wire::room::kDefaultAppKey;
  std::string host = "127.0.0.1";
  int port = wire::teenpatti::kDefaultRoomPort;
  double thinkSeconds = 0.3;     // before each action
  double tableWaitSeconds = 60;  // a table whose first round has not begun by then is left
  double fillerPollSeconds = 4;  // a Filler's pause between asks for a table
  double lonelySeconds = 3;      // a Filler at a table with only bots leaves after this
  std::uint64_t seed = 1;
};

// ---- [SECTION] Bot --------------------------------------------------------------------

class TeenPattiBot : public RoomListener, public TableBot {
 public:
  enum class State {
    Idle,        // not connected, nothing under way
    Connecting,  // connect sent
    Finding,     // joining, creating, subscribing or reading the table
    Waiting,     // filler: between asks for a table
    Seated,      // "GAME_REQUEST" sent, no seat shown yet
    Playing,     // seated at the table, in a round or between rounds
    Leaving,     // disconnect sent
    Stopped,     // told to stop and idle
  };

  // room is the bot's own client of the room service; fleet holds the user
  // names of every bot of its fleet, tableRounds the rounds counted per room
  // (shared by the fleet, so that each round counts once). All of them, and
  // loop and stats, outlive the bot.
  TeenPattiBot(BotLoop& loop, BotStats& stats, const std::set<std::string>& fleet,
               std::map<std::string, std::int64_t>& tableRounds, TeenPattiBotConfig config,
               BotIdentity identity, RoomService& room);
  ~TeenPattiBot() override;
  TeenPattiBot(const TeenPattiBot&) = delete;
  TeenPattiBot& operator=(const TeenPattiBot&) = delete;

  void start(BotLoop::Clock::duration delay = {}) override;
  void stop() override;
  void abandon() override;
  bool stopped() const override { return state_ == State::Stopped; }
  bool connectionLost() const override { return lost_; }
  std::int64_t feeInPlay() const override { return inRound_ ? betCoin_ : 0; }
  const BotIdentity& identity() const override { return me_; }

  State state() const { return state_; }
  std::int64_t chips() const { return chips_; }
  // A new account to play as from the next table on (a filler that ran out of coins).
  void setIdentity(BotIdentity who) { me_ = std::move(who); }
  // Called when the bot cannot pay a table's buy-in, before it looks for the
  // next one; it may give the bot a new identity. Without it the bot stops.
  std::function<void(TeenPattiBot&)> outOfCoins;

  // RoomListener
  void onConnectDone(int result) override;
  void onDisconnectDone(int result) override;
  void onJoinRoomDone(int result, const std::string& roomId) override;
  void onJoinOrCreateDone(int result, const std::string& roomId, bool created) override;
  void onSubscribeRoomDone(int result, const std::string& roomId) override;
  void onLiveRoomInfo(int result, const LiveRoomInfo& info) override;
  void onChatReceived(const std::string& sender, const std::string& message) override;

 private:
  enum class Step { None, Search, JoinAny, Subscribe, Info };

  // Finding a table (teenpatti_bot.cpp).
  void connect();
  void search();
  void askForTable();
  void buyIn(const std::string& roomId);
  void leave();
  void afterTable();
  // At the table (teenpatti_bot_play.cpp).
  void gameMessage(const std::string& tag, const WireReader& m);
  void roomInfo(const WireReader& m);
  void bootCollected(const WireReader& m);
  void cardsInfo(const WireReader& m);
  void betting(const WireReader& m);
  void responded(const WireReader& m);
  void statusChanged(const WireReader& m);
  void hand(const WireReader& m);
  void sideShowAsked(const WireReader& m);
  void winner(const WireReader& m);
  void newRound();
  void decide();
  void send(const std::string& message);
  bool isMe(const std::string& id) const { return id == me_.user; }

  void unexpected(const std::string& what);
  void refusal(const std::string& what);
  void later(double seconds, std::function<void()> fn, BotLoop::TimerId& slot);
  void cancel(BotLoop::TimerId& slot);
  std::string who() const;

  BotLoop& loop_;
  BotStats& stats_;
  const std::set<std::string>& fleet_;
  std::map<std::string, std::int64_t>& tableRounds_;
  const TeenPattiBotConfig config_;
  TeenPattiTable table_;  // the table's stakes (a filler's from the table it joined)
  BotIdentity me_;
  RoomService& room_;
  AsyncHandle listening_;
  std::mt19937_64 rng_;

  State state_ = State::Idle;
  Step step_ = Step::None;
  bool stopping_ = false;
  bool everConnected_ = false;
  bool lost_ = false;
  bool priced_ = false;      // the last table was more than the balance
  bool freshTried_ = false;  // outOfCoins was asked since the last table it could pay
  std::string roomId_;
  BotLoop::TimerId startTimer_ = 0, tableTimer_ = 0, actTimer_ = 0, answerTimer_ = 0,
                   retryTimer_ = 0, lonelyTimer_ = 0;

  // The table as the bot knows it.
  std::vector<std::string> seated_;  // players in the last "ROOM_INFO"
  std::int64_t chips_ = 0;           // the bot's chips at the table
  std::int64_t roundsHere_ = 0;      // rounds finished at this table since the bot sat
  bool topUpSent_ = false;

  // The round under way.
  bool inRound_ = false;      // the bot paid this round's boot
  bool roundOver_ = false;    // its winner was announced
  int status_ = 1;            // the bot's status code
  std::int64_t betCoin_ = 0;  // what the bot put into this round
  std::int32_t boot_ = 0;
  bool handKnown_ = false;
  teenpatti::rules::Hand hand_{};
  bool seeAsked_ = false;
  int blindTurns_ = 0;
  int seeAfter_ = 0;  // blind turns this round before it sees
  // The turn under way, when it is the bot's.
  bool myTurn_ = false;
  bool acted_ = false;  // the bot's answer to this turn is on its way
  std::int32_t stake_ = 0;
  int previousStatus_ = 1;
  int active_ = 0;
};

}  // namespace zv::bots
