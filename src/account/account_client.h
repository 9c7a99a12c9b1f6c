#pragma once
// The account backend ("/app/index.php" on the configured address): log-in,
// sign-up, password change and the balance check. Each request is sent for a
// component, which owns it (see backend_request.h).
#include <string>

#include "account/backend_request.h"

namespace zv {
class Preferences;
}

namespace zv::account {

struct AccountClient {
  // "username" and "password" as typed.
  static void login(Component& owner, const std::string& username, const std::string& password,
                    ReplyHandler done);
  // "name", "password", "mobile", "refralCode" as typed and "picture" as stored.
  static void signup(Component& owner, const std::string& name, const std::string& password,
                     const std::string& mobile, const std::string& refralCode,
                     const std::string& picture, ReplyHandler done);
  // "id" = the stored "PLAYER_ID" and the new password.
  static void newPassword(Component& owner, const std::string& password, ReplyHandler done);
  // "username" = the stored "UserName".
  static void getCoin(Component& owner, ReplyHandler done);
};

// Stores the profile and session of a log-in record: "PLAYER_ID", "DISPLAY_NAME",
// "Mobile", "coin", "PARENT_ID", "Picture", "Token", "UserName" (a missing
// value as ""), and "ConnectionId" = the account id, by which the Ludo screens
// name the player.
void storeLogin(Preferences& prefs, const WireReader& row);

// The "token" a balance reply carries when the session it was asked with is
// no longer the account's current one.
inline constexpr const char* kStaleSession = "SESSION_EXPIRED";

}  // namespace zv::account
