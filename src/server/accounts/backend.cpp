#include "server/accounts/backend.h"

#include <charconv>
#include <initializer_list>
#include <limits>

#include "server/accounts/account_rules.h"
#include "server/server_log.h"

namespace zv::server {
namespace {

struct FieldRule {
  const char* name;
  const char* label;  // for "Please enter LABEL."
  const char* noun;   // for "NOUN is too long."
  std::size_t maxBytes;
  bool required;
};

// "" when every rule holds, else the message for the first that does not.
std::string checkFields(const Form& f, std::initializer_list<FieldRule> rules) {
  for (const auto& r : rules) {
    auto v = f.get(r.name);
    if (r.required && (!v || v->empty())) return std::string("Please enter ") + r.label + ".";
    if (v && v->size() > r.maxBytes) return std::string(r.noun) + " is too long.";
  }
  return {};
}

bool parseId(const std::string& text, std::int64_t& out) {
  if (text.empty()) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && out > 0;
}

std::string str(std::int64_t v) {
  return std::to_string(v);
}

constexpr std::size_t kTokenMax = 128;
constexpr FieldRule kTokenRule{"token", "your session token", "The session token", kTokenMax,
                               false};
constexpr const char* kInvalidLogin = "Invalid mobile number or password.";
constexpr const char* kServerFault = "The server could not complete the request.";
// The game the Teen Patti history lists, as the room logic names its records.
constexpr const char* kTeenPattiGame = "teenpatti";
// A hand nobody saw.
constexpr const char* kUnseenCards = "[-1,-1,-1]";

std::string tooManyLogins(Clock::duration wait) {
  return "Too many login attempts. Please try again in " + waitInWords(wait) + ".";
}

}  // namespace

Backend::Backend(Store& store, HashPool& hashing, BackendOptions options)
    : store_(store),
      hashing_(hashing),
      options_(std::move(options)),
      dummyHash_(hashPassword(newSessionToken(), options_.hashCost)),
      accountTries_(options_.limits.perAccount, options_.limits.maxKeys),
      addressTries_(options_.limits.perAddress, options_.limits.maxKeys),
      signups_(options_.limits.signupsPerAddress, options_.limits.signupWindow,
               options_.limits.maxKeys) {}

Json Backend::ok(Json data, const std::string& message) {
  Json j;
  j["status"] = "OK";
  j["message"] = message;
  j["data"] = std::move(data);
  return j;
}

Json Backend::fail(const std::string& message) {
  Json j;
  j["status"] = "FAIL";
  j["message"] = message;
  j["data"] = Json::array();
  return j;
}

namespace {

// Every field name and value must be text: well-formed UTF-8.
std::string checkText(const Form& f) {
  for (const auto& [k, v] : f.fields()) {
    if (!isValidUtf8(k)) return "The request holds a field name that is not valid text.";
    if (!isValidUtf8(v)) return "The field \"" + k + "\" is not valid text.";
  }
  return {};
}

}  // namespace

void Backend::account(const Form& f, const std::string& address, Reply reply) {
  if (auto e = checkText(f); !e.empty()) return reply(fail(e));
  auto tag = f.get("TAG");
  if (!tag || tag->empty()) return reply(fail("Missing TAG."));
  if (*tag == "LOGIN") return login(f, address, std::move(reply));
  if (*tag == "SIGNUP") return signup(f, address, std::move(reply));
  if (*tag == "NEW_PASSWORD") return newPassword(f, std::move(reply));
  if (*tag == "GET_COIN") return reply(getCoin(f));
  if (*tag == "GAME_HISTORY_TEEN_PATTI") return reply(roundList(f));
  if (*tag == "GAME_HISTORY_TEEN_PATTI_DETAIL") return reply(roundDetail(f));
  reply(fail("Unknown TAG."));
}

bool Backend::hash(std::function<void()> job) {
  return hashing_.trySubmit(job);
}

Json Backend::ludo(const Form& f) {
  if (auto e = checkText(f); !e.empty()) return fail(e);
  auto tag = f.get("TAG");
  if (!tag || tag->empty()) return fail("Missing TAG.");
  if (*tag == "USER_INFO") return userInfo(f);
  if (*tag == "GET_ACCOUNT") return getAccount(f);
  if (*tag == "PAYMENT_HISTORY") return paymentHistory(f);
  if (*tag == "REDEEM_HISTORY") return redeemHistory(f);
  return fail("Unknown TAG.");
}

std::optional<Account> Backend::authenticate(const Form& f, const char* idField) {
  std::string token = f.value("token");
  if (token.empty() || token.size() > kTokenMax) return std::nullopt;
  std::int64_t id = 0;
  if (!parseId(f.value(idField), id)) return std::nullopt;
  auto a = store_.accountById(id);
  if (!a || a->tokenHash.empty() || !constantTimeEqual(sha256Hex(token), a->tokenHash))
    return std::nullopt;
  return a;
}

void Backend::login(const Form& f, const std::string& address, Reply reply) {
  if (auto e = checkFields(f, {{"username", "your mobile number", "The mobile number", 64, true},
                               {"password", "your password", "The password", 128, true}});
      !e.empty())
    return reply(fail(e));
  std::string id = f.value("username");
  // One key per number however it is written, whether or not it is registered.
  std::string accountKey = canonicalMobile(id).value_or(id);
  auto now = options_.clock();
  if (auto wait = accountTries_.begin(accountKey, now); wait > Clock::duration::zero())
    return reply(fail(tooManyLogins(wait)));
  if (auto wait = addressTries_.begin(address, now); wait > Clock::duration::zero()) {
    accountTries_.abandoned(accountKey);
    return reply(fail(tooManyLogins(wait)));
  }
  auto job = [this, id, accountKey, address, password = f.value("password"), reply] {
    try {
      auto a = store_.accountByMobile(id);
      if (!a) a = store_.accountByUsername(id);
      bool good = verifyPassword(password, a ? a->passwordHash : dummyHash_) && a;
      if (!good) {
        accountTries_.failed(accountKey, options_.clock());
        addressTries_.failed(address, options_.clock());
        return reply(fail(kInvalidLogin));
      }
      accountTries_.succeeded(accountKey, true);
      addressTries_.succeeded(address, false);
      if (needsRehash(a->passwordHash, options_.hashCost))
        store_.rehashPassword(a->id, a->passwordHash, hashPassword(password, options_.hashCost));
      // A new token at every login: any session elsewhere becomes stale.
      std::string token = newSessionToken();
      store_.setTokenHash(a->id, sha256Hex(token));
      Json row;
      row["id"] = str(a->id);
      row["name"] = a->name;
      row["mobile"] = a->mobile;
      row["balance"] = str(a->balance);
      row["parent_id"] = str(a->parentId);
      row["picture"] = a->picture;
      row["token"] = token;
      row["username"] = a->username;
      reply(ok(Json::array({row}), "Login successful."));
    } catch (const std::exception& e) {
      serverLog(ServerLogLevel::Error, std::string("login failed: ") + e.what());
      accountTries_.abandoned(accountKey);
      addressTries_.abandoned(address);
      reply(fail(kServerFault));
    }
  };
  if (!hash(std::move(job))) {
    accountTries_.abandoned(accountKey);
    addressTries_.abandoned(address);
    reply(fail(kBusyMessage));
  }
}

void Backend::signup(const Form& f, const std::string& address, Reply reply) {
  if (auto e = checkFields(f, {{"name", "your name", "The name", 100, true},
                               {"mobile", "your mobile number", "The mobile number", 64, true},
                               {"password", "a password", "The password", 128, true},
                               {"refralCode", "a referral code", "The referral code", 32, false},
                               {"picture", "a picture", "The picture name", 512, false}});
      !e.empty())
    return reply(fail(e));
  std::string typedName = f.value("name");
  if (typedName.find_first_not_of(' ') == std::string::npos)
    return reply(fail("Please enter your name."));
  auto name = cleanName(typedName);
  if (!name) return reply(fail("Please enter a valid name."));
  auto mobile = canonicalMobile(f.value("mobile"));
  if (!mobile) return reply(fail("Please enter a valid mobile number."));
  NewAccount in{*name, *mobile, "", f.value("picture"), f.value("refralCode")};
  if (hasControlChar(in.picture)) return reply(fail("Please choose a valid picture."));
  if (!longEnoughPassword(f.value("password"))) return reply(fail(kShortPasswordMessage));
  if (!signups_.take(address, options_.clock()))
    return reply(fail("Too many sign-ups from this address. Please try again later."));

  auto job = [this, in, address, password = f.value("password"), reply]() mutable {
    try {
      // Checked before hashing too, so a taken number costs no hash.
      if (store_.accountByMobile(in.mobile))
        return reply(fail("This mobile number is already registered."));
      in.passwordHash = hashPassword(password, options_.hashCost);
      Account a;
      switch (store_.createAccount(in, a)) {
        case Store::CreateResult::DuplicateMobile:
          return reply(fail("This mobile number is already registered."));
        case Store::CreateResult::UnknownReferral:
          return reply(fail("Invalid referral code."));
        case Store::CreateResult::Created:
          break;
      }
      // The new account is signed in at once: its session starts here, as
      // a login's does, so the client needs no login after signing up.
      std::string token = newSessionToken();
      store_.setTokenHash(a.id, sha256Hex(token));
      Json row;
      row["id"] = str(a.id);
      row["name"] = a.name;
      row["mobile"] = a.mobile;
      row["balance"] = str(a.balance);
      row["parent_id"] = str(a.parentId);
      row["picture"] = a.picture;
      row["token"] = token;
      row["username"] = a.username;
      reply(ok(Json::array({row}), "Account created."));
    } catch (const std::exception& e) {
      serverLog(ServerLogLevel::Error, std::string("sign-up failed: ") + e.what());
      reply(fail(kServerFault));
    }
  };
  if (!hash(std::move(job))) {
    signups_.giveBack(address);
    reply(fail(kBusyMessage));
  }
}

void Backend::newPassword(const Form& f, Reply reply) {
  if (auto e = checkFields(f, {{"password", "a password", "The password", 128, true}, kTokenRule});
      !e.empty())
    return reply(fail(e));
  auto a = authenticate(f, "id");
  if (!a) return reply(fail(kSessionExpiredMessage));
  if (!longEnoughPassword(f.value("password"))) return reply(fail(kShortPasswordMessage));
  auto job = [this, id = a->id, tokenHash = a->tokenHash, password = f.value("password"), reply] {
    try {
      // Applied only while the session that asked is still current; ends it
      // and every other session of the account.
      if (!store_.changePassword(id, hashPassword(password, options_.hashCost), tokenHash))
        return reply(fail(kSessionExpiredMessage));
      reply(ok(Json::array(), "Password changed."));
    } catch (const std::exception& e) {
      serverLog(ServerLogLevel::Error, std::string("password change failed: ") + e.what());
      reply(fail(kServerFault));
    }
  };
  if (!hash(std::move(job))) reply(fail(kBusyMessage));
}

Json Backend::getCoin(const Form& f) {
  auto s = store_.settings();
  std::string token = f.value("token");
  std::optional<Account> a;
  if (!token.empty() && token.size() <= kTokenMax) {
    a = store_.accountByUsername(f.value("username"));
    if (a && (a->tokenHash.empty() || !constantTimeEqual(sha256Hex(token), a->tokenHash)))
      a.reset();
  }
  Json row;
  if (!a) {
    // Not the account's current session (stale, missing or unknown user name;
    // all answered alike so nothing about the account leaks). The reply keeps
    // the "OK" envelope the balance screens expect, but carries no balance and
    // a token that differs from anything the client holds, so the buy-in check
    // signs the player out; the lobby and table see the games as stopped, with
    // the reason, instead of storing a balance.
    row["balance"] = "";
    row["token"] = kStaleTokenMarker;
    row["game_running"] = "0";
    row["stop_reason"] = kSessionExpiredMessage;
    row["app_version"] = s[std::string(kAppVersion)];
    return ok(Json::array({row}), kSessionExpiredMessage);
  }
  row["balance"] = str(a->balance);
  row["token"] = token;  // the caller's own token, which is the current one
  row["game_running"] = s[std::string(kGameRunning)];
  row["stop_reason"] = s[std::string(kStopReason)];
  row["app_version"] = s[std::string(kAppVersion)];
  return ok(Json::array({row}));
}

// The history shows a table's rounds only to the players who sat in them:
// a round's cards are no one else's business.
Json Backend::roundList(const Form& f) {
  if (auto e = checkFields(f, {{"table_id", "a table id", "The table id", 128, false}, kTokenRule});
      !e.empty())
    return fail(e);
  std::string token = f.value("token");
  std::optional<Account> a;
  if (!token.empty()) a = store_.accountByTokenHash(sha256Hex(token));
  if (!a) return fail(kSessionExpiredMessage);
  Json data = Json::array();
  for (auto n : store_.rounds(kTeenPattiGame, f.value("table_id"), a->id)) {
    Json row;
    row["game_number"] = str(n);
    data.push_back(std::move(row));
  }
  return ok(std::move(data));
}

Json Backend::roundDetail(const Form& f) {
  if (auto e = checkFields(f, {{"table_id", "a table id", "The table id", 128, false},
                               {"round", "a round number", "The round number", 20, true},
                               kTokenRule});
      !e.empty())
    return fail(e);
  auto a = authenticate(f, "user_id");
  if (!a) return fail(kSessionExpiredMessage);
  std::int64_t n = 0;
  std::string roundText = f.value("round");
  auto r = std::from_chars(roundText.data(), roundText.data() + roundText.size(), n);
  if (r.ec != std::errc() || r.ptr != roundText.data() + roundText.size())
    return fail("Round not found.");
  // A round the player had no seat in is answered as one that does not exist.
  auto round = store_.round(kTeenPattiGame, f.value("table_id"), n, a->id);
  if (!round) return fail("Round not found.");
  auto line = [](const std::string& username, std::int64_t coin, const std::string& card) {
    Json row;
    row["username"] = username;
    row["coin"] = str(coin);
    row["card"] = card.empty() ? std::string(kUnseenCards) : card;
    return row;
  };
  // The panel skips element 0: it is the round's summary in the same shape,
  // the winners' names, the pot and the (first) winner's cards.
  std::string winners, winnerCards;
  for (const auto& p : round->players)
    if (p.winner) {
      winners += (winners.empty() ? "" : ", ") + p.username;
      if (winnerCards.empty()) winnerCards = p.card;
    }
  Json data = Json::array();
  data.push_back(line(winners, round->pot, winnerCards));
  for (const auto& p : round->players) data.push_back(line(p.username, p.coin, p.card));
  return ok(std::move(data));
}

Json Backend::userInfo(const Form& f) {
  auto a = authenticate(f, "id");
  if (!a) return fail(kSessionExpiredMessage);
  Json row;
  row["coin"] = str(a->balance);
  // The invitation texts of the Ludo screens: the player's own code, what a
  // friend who signs up with it gets, and where to get the game.
  row["referral_code"] = a->referralCode;
  row["referral_coin"] = store_.setting(kReferralCoin);
  if (auto url = store_.setting(kAppDownloadUrl); !url.empty()) row["app_download_url"] = url;
  return ok(Json::array({row}));
}

Json Backend::getAccount(const Form& f) {
  auto a = authenticate(f, "user_id");
  if (!a) return fail(kSessionExpiredMessage);
  auto p = store_.payout(a->id);
  if (!p) return ok(Json::array(), "No payout details saved.");
  Json row;
  row["id"] = str(a->id);
  row["name"] = p->name;
  row["number"] = p->number;
  row["ifsc"] = p->ifsc;
  row["mobile"] = p->mobile;
  return ok(Json::array({row}));
}

Json Backend::paymentHistory(const Form& f) {
  auto a = authenticate(f, "user_id");
  if (!a) return fail(kSessionExpiredMessage);
  Json data = Json::array();
  for (const auto& p : store_.purchases(a->id)) {
    Json row;
    row["request_id"] = p.requestId;
    row["payed_amount"] = str(p.payedAmount);
    row["payment_date"] = p.paymentDate;
    row["status"] = p.status;
    data.push_back(std::move(row));
  }
  std::string message = data.empty() ? "No purchases yet." : "";
  return ok(std::move(data), message);
}

Json Backend::redeemHistory(const Form& f) {
  auto a = authenticate(f, "user_id");
  if (!a) return fail(kSessionExpiredMessage);
  Json data = Json::array();
  for (const auto& r : store_.redemptions(a->id)) {
    Json row;
    row["amount"] = str(r.amount);
    row["date"] = r.date;
    row["status"] = r.status;
    data.push_back(std::move(row));
  }
  std::string message = data.empty() ? "No redemptions yet." : "";
  return ok(std::move(data), message);
}

}  // namespace zv::server
