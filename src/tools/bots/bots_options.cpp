/*
 * Turns the words of the command line into one BotsCommand, or into a one-line reason why they are
 * not one. A table of handlers, one per flag or option, checks each value on its own and writes it
 * straight into the command. Once every word is read, a second stage checks the rules that join
 * several options, works out the number of bots from the tables and fills in the default play
 * time. That order lets options come in any sequence on the command line.
 */
#include "tools/bots/bots_options.h"

#include <algorithm>
#include <filesystem>

#include "cli/options.h"
#include "platform/json_wire.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv::bots {

// Plain text that nothing ties to the code: a default, range or option changed in the parser has
// to be changed here by hand too, such as the 1 to 4 of --tokens or the 60 seconds set at the end
// of parseBotsCommand.
const char* const kBotsUsage =
    "usage: zenvora-bots (--backend URL --room [wss://]HOST:PORT | --local) [options]\n"
    "\n"
    "Headless Ludo or Teen Patti players: each signs up on the account backend,\n"
    "logs in, finds or creates a public table on the game's room server as the\n"
    "game does, and plays match after match (Teen Patti: buys in and plays\n"
    "round after round). When the time is up no bot looks for a new table and\n"
    "the games under way are played out. At the end it prints one JSON line:\n"
    "bots connected, matches (rounds) finished, moves (rounds) per second (over\n"
    "the whole run and over the play window alone), protocol errors with samples,\n"
    "and the coins: the bots' balances at the start and the end, and what the\n"
    "server's store still holds or kept as commission. Standard error says\n"
    "\"zenvora-bots: playing\", \"draining\" and \"settled\" as the run goes.\n"
    "Exit status 0 when there was no protocol error and every coin is\n"
    "accounted for, 1 otherwise, 2 for a bad command line.\n"
    "\n"
    "  --game NAME        ludo or teenpatti (ludo)\n"
    "  --backend URL      account and Ludo backends (http://host:port)\n"
    "  --room HOST:PORT   the game's room server; wss://HOST:PORT over TLS\n"
    "  --ca-file FILE     certificates (PEM) trusted for https and wss besides the\n"
    "                     system's\n"
    "  --local            start the reference servers in this process instead\n"
    "  --data DIR         with --local: their data folder (default: a temporary\n"
    "                     one); else the running server's data folder, whose\n"
    "                     store is read for the fees it holds and its commissions\n"
    "  --store URI        the running server's PostgreSQL store (postgres://...),\n"
    "                     read in place of --data's; its password best in ~/.pgpass\n"
    "  --bots N           how many bots (2)\n"
    "  --tables T         or enough bots for T tables of the seats below\n"
    "                     (Teen Patti: of six)\n"
    "  --seats 2|4|2,4    Ludo table size; a list deals tables of each size in turn (2)\n"
    "  --fee N            entry fee of the Ludo tables (10)\n"
    "  --tokens N         tokens a seat, the table's GOTI_LIMIT, 1 to 4 (4)\n"
    "  --boot N           Teen Patti boot; chaal limit 128 boots, pot limit 1024 (10)\n"
    "  --buy-in N         Teen Patti chips taken to the table (the chaal limit);\n"
    "                     with --local the bots start with enough for it\n"
    "  --seconds S        look for new tables for S seconds (60 unless --matches)\n"
    "  --matches M        or until M matches have finished\n"
    "  --pace S           think time before each roll, choice or bet (0.3)\n"
    "  --drain S          time the matches under way get to finish at the end (120)\n"
    "  --spread S         the bots start over S seconds (1)\n"
    "  --table-wait S     a table that has not started by then is left (60)\n"
    "  --seed N           seed of the bots' choices (1)\n"
    "  --no-chat          no emoji at the start of each match\n"
    "  --server-log FILE  the room server's log: lines naming a bot are errors\n"
    "                     unless routine (with --local its own log is read)\n"
    "  --turn-seconds S   with --local: the Ludo turn time setting\n"
    "  --app-key KEY      application key of the Ludo room server\n"
    "  --verbose          the bots' own log on standard error\n"
    "  --help             this text\n";

namespace {

// Reads a decimal number with both bounds included. out is written only on success, so a refused
// value leaves the default in place.
bool number(const std::string& s, double min, double max, double& out) {
  auto v = parseDecimal(s);
  if (!v || *v < min || *v > max) return false;
  out = *v;
  return true;
}

// The result is a long long whatever the field's type, so callers narrow it themselves. Each one
// that does passes a maximum that fits its field, which keeps the static_cast from changing the
// value.
bool whole(const std::string& s, long long min, long long max, long long& out) {
  return cli::parseWhole(s, min, max, out);
}

}  // namespace

