/*
 * Sends the Ludo requests and keeps the store in step with the account. The four request methods
 * differ only in their tag and in the name of the id field, and pass through one helper that hands
 * the reply to the caller's handler. storeUserInfo then writes a balance row to the store, and
 * signOut blanks the player's keys.
 */
#include "ludo/lobby/ludo_backend.h"

#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::ludo {

using app::GetPlayerDetailsTags;
using app::PlayerDetails;

namespace {
// The player id is read from the store at the moment of sending, so a request made after signing
// in as someone else carries the new id.
void post(Component& owner, const std::string& tag, const char* idField, ReplyHandler done) {
  postRequest(owner, owner.engine().settings().ludoUrl, tag,
              {{idField, owner.prefs().getString(GetPlayerDetailsTags::PLAYER_ID)}},
              std::move(done));
}
}  // namespace

void LudoBackend::userInfo(Component& owner, ReplyHandler done) {
  post(owner, "USER_INFO", "id", std::move(done));
}
void LudoBackend::getAccount(Component& owner, ReplyHandler done) {
  post(owner, "GET_ACCOUNT", "user_id", std::move(done));
}
void LudoBackend::paymentHistory(Component& owner, ReplyHandler done) {
  post(owner, "PAYMENT_HISTORY", "user_id", std::move(done));
}
void LudoBackend::redeemHistory(Component& owner, ReplyHandler done) {
  post(owner, "REDEEM_HISTORY", "user_id", std::move(done));
}

std::string storeUserInfo(Preferences& p, const WireReader& row, const std::string& ludoUrl) {
  const std::string coin = row.text("coin");
  p.setString(PlayerDetails::PLAYER_COIN, coin);
  // A referral field missing from the row leaves the earlier stored value in place.
  for (auto [field, key] : {std::pair{"referral_code", app::keys::REFREL_CODE},
                            {"referral_coin", app::keys::REFERRAL_COIN_FOR_OLD_PLAYER}})
    if (row.has(field)) p.setString(key, row.text(field));
  if (row.has("app_download_url"))
    p.setString(app::keys::APP_DOWNLOAD_URL, row.text("app_download_url"));
  else if (p.getString(app::keys::APP_DOWNLOAD_URL).empty())
    p.setString(app::keys::APP_DOWNLOAD_URL, appDownloadLink(ludoUrl));
  return coin;
}

// Cuts the address at the first slash after the host. With "://" at position 5 the search starts
// at 8, past the scheme's own slashes. Without a scheme it starts at 0, and without a path the
// whole address is kept.
std::string appDownloadLink(const std::string& url) {
  const auto scheme = url.find("://");
  const auto path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return url.substr(0, path) + "/game/ludo.apk";
}

void signOut(Preferences& p) {
  // Keys outside this list, such as the referral values and the download address, survive signing
  // out.
  for (const char* key :
       {PlayerDetails::ConnectionId, PlayerDetails::RealName, PlayerDetails::PLAYER_IMAGE,
        app::keys::Email, PlayerDetails::PLAYER_COIN, app::keys::Password, app::keys::PLAYER_FBID,
        PlayerDetails::PLAYER_ID, PlayerDetails::PLAYER_TOKEN, PlayerDetails::PLAYER_USERNAME})
    p.setString(key, "");
}

}  // namespace zv::ludo
