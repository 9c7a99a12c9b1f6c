#pragma once
// SQLite store of the reference backends: settings, accounts with their
// session, payout details, purchases, redemptions, Teen Patti rounds and the
// stakes of Ludo matches.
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
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::server {

// Setting keys and their defaults (used while the settings table has no row).
inline constexpr std::string_view kGameRunning = "game_running";          // "1" games run
inline constexpr std::string_view kStopReason = "stop_reason";            // shown while stopped
inline constexpr std::string_view kAppVersion = "app_version";            // newest client, "1.0"
inline constexpr std::string_view kStartingBalance = "starting_balance";  // coins, "1000"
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

struct Account {
  std::int64_t id = 0;
  std::string name;
  std::string mobile;    // login id, unique by its canonical form (server/account_rules.h)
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
};

struct Redemption {
  std::int64_t userId = 0;
  std::int32_t amount = 0;
  std::string date;
  std::string status;
};

struct RoundPlayer {
  std::int64_t userId = 0;
  std::string username;  // name shown in the history
  std::int32_t coin = 0;
  std::string card;  // JSON text of the three card codes
  bool winner = false;
};

struct Round {
  std::string tableId;
  std::int64_t gameNumber = 0;
  std::string playedAt;
  std::vector<RoundPlayer> players;  // in seat order
};

// A Ludo match's money: the fees it holds while it runs, and how it ended.
struct LudoMatchRecord {
  std::int64_t id = 0;
  std::string table;  // the room it was played in
  std::int32_t fee = 0;
  std::string state;  // "open", "finished" or "refunded"
  std::int64_t winnerId = 0;
  std::int64_t prize = 0, commission = 0;
  struct Player {
    std::int64_t userId = 0;
    std::string result;  // "won", "lost", "left", "removed"; "" while open or refunded
  };
  std::vector<Player> players;  // in seat order
};

class Db;

class Store {
 public:
  // Opens (creating when missing) the database file and its schema. The
  // database and its -wal and -shm files are owner-only: created so, and made
  // so (with a line on standard error) when an existing one was open to others,
  // since SQLite gives the -wal and -shm files the database file's mode.
  explicit Store(const std::filesystem::path& file);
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
  // Adds delta coins; false when the account is missing or the balance would
  // leave 0..INT32_MAX. newBalance receives the result.
  bool addCoins(std::int64_t id, std::int64_t delta, std::int32_t& newBalance);

  void setPayout(const Payout& p);
  std::optional<Payout> payout(std::int64_t userId);
  void addPurchase(const Purchase& p);
  std::vector<Purchase> purchases(std::int64_t userId);
  void addRedemption(const Redemption& r);
  std::vector<Redemption> redemptions(std::int64_t userId);

  // Stores a finished round (replacing one with the same table and number).
  void recordRound(const Round& r);
  // Round numbers played at a table, oldest first.
  std::vector<std::int64_t> rounds(std::string_view tableId);
  std::optional<Round> round(std::string_view tableId, std::int64_t gameNumber);

  std::int64_t accountCount();

  // Ludo stakes. Fees taken at a match's start are held by the match until it
  // ends: the winner is paid the pot less the commission, or, for a match the
  // server stopped during, every fee goes back. So the balances, the held fees
  // and the commissions always add up to the same.
  //
  // Takes fee from every player in one transaction and opens the match; its
  // id. When a player cannot pay (balance below the fee, or no account)
  // nothing is taken, nullopt is returned and `unable` lists who.
  std::optional<std::int64_t> openLudoMatch(std::string_view table, std::int32_t fee,
                                            const std::vector<std::int64_t>& players,
                                            std::vector<std::int64_t>& unable);
  // Ends an open match: the winner gets the pot (fee times players) less
  // commissionPercent of it (clamped to 0-100, rounded down), and each player's
  // result is recorded (players not named are "lost"). The prize paid; nullopt
  // when the match is not open.
  std::optional<std::int64_t> finishLudoMatch(
      std::int64_t match, std::int64_t winner, int commissionPercent,
      const std::vector<std::pair<std::int64_t, std::string>>& results);
  // Gives back every fee of every match still open (run at the server's start,
  // when none can be running); how many matches were refunded.
  int refundOpenLudoMatches();
  std::optional<LudoMatchRecord> ludoMatch(std::int64_t id);
  // The commissions kept so far, and the fees open matches hold.
  std::int64_t ludoCommissions();
  std::int64_t ludoFeesHeld();

 private:
  void migrate();

  class Lease;
  Lease lease();
  void giveBack(std::unique_ptr<Db> db);

  std::filesystem::path file_;
  std::mutex mu_;
  std::vector<std::unique_ptr<Db>> idle_;
};

}  // namespace zv::server
