/*
 * Runs one operator command against the accounts database and prints the outcome as a single line
 * of JSON. The arguments are split into a data folder, an optional PostgreSQL URI, a command word
 * and its options; the store is then opened and the command's branch reads its options, rejects
 * leftovers and only then writes. Changes to settings pass through one validating function, and
 * account commands first resolve the account. Failures travel as exceptions to the entry point,
 * which turns them into a message and exit code: 2 for a refused request, 1 for other errors.
 */
#include "server/admin.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "server/accounts/form.h"
#include "server/accounts/store.h"
#include "server/wallet/audit.h"

namespace zv::server {
namespace {

// Carries a refusal the operator can act on, including a missing account or a balance out of
// range, and so ends in exit code 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "--name value" options after the command word.
class Options {
 public:
  // Splits the arguments after the command word into named values and positionals. A repeated
  // option keeps its last value.
  Options(const std::vector<std::string>& args, std::size_t from) {
    for (std::size_t i = from; i < args.size(); ++i) {
      const auto& a = args[i];
      if (a.rfind("--", 0) != 0) {
        positional_.push_back(a);
        continue;
      }
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      // The next argument is taken as the value whatever it looks like, so "--coins -50" gives
      // "-50".
      values_[a.substr(2)] = args[++i];
    }
    // Invalid UTF-8 is refused before anything is stored, because dumping the settings as JSON
    // throws on such text.
    for (const auto& [k, v] : values_)
      if (!isValidUtf8(v)) throw UsageError("--" + k + " is not valid UTF-8 text");
    for (const auto& v : positional_)
      if (!isValidUtf8(v)) throw UsageError("argument is not valid UTF-8 text");
  }
  // Looking a name up also marks it as known to the command, which is what finish() checks.
  std::optional<std::string> get(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    used_[name] = true;
    return it->second;
  }
  std::string need(const std::string& name) const {
    auto v = get(name);
    if (!v) throw UsageError("missing --" + name);
    return *v;
  }
  const std::vector<std::string>& positional() const { return positional_; }
  // Rejects options that no get() or need() asked for, such as a mistyped name. Call it after the
  // command's last lookup and before its first write: earlier it would refuse valid options, later
  // the change would already be made.
  void finish() const {
    for (const auto& [k, v] : values_)
      if (!used_.count(k)) throw UsageError("unknown option --" + k);
  }

