/*
 * Answers a posted form with a JSON envelope. account() and ludo() first check that the form's
 * text is UTF-8, then choose a handler by the exact "TAG" value. A handler checks its fields, ties
 * the caller's token to an account where a session is needed, reads or writes store_ and builds
 * rows of strings. The handlers keep no state of their own between calls, so a session lives only
 * in the account's stored token digest. That digest is written by login(), which must therefore
 * come before any request that needs a session.
 */
#include "server/backend.h"

#include <charconv>
#include <initializer_list>
#include <limits>

namespace zv::server {
namespace {

// maxBytes counts bytes of UTF-8, not characters: a limit of 100 holds 100 ASCII letters but only
// 33 characters of three bytes each.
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
    // For a required field, absent and empty are the same; an optional field that is absent passes
    // both tests.
    if (r.required && (!v || v->empty())) return std::string("Please enter ") + r.label + ".";
    if (v && v->size() > r.maxBytes) return std::string(r.noun) + " is too long.";
  }
  return {};
}

// The whole text must be one positive decimal number that fits 64 bits. "12" gives 12; "12a" fails
// because parsing stops before the end, "+5" because from_chars takes no plus sign, and "0"
// because ids start at 1. out may be written even when the result is false ("12a" leaves 12 in
// it), so callers use it only on true.
bool parseId(const std::string& text, std::int64_t& out) {
  if (text.empty()) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && out > 0;
}

// Digits with an optional leading '+', 4 to 15 digits.
bool validMobile(const std::string& m) {
  // The plus sign is not counted: "+4915" has 4 digits and passes, "+491" has 3 and fails.
  std::size_t i = (!m.empty() && m[0] == '+') ? 1 : 0;
  std::size_t digits = m.size() - i;
  if (digits < 4 || digits > 15) return false;
  for (; i < m.size(); ++i)
    if (m[i] < '0' || m[i] > '9') return false;
  return true;
}

// As text, a 64-bit value keeps all its digits even in a client that reads JSON numbers as
// doubles.
std::string str(std::int64_t v) {
  return std::to_string(v);
}

constexpr std::size_t kTokenMax = 128;
// Not required here, so that a missing token gets past checkFields() and the handler answers it
// with the session message instead of "Please enter ...".
constexpr FieldRule kTokenRule{"token", "your session token", "The session token", kTokenMax,
                               false};

}  // namespace

// Json is an ordered_json, so the keys are sent in the order they are assigned here.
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
    // The name is tested before the value because the second message quotes it. Bad bytes must be
    // stopped here: nlohmann's dump() throws by default on a string that is not UTF-8, and replies
    // can repeat text from the form.
    if (!isValidUtf8(k)) return "The request holds a field name that is not valid text.";
    if (!isValidUtf8(v)) return "The field \"" + k + "\" is not valid text.";
  }
  return {};
}

}  // namespace

