/*
 * Sends the account requests as tagged form posts to the configured account URL and copies a
 * log-in record into the preferences. The four requests go through post(), which supplies the
 * address, and on to postRequest(), which adds the session token where one is needed and hands the
 * parsed reply to the caller's handler. newPassword and getCoin identify the player from the
 * preferences, so they depend on an earlier storeLogin. That call is left to the handlers of the
 * login replies.
 */
#include "account/account_client.h"

#include "app/player_details.h"
#include "platform/engine.h"

namespace zv::account {

using app::PlayerDetails;

namespace {
void post(Component& owner, const std::string& tag, const FormFields& fields, ReplyHandler done) {
  postRequest(owner, owner.engine().settings().accountUrl, tag, fields, std::move(done));
}
}  // namespace

void AccountClient::login(Component& owner, const std::string& username,
                          const std::string& password, ReplyHandler done) {
  post(owner, "LOGIN", {{"username", username}, {"password", password}}, std::move(done));
}

void AccountClient::signup(Component& owner, const std::string& name, const std::string& password,
                           const std::string& mobile, const std::string& refralCode,
                           const std::string& picture, ReplyHandler done) {
  post(owner, "SIGNUP",
       {{"name", name},
        {"password", password},
        {"mobile", mobile},
        {"refralCode", refralCode},
        {"picture", picture}},
       std::move(done));
}

void AccountClient::newPassword(Component& owner, const std::string& password, ReplyHandler done) {
  post(owner, "NEW_PASSWORD",
       {{"id", owner.prefs().getString(PlayerDetails::PLAYER_ID)}, {"password", password}},
       std::move(done));
}

void AccountClient::getCoin(Component& owner, ReplyHandler done) {
  post(owner, "GET_COIN", {{"username", owner.prefs().getString(PlayerDetails::PLAYER_USERNAME)}},
       std::move(done));
}

// Writes all nine keys whatever the record holds, so a missing value replaces an earlier account's
// instead of leaving it behind. The token stored here is the one postRequest sends later, and an
// empty "name" keeps the login screen from skipping ahead to the lobby.
void storeLogin(Preferences& p, const WireReader& row) {
  const std::string id = row.textOr("id", "");
  p.setString(PlayerDetails::PLAYER_ID, id);
  p.setString(PlayerDetails::RealName, row.textOr("name", ""));
  p.setString(PlayerDetails::PLAYER_MOBILE, row.textOr("mobile", ""));
  p.setString(PlayerDetails::PLAYER_COIN, row.textOr("balance", ""));
  p.setString(app::keys::PARENT_ID, row.textOr("parent_id", ""));
  p.setString(PlayerDetails::PLAYER_IMAGE, row.textOr("picture", ""));
  p.setString(PlayerDetails::PLAYER_TOKEN, row.textOr("token", ""));
  p.setString(PlayerDetails::PLAYER_USERNAME, row.textOr("username", ""));
  // The same id as under PLAYER_ID, read once so that the two keys agree.
  p.setString(PlayerDetails::ConnectionId, id);
}

}  // namespace zv::account
