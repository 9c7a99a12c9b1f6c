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
// just proved the password ("LOGIN"); "SIGNUP" answers the profile alone.
//
// Each reply row holds exactly the keys the client screens read, nothing more.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "server/credentials.h"
#include "server/form.h"
#include "server/store.h"

namespace zv::server {

using Json = nlohmann::ordered_json;

// What GET_COIN reports as "token" when the presented token is not the
// account's current one. It can never equal a real token (those are hex), so
// a client comparing it with its stored token always sees a stale session.
inline constexpr const char* kStaleTokenMarker = "SESSION_EXPIRED";
inline constexpr const char* kSessionExpiredMessage = "Session expired. Please log in again.";

struct BackendOptions {
  std::uint32_t pbkdf2Iterations = kDefaultPbkdf2Iterations;
};

class Backend {
 public:
  Backend(Store& store, BackendOptions options) : store_(store), options_(options) {}

  // Answers one form posted to the account endpoint.
  Json account(const Form& form);
  // Answers one form posted to the Ludo endpoint.
  Json ludo(const Form& form);

  // Envelope helpers, shared with the HTTP layer.
  static Json ok(Json data = Json::array(), const std::string& message = "");
  static Json fail(const std::string& message);

 private:
  Json login(const Form& f);
  Json signup(const Form& f);
  Json newPassword(const Form& f);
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
  BackendOptions options_;
};

}  // namespace zv::server