Json Backend::account(const Form& f) {
  if (auto e = checkText(f); !e.empty()) return fail(e);
  auto tag = f.get("TAG");
  if (!tag || tag->empty()) return fail("Missing TAG.");
  if (*tag == "LOGIN") return login(f);
  if (*tag == "SIGNUP") return signup(f);
  if (*tag == "NEW_PASSWORD") return newPassword(f);
  if (*tag == "GET_COIN") return getCoin(f);
  if (*tag == "GAME_HISTORY_TEEN_PATTI") return roundList(f);
  if (*tag == "GAME_HISTORY_TEEN_PATTI_DETAIL") return roundDetail(f);
  return fail("Unknown TAG.");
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

// Every cause of failure gives the same nullopt, so callers have one answer for all. idField
// differs between requests ("id" or "user_id") and must match what that request sends.
std::optional<Account> Backend::authenticate(const Form& f, const char* idField) {
  std::string token = f.value("token");
  // The length is tested first, so an oversized token costs neither a digest nor a store read.
  if (token.empty() || token.size() > kTokenMax) return std::nullopt;
  std::int64_t id = 0;
  if (!parseId(f.value(idField), id)) return std::nullopt;
  auto a = store_.accountById(id);
  // An empty stored digest means there is no session to match. Digests are compared, as the store
  // does not hold the token itself.
  if (!a || a->tokenHash.empty() || !constantTimeEqual(sha256Hex(token), a->tokenHash))
    return std::nullopt;
  return a;
}

Json Backend::login(const Form& f) {
  if (auto e = checkFields(f, {{"username", "your mobile number", "The mobile number", 64, true},
                               {"password", "your password", "The password", 128, true}});
      !e.empty())
    return fail(e);
  std::string id = f.value("username");
  // The mobile number wins: if the text is one account's number and another's user name, only the
  // first account's password is tried.
  auto a = store_.accountByMobile(id);
  if (!a) a = store_.accountByUsername(id);
  if (!a || !verifyPassword(f.value("password"), a->passwordHash))
    return fail("Invalid mobile number or password.");
  // A new token at every login: any session elsewhere becomes stale.
  std::string token = newSessionToken();
  // The store gets only the digest, so the plain token has to go out in this reply; it cannot be
  // read back later.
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
  // Json::array is spelled out because nlohmann may read a bare braced list as something other
  // than a one-element array.
  return ok(Json::array({row}), "Login successful.");
}

Json Backend::signup(const Form& f) {
  if (auto e = checkFields(f, {{"name", "your name", "The name", 100, true},
                               {"mobile", "your mobile number", "The mobile number", 64, true},
                               {"password", "a password", "The password", 128, true},
                               {"refralCode", "a referral code", "The referral code", 32, false},
                               {"picture", "a picture", "The picture name", 512, false}});
      !e.empty())
    return fail(e);
  NewAccount in{f.value("name"), f.value("mobile"), "", f.value("picture"), f.value("refralCode")};
  if (hasControlChar(in.name)) return fail("Please enter a valid name.");
  if (!validMobile(in.mobile)) return fail("Please enter a valid mobile number.");
  if (hasControlChar(in.picture)) return fail("Please choose a valid picture.");
  // Hashing waits until the cheap checks have passed, since it runs 600000 iterations by default.
  // The store's own refusals below still come after that cost.
  in.passwordHash = hashPassword(f.value("password"), options_.pbkdf2Iterations);
  Account a;
  // The store itself reports a taken number or an unknown code, so no separate lookup is made here
  // that could be outdated by the time of the insert. Only Created gets past the switch, so a is
  // read only for a new account.
  switch (store_.createAccount(in, a)) {
    case Store::CreateResult::DuplicateMobile:
      return fail("This mobile number is already registered.");
    case Store::CreateResult::UnknownReferral:
      return fail("Invalid referral code.");
    case Store::CreateResult::Created:
      break;
  }
  // The profile only: a session starts with the first "LOGIN".
  Json row;
  row["id"] = str(a.id);
  row["name"] = a.name;
  row["mobile"] = a.mobile;
  row["balance"] = str(a.balance);
  row["parent_id"] = str(a.parentId);
  row["picture"] = a.picture;
  return ok(Json::array({row}), "Account created.");
}

Json Backend::newPassword(const Form& f) {
  if (auto e = checkFields(f, {{"password", "a password", "The password", 128, true}, kTokenRule});
      !e.empty())
    return fail(e);
  // The session is checked before the costly hash, so a stale token is refused quickly.
  auto a = authenticate(f, "id");
  if (!a) return fail(kSessionExpiredMessage);
  store_.setPasswordHash(a->id, hashPassword(f.value("password"), options_.pbkdf2Iterations));
  return ok(Json::array(), "Password changed.");
}

Json Backend::getCoin(const Form& f) {
  auto s = store_.settings();
  std::string token = f.value("token");
  std::optional<Account> a;
  if (!token.empty() && token.size() <= kTokenMax) {
    // The account is found by user name, not by an id field, so authenticate() does not fit and
    // its token test is repeated. An account that fails it is reset and is then handled like an
    // unknown name.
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

Json Backend::roundList(const Form& f) {
  if (auto e = checkFields(f, {{"table_id", "a table id", "The table id", 128, false}, kTokenRule});
      !e.empty())
    return fail(e);
  std::string token = f.value("token");
  // This request names no account, so the token's digest alone finds the session. An empty token
  // is refused first, before it is hashed and looked up.
  if (token.empty() || !store_.accountByTokenHash(sha256Hex(token)))
    return fail(kSessionExpiredMessage);
  std::string table = f.value("table_id");
  Json data = Json::array();
  for (auto n : store_.rounds(table)) {
    Json row;
    row["game_number"] = str(n);
    data.push_back(std::move(row));
  }
  return ok(std::move(data));
}

Json Backend::roundDetail(const Form& f) {
  // 20 bytes are enough for any signed 64-bit number: 19 digits and a sign.
  if (auto e = checkFields(f, {{"table_id", "a table id", "The table id", 128, false},
                               {"round", "a round number", "The round number", 20, true},
                               kTokenRule});
      !e.empty())
    return fail(e);
  if (!authenticate(f, "user_id")) return fail(kSessionExpiredMessage);
  std::int64_t n = 0;
  std::string roundText = f.value("round");
  // Unlike parseId(), this lets zero and negative numbers through to the store lookup. "7x" and a
  // number too large for 64 bits are answered as a round that does not exist.
  auto r = std::from_chars(roundText.data(), roundText.data() + roundText.size(), n);
  if (r.ec != std::errc() || r.ptr != roundText.data() + roundText.size())
    return fail("Round not found.");
  auto round = store_.round(f.value("table_id"), n);
  if (!round) return fail("Round not found.");
  // The panel skips element 0, so it is a blank line in the same shape (no
  // name, no coins, no cards); the player lines follow in seat order.
  auto line = [](const std::string& username, std::int64_t coin, const std::string& card) {
    Json row;
    row["username"] = username;
    row["coin"] = str(coin);
    row["card"] = card;
    return row;
  };
  Json data = Json::array();
  // "card" is a string that itself holds a JSON list, so it is sent as one escaped text and not as
  // a nested array.
  data.push_back(line("", 0, R"(["-1","-1","-1"])"));
  for (const auto& p : round->players) data.push_back(line(p.username, p.coin, p.card));
  return ok(std::move(data));
}

Json Backend::userInfo(const Form& f) {
  auto a = authenticate(f, "id");
  if (!a) return fail(kSessionExpiredMessage);
  Json row;
  row["coin"] = str(a->balance);
  return ok(Json::array({row}));
}

Json Backend::getAccount(const Form& f) {
  auto a = authenticate(f, "user_id");
  if (!a) return fail(kSessionExpiredMessage);
  auto p = store_.payout(a->id);
  // Having no saved details is not a refusal: the reply is "OK" with an empty list.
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
  // The message is chosen before the call because function arguments have no fixed order of
  // evaluation: inside it, data could already be moved from when empty() is asked.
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
  // Chosen before data is moved, as in paymentHistory().
  std::string message = data.empty() ? "No redemptions yet." : "";
  return ok(std::move(data), message);
}

}  // namespace zv::server
