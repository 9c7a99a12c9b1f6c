#pragma once
// TeenPattiLogic: the authoritative Teen Patti table of one room of the
// room server, for up to six players and real chips.
//
// [SECTION] Table    what the room's properties ask for
// [SECTION] Options  randomness, the log and the small waits
// [SECTION] Logic
//
// A player is the room member's authenticated user name; a "PLAYER_ID" in a
// message must be that name or the message is refused. Every refusal is
// logged and changes nothing.
//
// Seats: "GAME_REQUEST" asks for a chair with "TOTAL_COINS" chips. The chips
// move from the player's balance into a wallet hold of the seat (a top-up,
// "ADD_COIN", is one more hold); the request is relayed to the room and
// "ROOM_INFO" (written per recipient: only the recipient's own cards, once
// seen) goes to everyone at the table. A refused buy-in is answered with
// "ROOM_INFO" and the status 8 (watching) carrying the reason, so the
// player's screen leaves its waiting panel.
//
// A round: the boot from every seat that can pay it ("COLLECT_BOOT_AMOUNT",
// coins before the boot), three cards each from a fresh shuffle, sent as
// "-1" to everyone ("CARDS_INFO"); a player's own codes travel only in
// "HAND", to that player, once it has seen ("CARD_SHOW_REQUEST", or the
// logic seeing for it at the blind limit). Turns go round from the dealer's
// left ("ROOM_BETTING"); the logic computes the two offers of the betting
// rule (teenpatti/rules/betting.h) and accepts exactly those. A show with two
// left, a side show with more (both seen), the pot limit (a show of all who
// remain) or the last player left end the round: "WINNER_PLAYER" per winner
// with its share, the seats' holds settled (the winners' shares, the
// commission and tips to the house, the rest back), the round recorded, and
// after a pause "START_NEW_GAME", each seat's chips held again for the next.
// A turn lasts the turn time plus a grace; a player who lets it pass packs
// (status 7), and three such turns in a row stand the player up at the end
// of the round. Chips never appear or vanish: a round that cannot end (the
// room closes, the server stops) leaves every hold to be released, which
// gives each seat back its chips of the round's start.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/games/teenpatti/teenpatti_payout.h"
#include "server/games/teenpatti/teenpatti_wire.h"
#include "server/room/room_logic.h"
#include "teenpatti/rules/betting.h"
#include "teenpatti/rules/cards.h"
#include "teenpatti/rules/variation.h"

namespace zv::server::teenpatti {

// ---- [SECTION] Table ------------------------------------------------------------------

struct TeenPattiTable {
  std::int32_t boot = 10;          // "BOOT_AMOUNT"
  std::int32_t chaalLimit = 1280;  // "MAX_BET_AMOUNT": 128 x boot on public tables
  std::int32_t potLimit = 10240;   // "PORT_LIMIT": 1024 x boot on public tables
  int maxBlind = 4;                // "MAX_BLIND": blind turns before the logic sees
  bool privateTable = false;       // owner "teenpatti"
  bool variations = false;         // "VARIATION_TYPE" given: the dealer picks each round
};

inline constexpr std::int32_t kMaxBoot = 2'000'000;  // 1024 x boot fits 32 bits
inline constexpr int kMaxBlindLimit = 16;

// The table of a room of owner "game" (public) or "teenpatti" (private);
// nullopt when its properties describe none: values not whole numbers in
// range, limits other than the stake rule's on a public table (on a private
// one: boot <= chaal limit <= pot limit), "CHALLENGE" not "True"/"False",
// "USER_LIMIT" on a public table, or no "VARIATION_TYPE" on a private one.
// "DOMAIN", "USER_TYPE" and "GAME_TYPE" are accepted and never used.
std::optional<TeenPattiTable> teenPattiTable(const std::string& owner, const room::Properties& p);

// ---- [SECTION] Options ----------------------------------------------------------------

struct TeenPattiOptions {
  // A number drawn uniformly from 0 to n - 1 (the shuffle, the variation and
  // its draw); by default libsodium's randombytes_uniform.
  zv::teenpatti::rules::Uniform random;
  // The deck of each round; by default a fresh shuffle from random.
  std::function<zv::teenpatti::rules::Deck()> deck;
  // One line per refusal and per round event; by default standard error.
  std::function<void(const std::string&)> log;
  // Added to every turn for the network.
  std::chrono::milliseconds grace{2000};
  // How long the dealer has to answer "ASK_VARIATION".
  std::chrono::milliseconds variationWait{3000};
  // From a public table's second seated player to the first boot.
  std::chrono::milliseconds startDelay{1000};
  // A settle that fails is tried again with the same key after this, a few times.
  std::chrono::milliseconds settleRetry{1000};
};

// The logic of a Teen Patti room; null when its properties describe no table.
std::unique_ptr<room::RoomLogic> makeTeenPattiLogic(const std::string& owner,
                                                    const room::Properties& p,
                                                    TeenPattiOptions o = {});

// ---- [SECTION] Logic ------------------------------------------------------------------

// The seat status codes as the table screen shows them.
enum Status : int {
  kBlind = 1,
  kSeen = 2,
  kOutOfChips = 3,
  kPacked = 4,
  kLeft = 5,
  kWaiting = 6,
  kTimedOut = 7,
  kWatching = 8,
};

class TeenPattiLogic : public room::RoomLogic {
 public:
  static constexpr int kChairs = 6;
  static constexpr int kMissesToStand = 3;
  static constexpr std::int64_t kTip = 10;

