#include "tools/bots/bot_fleet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <set>

#include "platform/net/curl_http_client.h"
#include "platform/net/room_client.h"
#include "tools/bots/bot_accounts.h"
#include "tools/bots/ludo_bot.h"
#include "tools/bots/server_log_scan.h"
#include "tools/bots/teenpatti_bot.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv::bots {

namespace {

using Clock = BotLoop::Clock;

constexpr std::size_t kRequestsAtOnce = 8;  // sign-ups and balance reads in flight
constexpr int kAttempts = 20;               // per request the server was too busy for
constexpr int kUnreachableAttempts = 3;     // per balance read that got no answer at all
constexpr double kAccountsSeconds = 300;    // for every bot's sign-up and log-in
constexpr double kLeaveSeconds = 15;        // for the bots still at a table to leave it
constexpr double kSilentSeconds = 3;        // every bot's connection lost this long: no server

Clock::duration seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Runs jobs with at most kRequestsAtOnce in flight; each job calls its
// finish function exactly once.
class Batch {
 public:
  using Job = std::function<void(std::function<void()> finish)>;
  void add(Job j) { waiting_.push_back(std::move(j)); }
  // Starts jobs until the limit is reached or none waits. A job that finishes at once calls pump()
  // again from inside this loop; it has already left the queue and been counted, so no job starts
  // twice.
  void pump() {
    while (running_ < kRequestsAtOnce && !waiting_.empty()) {
      Job j = std::move(waiting_.front());
      waiting_.pop_front();
      ++running_;
      j([this] {
        --running_;
        pump();
      });
    }
  }
  // Both checks are needed: a job in flight is no longer in the queue.
  bool done() const { return running_ == 0 && waiting_.empty(); }

 private:
  std::deque<Job> waiting_;
  std::size_t running_ = 0;
};

// One bot's account while it is being made.
struct Signup {
  int index = 0;
  std::string mobile, password, name, picture;
  int attempts = 0;
  AsyncHandle request;
  // 0 means that no retry is pending; cancel() ignores it.
  BotLoop::TimerId retry = 0;
  std::function<void()> attempt, finish;
  std::function<void(const std::string&)> fail;
  // Stays empty until the log-in succeeds; a bot without an identity is left out of the play.
  std::optional<BotIdentity> identity;
};

// One bot's balance read at the end.
struct BalanceRead {
  BotIdentity who;
  int attempts = 0;
  AsyncHandle request;
  BotLoop::TimerId retry = 0;
  std::function<void()> attempt, finish;
};

// Pads with zeros on the left, or keeps only the last digits of a longer number: digits(42, 5) is
// "00042" and digits(123456, 5) is "23456".
std::string digits(std::uint64_t v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s.substr(s.size() - width);
}

}  // namespace

int BotFleet::seatsOf(const std::vector<int>& pattern, int bot) {
  if (pattern.empty()) return 2;
  // Table by table: the first pattern[0] bots share a table size, then the next pattern[1]...
  int at = 0;
  // The pattern repeats: with {2, 4}, bots 0 and 1 get 2, bots 2 to 5 get 4, and bots 6 and 7 get
  // 2 again. Sizes must be positive, since the loop ends only because at grows past the bot.
  for (int table = 0;; ++table) {
    const int s = pattern[table % pattern.size()];
    if (bot < at + s) return s;
    at += s;
  }
}

BotFleet::BotFleet(FleetOptions options) : options_(std::move(options)) {}

BotFleet::~BotFleet() = default;

void BotFleet::interrupt() {
  // Counted before the loop is told, so run() can tell a first call, which starts the drain, from
  // a second, which cuts it short.
  ++interrupts_;
  loop_.interrupt();
}

// Needs every bot's end balance, because an unread one would look like lost coins. Store figures
// that could not be read count as zero. With a start of 1000, an end of 985, nothing held and 15
// in commissions, the coins are accounted for.
bool FleetReport::coinsAccounted() const {
  return balancesRead == stats.bots &&
         coinsStart == coinsEnd + feesHeld.value_or(0) + commissions.value_or(0);
}

