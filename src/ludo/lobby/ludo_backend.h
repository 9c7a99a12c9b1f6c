#pragma once
// The Ludo backend ("/app/ludo/index.php" on the configured address): the
// balance, payout details and the purchase and redemption lists. The player
// is named by the stored "ConnectionId" ("id" for the balance, "user_id" for
// the rest); each request is owned by the component that sends it.
#include "account/backend_request.h"

namespace zv {
class Preferences;
}

namespace zv::ludo {

using account::BackendReply;
using account::ReplyHandler;

struct LudoBackend {
  static void userInfo(Component& owner, ReplyHandler done);        // "USER_INFO"
  static void getAccount(Component& owner, ReplyHandler done);      // "GET_ACCOUNT"
  static void paymentHistory(Component& owner, ReplyHandler done);  // "PAYMENT_HISTORY"
  static void redeemHistory(Component& owner, ReplyHandler done);   // "REDEEM_HISTORY"
};

// Stores the balance record of "USER_INFO": "coin", and the referral values
// ("referral_code", "referral_coin", "app_download_url") when the backend
// sends them; while neither it nor an earlier reply gave an
// "app_download_url", the download address is appDownloadLink(ludoUrl).
// Returns the balance text.
std::string storeUserInfo(Preferences& prefs, const WireReader& row, const std::string& ludoUrl);

// The game's download address a Ludo backend at ludoUrl offers: its origin
// with "/game/ludo.apk".
std::string appDownloadLink(const std::string& ludoUrl);

// Signs the player out of the Ludo side and of the session behind it: the
// profile keys and "ConnectionId" become "", and so do the account id and
// session token, so the start-up router leads to "LogIn" again.
void signOut(Preferences& prefs);

}  // namespace zv::ludo