  TeenPattiLogic(TeenPattiTable table, TeenPattiOptions options);
  ~TeenPattiLogic() override;

  void memberJoined(room::RoomContext& room, const std::string& user) override;
  void memberLeft(room::RoomContext& room, const std::string& user) override;
  void memberResumed(room::RoomContext& room, const std::string& user) override;
  void chatReceived(room::RoomContext& room, const std::string& sender,
                    const std::string& message) override;

 private:
  // Choosing: the dealer is asked for the variation. Ending: the winners are
  // told and the next round waits for the pause.
  enum class Phase { Idle, Choosing, Betting, SideShow, Ending };

  struct Seat {
    std::string id;  // the room user name
    std::int64_t account = 0;
    std::string name, picture;
    int chair = 0;
    std::int64_t chips = 0;   // at the table, out of the pot
    std::int64_t owed = 0;    // tips the holds owe the house
    std::int64_t bought = 0;  // every chip brought to the table, for the profit
    std::vector<HoldPart> holds;
    int busy = 0;  // wallet calls under way for the seat's chips
    int status = kWaiting;
    std::string lastAction;
    // The round.
    bool inRound = false, seen = false, shown = false;
    int blindTurns = 0;
    Cards cards = kHidden;
    std::int64_t betCoin = 0, lastBet = 0;
    std::string result;
    int misses = 0;
    bool standAfter = false;  // stands up when the round ends
    bool gone = false;        // left the room; leaves the table when the round ends
  };
  struct Buying {
    std::uint64_t id = 0;
    std::string user, name, picture;
    std::int64_t amount = 0;
    std::int64_t account = 0;
    std::string hold;  // the hold under way ("" while the account is read)
  };