nlohmann::ordered_json FleetReport::json() const {
  nlohmann::ordered_json j;
  const double s = seconds > 0 ? seconds : 1e-9;
  auto rate = [&](std::int64_t n) { return std::round(n / s * 1000) / 1000; };
  j["bots"] = stats.bots;
  j["connected"] = stats.connected;
  j["seconds"] = std::round(seconds * 1000) / 1000;
  const double w = windowSeconds > 0 ? windowSeconds : 1e-9;
  auto windowRate = [&](std::int64_t n) { return std::round(n / w * 1000) / 1000; };
  j["window"] = {{"seconds", std::round(windowSeconds * 1000) / 1000},
                 {"matches_finished", windowMatches},
                 {"matches_per_second", windowRate(windowMatches)},
                 {"moves", windowMoves},
                 {"moves_per_second", windowRate(windowMoves)}};
  if (game == wire::teenpatti::kGame) {
    // A Teen Patti table's games are its rounds.
    j["window"] = {{"seconds", std::round(windowSeconds * 1000) / 1000},
                   {"rounds_finished", windowMatches},
                   {"rounds_per_second", windowRate(windowMatches)}};
    j["rounds_started"] = stats.matchesStarted;
    j["rounds_finished"] = stats.matchesFinished;
    j["rounds_per_second"] = rate(stats.matchesFinished);
    j["bets"] = stats.bets;
    j["sees"] = stats.sees;
    j["packs"] = stats.packs;
    j["shows"] = stats.shows;
    j["side_show_answers"] = stats.sideShowAnswers;
    j["top_ups"] = stats.topUps;
    j["wins"] = stats.wins;
  } else {
    j["matches_started"] = stats.matchesStarted;
    j["matches_finished"] = stats.matchesFinished;
    j["matches_per_second"] = rate(stats.matchesFinished);
    j["rolls"] = stats.rolls;
    j["moves"] = stats.moves;
    j["moves_per_second"] = rate(stats.moves);
    j["cuts"] = stats.cuts;
    j["tokens_home"] = stats.tokensHome;
    j["chats_relayed"] = stats.chatsRelayed;
  }
  j["protocol_errors"] = stats.protocolErrors();
  j["errors"] = {{"refusals", stats.refusals},
                 {"unexpected", stats.unexpected},
                 {"server_log", stats.serverLog}};
  j["error_samples"] = stats.samples;
  j["tables_abandoned"] = stats.tablesAbandoned;
  if (game != wire::teenpatti::kGame) j["colour_retries"] = stats.colorRetries;
  j["reconnects"] = stats.reconnects;
  nlohmann::ordered_json coins;
  coins["start"] = coinsStart;
  coins["end"] = coinsEnd;
  coins["in_play"] = coinsInPlay;
  coins["left_mid_match"] = leftMidMatch;
  coins["held_by_server"] = feesHeld ? nlohmann::ordered_json(*feesHeld) : nullptr;
  coins["commissions"] = commissions ? nlohmann::ordered_json(*commissions) : nullptr;
  coins["balances_read"] = balancesRead;
  coins["accounted"] = coinsAccounted();
  j["coins"] = coins;
  return j;
}

// What one run holds from step to step.
struct BotFleet::Run {
  Run(BotLoop& loop, const FleetOptions& options)
      : http(loop.queue(),
             [&] {
               net::CurlHttpOptions o;
               o.caFile = options.caFile;
               return o;
             }()),
        accounts(http, options.backend + "/app/index.php"),
        ludoUrl(options.backend + "/app/ludo/index.php"),
        rng(options.seed),
        id(std::random_device{}() % 100000000) {}

  FleetReport report;
  net::CurlHttpClient http;
  BotAccounts accounts;
  const std::string ludoUrl;
  std::mt19937_64 rng;
  const std::uint64_t id;  // tells this run's mobile numbers from earlier runs'
  std::vector<std::unique_ptr<Signup>> signups;
  std::set<std::string> fleet;  // the bots' user names
  std::optional<FleetOptions::ServerCoins> serverBefore;
  std::vector<std::unique_ptr<net::RoomClient>> rooms;
  std::vector<std::unique_ptr<TableBot>> bots;
  std::map<std::string, std::int64_t> tableRounds;  // Teen Patti rounds counted per room
  Clock::time_point began;
  std::set<std::string> abandoned;  // bots that left a running match
  std::vector<BotIdentity> who;     // every bot that played, for its balance

  bool allStopped() const {
    return std::all_of(bots.begin(), bots.end(), [](const auto& b) { return b->stopped(); });
  }
  // No server answers when every bot still at a table has lost its
  // connection: nothing more will be played.
  bool noServer() const {
    bool any = false;
    for (const auto& b : bots) {
      if (b->stopped()) continue;
      if (!b->connectionLost()) return false;
      any = true;
    }
    return any;
  }
};

FleetReport BotFleet::run() {
  Run r(loop_, options_);
  r.report.game = options_.game;
  signUp(r);
  seat(r);
  play(r);
  drain(r);
  leave(r);
  readBalances(r);
  checkServer(r);
  return r.report;
}

