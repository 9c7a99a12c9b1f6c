#pragma once
// Request handling of the reference account backend ("/app/index.php") and
// Ludo backend ("/app/ludo/index.php"), independent of the HTTP layer.
//
// Every reply is the envelope {"status","message","data"} with every value in
// "data" a string. "status" is "OK" on success and "FAIL" on a refusal, with a
// "message" for the user.
//
// Sessions: "LOGIN" issues a new token each time, so a login elsewhere makes the
// old token stale. Every other request except "SIGNUP" carries "token" and is
// refused unless it is the current token of the account the request names. A
// token is returned only to the caller who presented it ("GET_COIN") or has
// just proved the password ("LOGIN", and "SIGNUP", which signs the new
// account in).
//
// Each reply row holds exactly the keys the client screens read, nothing more.
//
// Passwords: "LOGIN", "SIGNUP" and "NEW_PASSWORD" hash on the hashing pool
// and answer from there; when its queue is full they are refused at once with
// kBusyMessage. A login id that names no account is checked against a dummy
// hash of the same cost, so it takes as long as a wrong password. A stored
// hash of an older kind or cost is replaced at the next successful login.
// New passwords need kMinPasswordChars characters; "NEW_PASSWORD" ends every
// session of the account, the caller's too.
//
// Limits (RateLimits, in memory): failed logins back off per account and per
// client address, and sign-ups per client address are counted; a refusal says
// how long to wait.
#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

#include "server/accounts/credentials.h"
#include "server/accounts/form.h"
#include "server/accounts/hash_pool.h"
#include "server/accounts/rate_limiter.h"
#include "server/accounts/store.h"

namespace zv::server {

using Json = nlohmann::ordered_json;

// What GET_COIN reports as "token" when the presented token is not the
// account's current one. It can never equal a real token (those are hex), so
// a client comparing it with its stored token always sees a stale session.
inline constexpr const char* kStaleTokenMarker = "SESSION_EXPIRED";
inline constexpr const char* kSessionExpiredMessage = "Session expired. Please log in again.";

inline constexpr const char* kBusyMessage = "The server is busy. Please try again in a moment.";

struct BackendOptions {
  HashCost hashCost;
  RateLimits limits;
  // The time rate limits are measured in; tests step it.
  std::function<Clock::time_point()> clock = [] { return Clock::now(); };
};

// The answer to one request; called exactly once, on any thread. When the
// server stops with the request still queued for hashing it is never called
// (and destroyed).
using Reply = std::function<void(Json)>;

class Backend {
 public:
  // hashing must outlive every request it was given (stop it before the store goes).
  Backend(Store& store, HashPool& hashing, BackendOptions options);

  // Answers one form posted to the account endpoint by the client at address
  // (the peer's IP address as text, for the per-address limits).
  void account(const Form& form, const std::string& address, Reply reply);
  // Answers one form posted to the Ludo endpoint.
  Json ludo(const Form& form);

  // Envelope helpers, shared with the HTTP layer.
  static Json ok(Json data = Json::array(), const std::string& message = "");
  static Json fail(const std::string& message);

 private:
  void login(const Form& f, const std::string& address, Reply reply);
  void signup(const Form& f, const std::string& address, Reply reply);
  void newPassword(const Form& f, Reply reply);
  // Runs job on the hashing pool; false (job dropped) when its queue is full.
  bool hash(std::function<void()> job);
  Json getCoin(const Form& f);
  Json roundList(const Form& f);
  Json roundDetail(const Form& f);
  Json userInfo(const Form& f);
  Json getAccount(const Form& f);
  Json paymentHistory(const Form& f);
  Json redeemHistory(const Form& f);

  // The account named by the id field idField whose current token is the
  // form's "token"; nullopt otherwise.
  std::optional<Account> authenticate(const Form& f, const char* idField);

  Store& store_;
  HashPool& hashing_;
  BackendOptions options_;
  std::string dummyHash_;  // verified for login ids that name no account
  LoginBackoff accountTries_, addressTries_;
  SignupLimit signups_;
};

}  // namespace zv::server