// On success the command is set and the error is empty; on failure there is no command and the
// error holds the reason. With --help the command comes back before the joint checks, so its other
// fields may not fit together.
ParsedBots parseBotsCommand(const std::vector<std::string>& args) {
  BotsCommand c;
  long long tables = 0;
  // These remember that --bots or --seconds was given, which the stored values cannot tell, as a
  // user may type the default itself.
  bool bots = false, seconds = false;
  auto fail = [](std::string why) { return ParsedBots{std::nullopt, std::move(why)}; };
  // Scratch shared by the whole-number handlers. Each copies it right after its own successful
  // read: in "whole(...) && (field = n, true)" the assignment runs only if the read succeeded, and
  // the comma makes the result true.
  long long n = 0;
  // The handlers capture the locals above by reference, so the parse has to run before this
  // function returns.
  cli::Options flags;
  flags.flag({"--help", "-h"}, [&] { c.help = true; })
      .option({"--game"},
              [&](const std::string& v) {
                // Stored before it is checked, as in several handlers below. That does no harm,
                // since a bad value ends in fail(), which drops the half-filled command.
                c.fleet.game = v;
                return v == "ludo" || v == wire::teenpatti::kGame;
              })
      .option({"--boot"},
              [&](const std::string& v) {
                // The pot limit, 1024 boots, fits in 32 bits.
                return whole(v, 1, 2000000, n) &&
                       (c.fleet.boot = static_cast<std::int32_t>(n), true);
              })
      .option({"--buy-in"},
              [&](const std::string& v) {
                // The minimum of 1 keeps out 0, the value for which the chaal limit check further
                // down is skipped.
                return whole(v, 1, 2147483647, n) && (c.fleet.buyIn = n, true);
              })
      .flag({"--local"}, [&] { c.local = true; })
      .flag({"--no-chat"}, [&] { c.fleet.chat = false; })
      .flag({"--verbose"}, [&] { c.verbose = true; })
      .option({"--backend"},
              [&](const std::string& v) {
                c.fleet.backend = v;
                while (!c.fleet.backend.empty() && c.fleet.backend.back() == '/')
                  c.fleet.backend.pop_back();
                return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
              })
      .option({"--room"},
              [&](const std::string& given) {
                c.fleet.roomTls = given.starts_with("wss://");
                const std::string v = c.fleet.roomTls ? given.substr(6) : given;
                // Splits at the last colon, so a host that itself contains colons stays whole. A
                // missing colon, an empty host or a port outside 1 to 65535 is refused.
                const auto colon = v.rfind(':');
                if (colon == std::string::npos || colon == 0 ||
                    !whole(v.substr(colon + 1), 1, 65535, n))
                  return false;
                c.fleet.roomHost = v.substr(0, colon);
                c.fleet.roomPort = static_cast<int>(n);
                return true;
              })
      .option({"--ca-file"},
              [&](const std::string& v) {
                // With an error_code the check does not throw: a path that cannot be examined
                // simply counts as a bad value.
                std::error_code ec;
                c.fleet.caFile = v;
                return std::filesystem::is_regular_file(v, ec);
              })
      .option({"--data"},
              [&](const std::string& v) {
                c.data = v;
                return true;
              })
      .option({"--store"},
              [&](const std::string& v) {
                c.store = v;
                return v.starts_with("postgres://") || v.starts_with("postgresql://");
              })
      .option({"--bots"},
              [&](const std::string& v) {
                bots = true;
                return whole(v, 1, 100000, n) && (c.fleet.bots = static_cast<int>(n), true);
              })
      .option({"--tables"}, [&](const std::string& v) { return whole(v, 1, 50000, tables); })
      .option({"--seats"},
              [&](const std::string& v) {
                // A given list replaces the default sizes, or those of an earlier --seats, instead
                // of adding to them.
                c.fleet.seats.clear();
                std::size_t from = 0;
                // "2,4" takes "2" from position 0, moves on to position 2, takes "4" and stops as
                // no comma follows. The <= lets a trailing comma yield one more, empty part, which
                // is then refused.
                while (from <= v.size()) {
                  const auto comma = v.find(',', from);
                  const std::string part =
                      v.substr(from, comma == std::string::npos ? comma : comma - from);
                  // An empty part fails here as well, so an accepted list has at least one size.
                  // The table count below divides by the list's length and relies on that.
                  if (part != "2" && part != "4") return false;
                  c.fleet.seats.push_back(part == "2" ? 2 : 4);
                  if (comma == std::string::npos) break;
                  from = comma + 1;
                }
                return true;
              })
      .option({"--fee"},
              [&](const std::string& v) {
                // The maximum is the largest 32-bit signed value, the type of the fee; 0 makes
                // free tables.
                return whole(v, 0, 2147483647, n) &&
                       (c.fleet.fee = static_cast<std::int32_t>(n), true);
              })
      .option({"--tokens"},
              [&](const std::string& v) {
                return whole(v, 1, 4, n) && (c.fleet.tokens = static_cast<int>(n), true);
              })
      .option({"--seconds"},
              [&](const std::string& v) {
                seconds = true;
                return number(v, 0.1, 86400, c.fleet.seconds);
              })
      .option({"--matches"},
              [&](const std::string& v) {
                return whole(v, 1, 100000000, n) && (c.fleet.matches = static_cast<int>(n), true);
              })
      .option({"--pace"}, [&](const std::string& v) { return number(v, 0, 60, c.fleet.pace); })
      .option({"--drain"},
              [&](const std::string& v) { return number(v, 0, 3600, c.fleet.drainSeconds); })
      .option({"--spread"},
              [&](const std::string& v) { return number(v, 0, 3600, c.fleet.startSpread); })
      .option({"--table-wait"},
              [&](const std::string& v) { return number(v, 0.1, 3600, c.fleet.tableWaitSeconds); })
      .option({"--seed"},
              [&](const std::string& v) {
                // 2 to the power of 62 fits a signed long long, so the change to unsigned keeps
                // the value.
                return whole(v, 0, 1LL << 62, n) &&
                       (c.fleet.seed = static_cast<std::uint64_t>(n), true);
              })
      .option({"--server-log"},
              [&](const std::string& v) {
                c.serverLog = v;
                return true;
              })
      .option({"--turn-seconds"},
              [&](const std::string& v) { return number(v, 0.05, 3600, c.turnSeconds); })
      .option({"--app-key"}, [&](const std::string& v) {
        c.fleet.appKey = v;
        return !v.empty() && v.size() <= 256;
      });
  using Kind = cli::Options::Outcome::Kind;
  // The first two outcomes go on to the joint checks; the others name the flag at fault in the
  // message.
  switch (auto read = flags.parse(args); read.kind) {
    case Kind::Done:
    case Kind::Stopped:
      break;
    case Kind::NoValue:
      return fail(read.flag + " needs a value");
    case Kind::Unknown:
      return fail("unknown option " + read.flag);
    case Kind::BadValue:
      return fail("bad value for " + read.flag + ": " + read.value);
  }
  // Comes before the joint checks, so that --help works alone, without --local or a backend.
  if (c.help) return {c, ""};
  const bool teenPatti = c.fleet.game == wire::teenpatti::kGame;
  // Checked only now because --boot may follow --buy-in. With a boot of 10 the limit is 1280, so a
  // buy-in of 1000 is refused and 1280 is accepted.
  if (c.fleet.buyIn > 0 && c.fleet.buyIn < 128LL * c.fleet.boot)
    return fail("--buy-in is below the table's chaal limit, 128 boots");
  // Teen Patti tables count as six seats each and ignore --seats: 5 tables make 30 bots. The
  // largest product, 50000 tables, is 300000 and fits an int.
  if (tables > 0 && teenPatti) {
    if (bots) return fail("--bots and --tables cannot both be given");
    c.fleet.bots = static_cast<int>(tables * 6);
  } else if (tables > 0) {
    if (bots) return fail("--bots and --tables cannot both be given");
    int sum = 0;
    // Deals the sizes in turn, as the fleet's tables are meant to be filled: with --seats 2,4 and
    // three tables the sum is 2 + 4 + 2 = 8 bots.
    for (long long t = 0; t < tables; ++t)
      sum += c.fleet.seats[static_cast<std::size_t>(t) % c.fleet.seats.size()];
    c.fleet.bots = sum;
  }
  if (c.local && !c.fleet.backend.empty()) return fail("--local and --backend exclude each other");
  // No handler records that --room was given, so the words themselves are searched for it.
  if (!c.local &&
      (c.fleet.backend.empty() || args.end() == std::find(args.begin(), args.end(), "--room")))
    return fail("either --local, or --backend and --room, are needed");
  // 0 means the option was not given, as its handler accepts nothing below 0.05.
  if (c.turnSeconds > 0 && !c.local) return fail("--turn-seconds needs --local");
  if (!c.store.empty() && c.local)
    return fail("--store reads a running server's store, not with --local");
  // The 60 seconds apply only when neither limit was given. With --matches alone the seconds stay
  // as FleetOptions sets them, and with both options both values are kept.
  if (!seconds && c.fleet.matches == 0) c.fleet.seconds = 60;
  return {c, ""};
}

}  // namespace zv::bots