// Every bot signs up with a fresh mobile number and logs in, a few at once.
void BotFleet::signUp(Run& r) {
  BotStats& stats = r.report.stats;
  BotAccounts& accounts = r.accounts;
  const std::uint64_t run = r.id;
  Batch batch;
  for (int i = 0; i < options_.bots; ++i) {
    auto s = std::make_unique<Signup>();
    s->index = i;
    s->name = options_.name + " " + std::to_string(i + 1);
    s->picture = std::to_string(i % 6 + 1);
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    for (int k = 0; k < 16; ++k) s->password.push_back(kAlphabet[r.rng() % (sizeof kAlphabet - 1)]);
    r.signups.push_back(std::move(s));
  }
  for (auto& owned : r.signups) {
    Signup* s = owned.get();
    batch.add([this, s, &accounts, &stats, run](std::function<void()> finish) {
      s->finish = std::move(finish);
      s->fail = [s, &stats](const std::string& what) {
        stats.error(BotStats::Error::Refusal,
                    "account of bot " + std::to_string(s->index + 1) + ": " + what);
        s->finish();
      };
      s->attempt = [this, s, &accounts, run] {
        // A fresh number on every attempt: the last one may have been taken.
        s->mobile = "6" + digits(run, 8) + digits(s->index, 5) + digits(s->attempts, 1);
        s->request = accounts.signUp(
            s->name, s->mobile, s->password, s->picture,
            [this, s, &accounts](const AccountOutcome& o) {
              if (!o.ok) {
                if (++s->attempts >= kAttempts) return s->fail(o.message);
                if (o.retry || o.message.find("already registered") != std::string::npos) {
                  s->retry = loop_.after(seconds(0.2 * s->attempts), [s] {
                    s->retry = 0;
                    s->attempt();
                  });
                  return;
                }
                return s->fail(o.message);
              }
              s->request = accounts.logIn(s->mobile, s->password,
                                          [s](const AccountOutcome& lo, const BotIdentity& who) {
                                            if (!lo.ok) return s->fail("log-in: " + lo.message);
                                            s->identity = who;
                                            s->finish();
                                          });
            });
      };
      s->attempt();
    });
  }
  batch.pump();
  loop_.run(Clock::now() + seconds(kAccountsSeconds), [&] { return batch.done(); });
  for (auto& s : r.signups) loop_.cancel(s->retry);
}

// A bot, with a room client of its own, for every account that was made.
void BotFleet::seat(Run& r) {
  for (auto& s : r.signups)
    if (s->identity) r.fleet.insert(s->identity->user);
  r.report.stats.bots = static_cast<int>(r.fleet.size());
  for (auto& s : r.signups)
    if (s->identity) r.report.coinsStart += s->identity->balance;
  r.serverBefore = options_.serverCoins ? options_.serverCoins() : std::nullopt;

  const std::string accountUrl = options_.backend + "/app/index.php";
  for (auto& s : r.signups) {
    if (!s->identity) continue;
    net::RoomClientOptions ro;
    ro.tls = options_.roomTls;
    ro.caFile = options_.caFile;
    r.rooms.push_back(std::make_unique<net::RoomClient>(loop_.queue(), ro));
    if (options_.game == wire::teenpatti::kGame) {
      TeenPattiBotConfig c;
      c.table.boot = options_.boot;
      c.table.domain = accountUrl;
      c.buyIn = options_.buyIn;
      c.appKey = options_.appKey;
      c.host = options_.roomHost;
      c.port = options_.roomPort;
      c.thinkSeconds = options_.pace;
      c.tableWaitSeconds = options_.tableWaitSeconds;
      c.seed = options_.seed * 1000003 + s->index;
      r.bots.push_back(std::make_unique<TeenPattiBot>(loop_, r.report.stats, r.fleet, r.tableRounds,
                                                      c, *s->identity, *r.rooms.back()));
      continue;
    }
    BotConfig c;
    c.table.seats = seatsOf(options_.seats, s->index);
    c.table.fee = options_.fee;
    c.table.tokens = options_.tokens;
    c.table.domain = r.ludoUrl;
    c.appKey = options_.appKey;
    c.host = options_.roomHost;
    c.port = options_.roomPort;
    c.thinkSeconds = options_.pace;
    c.tableWaitSeconds = options_.tableWaitSeconds;
    c.chat = options_.chat;
    c.seed = options_.seed * 1000003 + s->index;
    r.bots.push_back(std::make_unique<LudoBot>(loop_, r.report.stats, r.fleet, c, *s->identity,
                                               *r.rooms.back()));
  }
  r.signups.clear();
}

// The bots start over the spread and play until the time or the matches are
// reached (or an interrupt).
void BotFleet::play(Run& r) {
  if (options_.onPhase) options_.onPhase("playing");
  r.began = Clock::now();
  std::uniform_real_distribution<double> spread(0, std::max(0.0, options_.startSpread));
  for (auto& b : r.bots) b->start(seconds(spread(r.rng)));
  const auto playUntil =
      options_.seconds > 0 ? r.began + seconds(options_.seconds) : Clock::time_point::max();
  const BotStats& stats = r.report.stats;
  loop_.run(playUntil, [&] {
    return r.bots.empty() || (options_.matches > 0 && stats.matchesFinished >= options_.matches);
  });
  r.report.windowSeconds = std::chrono::duration<double>(Clock::now() - r.began).count();
  r.report.windowMatches = stats.matchesFinished;
  r.report.windowMoves = stats.moves;
}

