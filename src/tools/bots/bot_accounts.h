#pragma once
// BotAccounts: the account backend's real forms, as the sign-up and log-in
// screens post them: "SIGNUP" (name, password, mobile, refralCode, picture),
// "LOGIN" (username, password) and "GET_COIN" (username, token).
//
// Every request is owned by the handle it returns; releasing the handle
// cancels it and its callback never runs. Callbacks run on the loop that
// drains the HTTP client's queue.
#include <functional>
#include <optional>
#include <string>

#include "platform/http.h"
#include "tools/bots/bot_identity.h"

namespace zv::bots {

// The outcome of one request: ok, or the reason it failed and whether trying
// again later can help (the server was busy or could not be reached).
struct AccountOutcome {
  bool ok = false;
  bool retry = false;
  std::string message;
  bool unreachable = false;  // no answer at all (the backend is down or unreachable)
};

class BotAccounts {
 public:
  // accountUrl: the account endpoint, backend + "/app/index.php".
  BotAccounts(HttpClient& http, std::string accountUrl);

  using SignedUp = std::function<void(const AccountOutcome&)>;
  using LoggedIn = std::function<void(const AccountOutcome&, const BotIdentity&)>;
  using Balance = std::function<void(const AccountOutcome&, std::int64_t balance)>;

  AsyncHandle signUp(const std::string& name, const std::string& mobile,
                     const std::string& password, const std::string& picture, SignedUp done);
  // On success the identity holds the account, its new session and balance;
  // name and picture are the account's own.
  AsyncHandle logIn(const std::string& mobile, const std::string& password, LoggedIn done);
  // The balance of the identity's account; fails when its session is not
  // the account's current one.
  AsyncHandle balance(const BotIdentity& who, Balance done);

  // Whether a refusal message means "try again in a moment".
  static bool busy(const std::string& message);

 private:
  HttpClient& http_;
  std::string url_;
};

}  // namespace zv::bots