  // teenpatti_logic.cpp: seats, chips, leaving, the small messages.
  void gameRequest(const std::string& user, const Incoming& m);
  void accountRead(std::uint64_t id, const room::RoomAccounts::Lookup& l);
  void held(std::uint64_t id, const std::string& key, const room::RoomWallet::Reply& r);
  void sit(const Buying& b);
  void refuseBuyIn(const std::string& user, const std::string& why, const std::string& line);
  void addCoin(const std::string& user, const Incoming& m);
  void topUpHeld(const std::string& user, const std::string& key, std::int64_t amount,
                 const room::RoomWallet::Reply& r);
  void tip(const std::string& user, const Incoming& m);
  void myProfit(const std::string& user);
  void myCard(const std::string& user);
  void standUp(const std::string& user);
  void leave(const std::string& user, bool announced);
  void standNow(Seat& s, bool left);
  void withdraw(Seat& s, bool left);
  bool committed(const Seat& s) const;
  void returnChips(Seat& s);
  void startGame(const std::string& user);
  void readSettings(std::function<void()> then);
  void applySettings(const room::RoomAccounts::Settings& s);
  void sendRoomInfo(const std::string& line = "");
  void roomInfoTo(const std::string& user, const std::string& line);
  void tell(const std::string& user, const std::string& line);
  void toAll(const std::string& message);
  void toOne(const std::string& user, const std::string& message);
  Seat* find(const std::string& user);
  Seat* atChair(int chair);
  int freeChair() const;
  bool staked() const;
  bool isMember(const std::string& user) const;
  std::string host() const;
  std::string newKey();
  void releaseKey(const std::string& key);
  void refuse(const std::string& user, const std::string& why);
  void log(const std::string& line);
  void bind(room::RoomContext& room);
  std::string tableName() const;

  // teenpatti_round.cpp: the round.
  void maybeStart();
  std::vector<Seat*> eligible();
  void startRound();
  void variationType(const std::string& user, const Incoming& m);
  void chooseVariation(int asked);
  void deal(zv::teenpatti::rules::Variation v);
  void startTurn(Seat& s);
  void see(Seat& s, const std::string& line);
  void cardShowRequest(const std::string& user, const Incoming& m);
  void betAcceptance(const std::string& user, const Incoming& m);
  void sideShowAcceptance(const std::string& user, const Incoming& m);
  void sideShowAnswered(bool accepted);
  void placeBet(Seat& s, std::int64_t amount, const std::string& action);
  void pack(Seat& s, int status, const std::string& line, const std::string& after);
  void packMessages(Seat& s, const std::string& line);
  void afterOut(const std::string& whoseTurn);
  void timeout();
  void showdown(const std::string& line);
  void finish(const std::vector<Seat*>& winners, bool direct);
  void settleRound(const std::vector<Seat*>& in, const std::vector<Share>& shares,
                   std::int64_t commission);
  void settle(Settlement st, int tries);
  void holdAgain(Seat& s);
  void record(const std::vector<Seat*>& in, const std::vector<Seat*>& winners,
              const std::vector<std::int64_t>& won, std::int64_t house);
  void newRound();
  void stopTimer();
  void setTimer(std::chrono::milliseconds d, std::function<void()> fn);
  std::vector<Seat*> inRound();
  Seat* nextInRound(const Seat& s);
  Seat* previousInRound(const Seat& s);
  std::optional<zv::teenpatti::rules::BetOffers> offersFor(const Seat& s);
  std::chrono::milliseconds turnLimit() const { return turnTime_ + options_.grace; }

  const TeenPattiTable table_;
  TeenPattiOptions options_;
  room::RoomContext* room_ = nullptr;
  room::RoomWallet* wallet_ = nullptr;
  std::uint32_t roomId_ = 0;
  std::vector<std::string> members_;  // joined, in order: the first is a private table's host
  std::set<std::string> watchers_;    // asked for a seat once: they get "ROOM_INFO"
  std::vector<Seat> seats_;
  std::vector<Buying> buying_;
  std::uint64_t buyings_ = 0;
  std::set<std::string> inflight_;  // holds under way, released if the logic goes first
  Phase phase_ = Phase::Idle;
  bool privateStarted_ = false;
  bool settingsRead_ = false;

  // Settings.
  std::chrono::milliseconds turnTime_{20000};
  std::chrono::milliseconds pause_{5000};
  int commission_ = 0;

  // The round.
  std::int64_t round_ = 0;
  int dealer_ = -1;  // the dealer's chair
  zv::teenpatti::rules::RoundRules rules_;
  int jokerCard_ = -1;
  std::int64_t pot_ = 0;
  std::string turn_;  // whose turn it is ("" between turns)
  std::string sideFrom_, sideTo_;
  room::RoomContext::TimerId timer_ = 0;
  std::uint64_t refusals_ = 0;
};

}  // namespace zv::server::teenpatti