// No bot looks for a new table; the matches under way are played out, unless
// no server answers any more.
void BotFleet::drain(Run& r) {
  if (options_.onPhase) options_.onPhase("draining");
  for (auto& b : r.bots) b->stop();
  if (interrupts_ < 2) loop_.resume();
  // A connection that drops and comes back within a moment is no dead server.
  Clock::time_point silentSince{};
  auto drained = [&] {
    if (r.allStopped()) return true;
    if (!r.noServer()) {
      silentSince = {};
      return false;
    }
    if (silentSince == Clock::time_point{}) silentSince = Clock::now();
    return Clock::now() - silentSince >= seconds(kSilentSeconds);
  };
  // The loop looks again at least this often, whether or not anything arrives.
  BotLoop::TimerId tick = 0;
  std::function<void()> again = [&] { tick = loop_.after(seconds(0.25), again); };
  again();
  loop_.run(Clock::now() + seconds(options_.drainSeconds), drained);
  loop_.cancel(tick);
  if (!r.allStopped() && r.noServer())
    std::fprintf(stderr, "zenvora-bots: no room server answers: the drain ends\n");
  r.report.seconds = std::chrono::duration<double>(Clock::now() - r.began).count();
}

// What is still at stake now is settled by leaving: the last player left at a
// table wins it, so no fee stays held once every bot has gone.
void BotFleet::leave(Run& r) {
  for (auto& b : r.bots) r.report.coinsInPlay += b->feeInPlay();
  for (auto& b : r.bots)
    if (!b->stopped()) {
      if (b->feeInPlay() > 0) {
        ++r.report.leftMidMatch;
        r.abandoned.insert(b->identity().user);
      }
      b->abandon();
    }
  loop_.resume();
  loop_.run(Clock::now() + seconds(kLeaveSeconds), [&] { return r.allStopped(); });
  if (options_.onPhase) options_.onPhase("settled");
  for (auto& b : r.bots) r.who.push_back(b->identity());
  r.bots.clear();
  r.rooms.clear();
}

// Every bot's balance at the end, a few at once.
void BotFleet::readBalances(Run& r) {
  BotAccounts& accounts = r.accounts;
  BotStats& stats = r.report.stats;
  FleetReport& report = r.report;
  std::vector<std::unique_ptr<BalanceRead>> reads;
  Batch balances;
  // Once a read gets no answer at all, the backend is gone: the reads still
  // waiting are not tried, so a fleet whose server died ends at once.
  bool backendGone = false;
  for (const BotIdentity& w : r.who) {
    auto read = std::make_unique<BalanceRead>();
    read->who = w;
    BalanceRead* b = read.get();
    reads.push_back(std::move(read));
    balances.add([this, b, &accounts, &stats, &report, &backendGone](std::function<void()> finish) {
      b->finish = std::move(finish);
      if (backendGone) return b->finish();
      b->attempt = [this, b, &accounts, &stats, &report, &backendGone] {
        b->request = accounts.balance(b->who, [this, b, &stats, &report, &backendGone](
                                                  const AccountOutcome& o, std::int64_t coins) {
          if (o.ok) {
            report.coinsEnd += coins;
            ++report.balancesRead;
            return b->finish();
          }
          if (o.retry && !backendGone) {
            ++b->attempts;
            if (b->attempts < (o.unreachable ? kUnreachableAttempts : kAttempts)) {
              b->retry = loop_.after(seconds(0.2), [b] {
                b->retry = 0;
                b->attempt();
              });
              return;
            }
            if (o.unreachable) backendGone = true;
          }
          stats.error(BotStats::Error::Refusal, "balance of bot " + b->who.user + ": " + o.message);
          b->finish();
        });
      };
      b->attempt();
    });
  }
  balances.pump();
  loop_.run(Clock::now() + seconds(60), [&] { return balances.done(); });
  for (auto& read : reads) loop_.cancel(read->retry);
}

// The server's coin figures over the run, and its log's lines about the bots.
void BotFleet::checkServer(Run& r) {
  if (r.serverBefore && options_.serverCoins)
    if (auto after = options_.serverCoins()) {
      r.report.commissions = after->commissions - r.serverBefore->commissions;
      r.report.feesHeld = after->feesHeld - r.serverBefore->feesHeld;
    }
  if (options_.serverLog) {
    ServerLogScan scan(r.fleet);
    scan.leftOnPurpose(r.abandoned);
    for (const std::string& line : options_.serverLog())
      if (!scan.trouble(line).empty()) r.report.stats.error(BotStats::Error::ServerLog, line);
  }
}

}  // namespace zv::bots
