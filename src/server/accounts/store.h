#pragma once
// Store of the reference backends, in an SQLite file or on a PostgreSQL
// server (server/sql/): settings, accounts with their
// session, payout details, purchases, redemptions and the room servers'
// finished games (the Teen Patti round history reads them). The
// wallet (server/wallet/) keeps its tables in the same database: every coin that
// enters or leaves an account here is a ledger row from or to its "source"
// account, written in the same transaction.
//
// One Store is shared by every request thread. Each call borrows a connection
// from a small pool (one per concurrent caller), so reads run in parallel under
// WAL; writes take the database lock briefly. Every statement is prepared and
// bound, never assembled from request text. The admin program opens the same
// file while the server runs; the server re-reads settings on every request,
// so an operator's change takes effect at once.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/sql/location.h"
#include "server/sql/pool.h"

namespace zv::server {

// Setting keys and their defaults (used while the settings table has no row).
inline constexpr std::string_view kGameRunning = "game_running";          // "1" games run
inline constexpr std::string_view kStopReason = "stop_reason";            // shown while stopped
inline constexpr std::string_view kAppVersion = "app_version";            // newest client, "1.0"
inline constexpr std::string_view kStartingBalance = "starting_balance";  // coins, "5000"
// Coins a new account gets on top of the starting balance when it signs up
// with another player's referral code, "50"; the invitation texts quote it.
inline constexpr std::string_view kReferralCoin = "referral_coin";
// Where the invitation texts send people to get the game; "" lets each client
// use its own (the Ludo backend's origin with "/game/ludo.apk").
inline constexpr std::string_view kAppDownloadUrl = "app_download_url";
// Seconds a Ludo player has for each roll and each move, "15" (fractions allowed).
inline constexpr std::string_view kLudoTurnSeconds = "ludo_turn_seconds";
// Percent of a Ludo match's pot the house keeps, "0" (whole numbers 0-100).
inline constexpr std::string_view kLudoCommission = "ludo_commission_percent";
// Seconds a Teen Patti player has for a turn, "20" (the table's ring counts
// 20; a small grace for the network is added on top; fractions allowed).
inline constexpr std::string_view kTeenPattiTurnSeconds = "teenpatti_turn_seconds";
// Percent of a Teen Patti pot the house keeps, "0" (whole numbers 0-100).
inline constexpr std::string_view kTeenPattiCommission = "teenpatti_commission_percent";
// Seconds between a Teen Patti round's winner and the next round, "5".
inline constexpr std::string_view kTeenPattiPauseSeconds = "teenpatti_pause_seconds";

struct Account {
  std::int64_t id = 0;
  std::string name;
  std::string mobile;    // login id, unique by its canonical form (server/accounts/account_rules.h)
  std::string username;  // GET_COIN names the account by it; unique
  std::string picture;
  std::int32_t balance = 0;
  std::int64_t parentId = 0;  // account whose referral code was used, 0 for none
  std::string referralCode;
  std::string passwordHash;
  std::string tokenHash;  // SHA-256 of the current session token, "" before the first session
};

struct NewAccount {
  // mobile in its canonical form; referralCode is the parent's.
  std::string name, mobile, passwordHash, picture, referralCode;
};

struct Payout {
  std::int64_t userId = 0;
  std::string name, number, ifsc, mobile;
};

struct Purchase {
  std::int64_t userId = 0;
  std::string requestId;
  std::int32_t payedAmount = 0;
  std::string paymentDate;
  std::string status;
  std::int32_t coins = 0;  // credited to the account with the record
};

struct Redemption {
  std::int64_t userId = 0;
  std::int32_t amount = 0;
  std::string date;
  std::string status;
  std::int32_t coins = 0;  // taken from the account with the record
};

// A finished game of the room servers, kept for the round history.
struct RoundPlayer {
  std::int64_t userId = 0;
  std::string username;   // name shown in the history
  std::int64_t coin = 0;  // the seat's net in the round: coins won less its stakes
  std::string card;       // JSON text of the three card codes ("-1" where not shown)
  bool winner = false;
};

struct Round {
  std::string game = "teenpatti";    // the room logic's name
  std::string tableId;               // the room id in decimal
  std::int64_t gameNumber = 0;       // the room's count of its games
  std::string playedAt;              // "" when recorded: now
  std::int64_t pot = 0;              // every seat's stakes together
  std::int64_t house = 0;            // commission kept of the pot
  std::vector<RoundPlayer> players;  // in seat order
};

class Store {
 public:
  // Opens (creating when missing) the database file and its schema. The
  // database and its -wal and -shm files are owner-only: created so, and made
  // so (with a line on standard error) when an existing one was open to others,
  // since SQLite gives the -wal and -shm files the database file's mode.
  explicit Store(const std::filesystem::path& file);
  // The same on the database a location names: a file as above, or a
  // PostgreSQL server (its schema created and migrated by the same steps).
  explicit Store(const sql::Location& where);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The database file inside a data folder. A missing folder is created
  // owner-only; an existing one keeps its mode.
  static std::filesystem::path fileIn(const std::filesystem::path& dataDir);