 private:
  std::map<std::string, std::string> values_;
  // Mutable so that the const lookups can record what they were asked for.
  mutable std::map<std::string, bool> used_;
  std::vector<std::string> positional_;
};

// Accepts only text that is a number from end to end: "12x" stops from_chars early, "+5" and " 5"
// do not parse, and an overflowing number sets an error code. A leading minus is read, then judged
// by min.
std::int64_t parseInt(const std::string& text, const std::string& what, std::int64_t min,
                      std::int64_t max) {
  std::int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < min ||
      v > max)
    throw UsageError(what + " must be a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max));
  return v;
}

// A decimal number such as "1", "1.2" or "1.10".
bool isDecimal(const std::string& v) {
  // Digits are needed on both sides of a point, so ".5" and "1." fail, as do signs and exponents.
  std::size_t i = 0, digits = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
  if (i < v.size() && v[i] == '.') {
    ++i;
    std::size_t frac = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++frac;
    if (frac == 0) return false;
  }
  return digits > 0 && i == v.size() && v.size() <= 16;
}

// Gives text such as "2024-01-31 09:05:00", the default date of purchases and redemptions.
std::string nowUtc() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

// Validates by key and then stores the text as typed, so "007" passes as a balance and stays
// "007". An unknown key is refused, so a new setting needs a branch here.
void setChecked(Store& store, const std::string& key, const std::string& value) {
  if (key == kGameRunning) {
    if (value != "0" && value != "1") throw UsageError("game_running must be 0 or 1");
  } else if (key == kAppVersion) {
    if (!isDecimal(value)) throw UsageError("app_version must be a decimal number such as 1.2");
  } else if (key == kStartingBalance) {
    parseInt(value, "starting_balance", 0, kI32Max);
  } else if (key == kReferralCoin) {
    parseInt(value, "referral_coin", 0, kI32Max);
  } else if (key == kLudoTurnSeconds) {
    // isDecimal must come first: std::stod throws on text without a number, and would also accept
    // "1e3" or "nan".
    if (!isDecimal(value) || std::stod(value) < 0.05 || std::stod(value) > 3600)
      throw UsageError("ludo_turn_seconds must be a number of seconds from 0.05 to 3600");
  } else if (key == kLudoCommission) {
    parseInt(value, "ludo_commission_percent", 0, 100);
  } else if (key == kTeenPattiTurnSeconds || key == kTeenPattiPauseSeconds) {
    if (!isDecimal(value) || std::stod(value) < 0.05 || std::stod(value) > 3600)
      throw UsageError(key + " must be a number of seconds from 0.05 to 3600");
  } else if (key == kTeenPattiCommission) {
    parseInt(value, "teenpatti_commission_percent", 0, 100);
  } else if (key == kAppDownloadUrl) {
    if (!value.empty() && value.rfind("https://", 0) != 0 && value.rfind("http://", 0) != 0)
      throw UsageError("app_download_url must be an http or https address, or empty");
    if (value.size() > 500) throw UsageError("app_download_url is too long");
  } else if (key == kStopReason) {
    if (value.size() > 500) throw UsageError("stop_reason is too long");
  } else {
    throw UsageError("unknown setting " + key);
  }
  store.setSetting(key, value);
}

// Finds the account by --id, or by --mobile when no id is given. Both are looked up at the start,
// so finish() accepts them together, with the id deciding.
std::int64_t accountId(Store& store, const Options& o) {
  auto idText = o.get("id");
  auto mobile = o.get("mobile");
  std::optional<Account> a;
  if (idText)
    a = store.accountById(parseInt(*idText, "--id", 1, std::numeric_limits<std::int64_t>::max()));
  else if (mobile)
    a = store.accountByMobile(*mobile);
  else
    throw UsageError("name the account with --id N or --mobile M");
  if (!a) throw UsageError("no such account");
  return a->id;
}

int run(const std::vector<std::string>& args, std::ostream& out) {
  std::string data;
  std::size_t i = 0;
  if (args.size() >= 2 && args[0] == "--data") {
    data = args[1];
    i = 2;
  }
  // The folder is required even with --store, although the URI then decides which database is
  // opened.
  if (data.empty()) throw UsageError("admin needs --data DIR first");
  std::string uri;
  if (i + 1 < args.size() && args[i] == "--store") {
    uri = args[i + 1];
    if (!sql::Location::isPostgresUri(uri))
      throw UsageError("--store takes a postgres:// or postgresql:// URI");
    i += 2;
  }
  if (i >= args.size()) throw UsageError("admin needs a command");
  const std::string cmd = args[i];
  Options o(args, i + 1);
  const sql::Location where =
      uri.empty() ? sql::Location(Store::fileIn(data)) : sql::Location::postgres(uri);
  // Opening creates the database and schema when missing, so they exist before audit() goes to the
  // same location.
  Store store(where);
  nlohmann::ordered_json result;
  result["ok"] = true;
  result["command"] = cmd;

  // Audit replaces the preset "ok" with its own verdict, returns 1 when that is false, and leaves
  // the settings out of its output.
  if (cmd == "audit") {
    o.finish();
    const auto r = wallet::audit(where);
    result["ok"] = r.ok();
    result["players"] = r.players;
    result["held"] = r.held;
    result["house"] = r.house;
    result["issued"] = r.issued;
    result["total"] = r.total;
    result["accounts"] = r.accounts;
    result["open_holds"] = r.openHolds;
    result["ledger_rows"] = r.ledgerRows;
    result["integrity"] = r.integrity;
    result["problems"] = r.problems;
    out << result.dump() << std::endl;
    return r.ok() ? 0 : 1;
  }

  if (cmd == "stop") {
    std::string reason = o.need("reason");
    o.finish();
    // The players' maintenance panel shows the reason: a blank one says nothing.
    if (reason.find_first_not_of(" \t\r\n") == std::string::npos)
      throw UsageError("stop needs a reason the players see: --reason TEXT");
    // The reason is written first: these are separate writes, and a server reading between them
    // should not find games stopped without it. A reason that is too long also throws here, before
    // games stop.
    setChecked(store, std::string(kStopReason), reason);
    setChecked(store, std::string(kGameRunning), "0");
  } else if (cmd == "start") {
    o.finish();
    // The reverse order of stop, so the reason is cleared only once games run again.
    setChecked(store, std::string(kGameRunning), "1");
    setChecked(store, std::string(kStopReason), "");
  } else if (cmd == "version") {
    o.finish();
    if (o.positional().size() != 1) throw UsageError("usage: version V");
    setChecked(store, std::string(kAppVersion), o.positional()[0]);
  } else if (cmd == "set") {
    o.finish();
    if (o.positional().size() != 2) throw UsageError("usage: set KEY VALUE");
    setChecked(store, o.positional()[0], o.positional()[1]);
  } else if (cmd == "settings") {
    o.finish();
  } else if (cmd == "grant") {
    std::int64_t id = accountId(store, o);
    // A negative grant takes coins away: -200 on a balance of 500 leaves 300, while -600 is
    // refused and changes nothing.
    std::int64_t coins = parseInt(o.need("coins"), "--coins", -kI32Max, kI32Max);
    o.finish();
    std::int32_t balance = 0;
    if (!store.addCoins(id, coins, balance))
      throw UsageError("the balance would leave 0.." + std::to_string(kI32Max));
    result["id"] = std::to_string(id);
    result["balance"] = std::to_string(balance);
  } else if (cmd == "payout") {
    Payout p;
    p.userId = accountId(store, o);
    p.name = o.need("name");
    p.number = o.need("number");
    p.ifsc = o.need("ifsc");
    // Named apart from --mobile, which selects the account.
    p.mobile = o.need("payout-mobile");
    o.finish();
    store.setPayout(p);
    result["id"] = std::to_string(p.userId);
  } else if (cmd == "purchase") {
    Purchase p;
    p.userId = accountId(store, o);
    p.requestId = o.need("request-id");
    p.payedAmount = static_cast<std::int32_t>(parseInt(o.need("amount"), "--amount", 0, kI32Max));
    p.paymentDate = o.get("date").value_or(nowUtc());
    p.status = o.get("status").value_or("1");
    // Coins are credited only when --coins is given; the amount alone just records the payment.
    // The range check keeps the narrowing cast lossless.
    if (auto c = o.get("coins"))
      p.coins = static_cast<std::int32_t>(parseInt(*c, "--coins", 0, kI32Max));
    o.finish();
    // The account was already found above, so a false result is reported as the balance limit.
    if (!store.addPurchase(p))
      throw UsageError("the balance would pass " + std::to_string(kI32Max));
    result["id"] = std::to_string(p.userId);
  } else if (cmd == "redeem") {
    Redemption r;
    r.userId = accountId(store, o);
    r.amount = static_cast<std::int32_t>(parseInt(o.need("amount"), "--amount", 0, kI32Max));
    r.date = o.get("date").value_or(nowUtc());
    r.status = o.get("status").value_or("1");
    if (auto c = o.get("coins"))
      r.coins = static_cast<std::int32_t>(parseInt(*c, "--coins", 0, kI32Max));
    o.finish();
    if (!store.addRedemption(r)) throw UsageError("the account has fewer coins than --coins");
    result["id"] = std::to_string(r.userId);
  } else {
    throw UsageError("unknown admin command " + cmd);
  }
  // Read after the command, so the output shows the settings as they now stand.
  result["settings"] = store.settings();
  out << result.dump() << std::endl;
  return 0;
}

}  // namespace

int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return run(args, out);
  } catch (const UsageError& e) {
    // This handler must precede the general one, which would also catch UsageError and return 1.
    err << "zenvora-server admin: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "zenvora-server admin: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace zv::server