  // Settings: the stored value, else the documented default, else "".
  std::string setting(std::string_view key);
  std::map<std::string, std::string> settings();
  void setSetting(std::string_view key, std::string_view value);

  std::optional<Account> accountById(std::int64_t id);
  // The account of a mobile number as typed: by the exact stored text (so
  // accounts made before numbers were canonical keep theirs), else by its
  // canonical form.
  std::optional<Account> accountByMobile(std::string_view mobile);
  std::optional<Account> accountByUsername(std::string_view username);
  std::optional<Account> accountByTokenHash(std::string_view tokenHash);

  enum class CreateResult { Created, DuplicateMobile, UnknownReferral };
  // Creates an account with the starting balance (plus the referral coins when
  // it names a parent's referral code) and a fresh referral code.
  CreateResult createAccount(const NewAccount& in, Account& out);
  void setTokenHash(std::int64_t id, std::string_view tokenHash);
  // A new password that ends every session of the account, applied only
  // while tokenHash is still its current session; false otherwise.
  bool changePassword(std::int64_t id, std::string_view passwordHash, std::string_view tokenHash);
  // Replaces the stored hash with an equivalent one of the current kind,
  // unless it changed meanwhile; false then.
  bool rehashPassword(std::int64_t id, std::string_view oldHash, std::string_view newHash);
  // Adds delta coins (an operator's grant, in the ledger as one); false when
  // the account is missing or the balance would leave 0..INT32_MAX.
  // newBalance receives the result.
  bool addCoins(std::int64_t id, std::int64_t delta, std::int32_t& newBalance);

  void setPayout(const Payout& p);
  std::optional<Payout> payout(std::int64_t userId);
  // Records a purchase; its coins (0 for a record only) go to the account.
  // False when the account is missing or its balance would pass INT32_MAX.
  bool addPurchase(const Purchase& p);
  std::vector<Purchase> purchases(std::int64_t userId);
  // Records a redemption; its coins (0 for a record only) leave the account.
  // False when the account is missing or has fewer coins.
  bool addRedemption(const Redemption& r);
  std::vector<Redemption> redemptions(std::int64_t userId);

  // Keeps a finished game. Room ids are drawn afresh for every room, so a
  // later room may carry an earlier one's id: every record is kept, and the
  // reads below only ever show a player the games they sat in.
  void recordRound(const Round& r);
  // The game numbers of a table's games of that kind in which the account
  // had a seat, oldest first, each once.
  std::vector<std::int64_t> rounds(std::string_view game, std::string_view tableId,
                                   std::int64_t userId);
  // That game (the latest so numbered, should a room id have come back), when
  // the account had a seat in it.
  std::optional<Round> round(std::string_view game, std::string_view tableId,
                             std::int64_t gameNumber, std::int64_t userId);

  std::int64_t accountCount();

  // The coins in open wallet holds (stakes of games under way), and the
  // house's commissions so far.
  std::int64_t ludoFeesHeld();
  std::int64_t ludoCommissions();

 private:
  void migrate();
  void upgradeToWallet(sql::Connection& db);
  void upgradeRounds(sql::Connection& db);

  sql::Pool pool_;
};

}  // namespace zv::server
