/*
 * Fills the lobby screen from the store and turns each way to play into stored keys that the match
 * scene reads later. start clears what an earlier match left behind, shows the player's data and
 * requests the payout details, whose reply arrives through a callback. The public modes go on to
 * the stake panel, while private and practice games load the scene at once. Music follows the
 * sound-setting event and stops with this component.
 */
#include "ludo/lobby/lobi_script.h"

#include "app/avatar.h"
#include "app/player_details.h"
#include "ludo/lobby/ludo_backend.h"
#include "ludo/match/ludo_delegate.h"
#include "platform/engine.h"

namespace zv::ludo {

using app::PlayerDetails;
namespace keys = app::keys;

void LobiScript::fields(Fields& f) {
  f.field("name", name);
  f.field("coin", coin);
  f.field("image", image);
  f.field("CreatePrivateTablePanel", CreatePrivateTablePanel);
  f.field("ErrorMsgPanel", ErrorMsgPanel);
}

void LobiScript::awake() {
  // Registered in awake, which comes before start.
  listen<&LobiScript::onChangeSoundSetting>(LudoDelegate::onChangeSoundSetting);
}

void LobiScript::start() {
  Preferences& p = prefs();
  p.setInt(keys::MUSIC_ON, 1);
  if (name) name->setText(p.getString(PlayerDetails::RealName));
  if (coin) coin->setText(p.getString(PlayerDetails::PLAYER_COIN));
  if (image) image->img().picture = app::avatarPicture(p.getString(PlayerDetails::PLAYER_IMAGE));
  for (Node* n : {CreatePrivateTablePanel, ErrorMsgPanel})
    if (n) n->setActive(false);
  GetUserID();
  // Leftovers here would steer the next match: LudoRoomClient treats a PRIVATE_TABLE_TYPE of
  // "CREATE_TABLE" as a table this player created, and PlayWithFrnds does not set that key itself.
  for (const char* key : {"FACEBOOK_FRIEND", "CREATE_TABLE", "CHALLENGE_FRIEND",
                          keys::PRIVATE_TABLE_TYPE, "OFFLINE", keys::ROOM_ID})
    p.setString(key, "");
  if (p.getInt(keys::MUSIC_ON) == 1) engine().audio().play(kMusicPlayer, kMusicClip, 1, true);
  // Becomes part of the table properties that LudoRoomClient searches and creates with.
  p.setInt(keys::GOTI_LIMIT, 4);
}

void LobiScript::update() {
  if (engine().input().backPressed()) Back();
}

void LobiScript::onDestroy() {
  // The music belongs to the lobby: it ends with the scene.
  if (engine().audio().isPlaying(kMusicPlayer)) engine().audio().stop(kMusicPlayer);
}

void LobiScript::showStakePanel() {
  if (!CreatePrivateTablePanel) return;
  // The mode keys must be written before this call, because the panel reads ROOM_TYPE when it is
  // enabled.
  CreatePrivateTablePanel->setActive(true);
  CreatePrivateTablePanel->setAsLastSibling();
}

void LobiScript::one_on_one() {
  // Room type 1 makes the room client search for a table as soon as it connects. Game type and
  // player limit go into the search, so players of this mode are matched by the same values.
  prefs().setInt(keys::ROOM_TYPE, 1);
  prefs().setInt(keys::GAME_TYPE, 1);
  prefs().setInt(keys::USER_LIMIT, 2);
  showStakePanel();
}

void LobiScript::one_on_Four() {
  prefs().setInt(keys::ROOM_TYPE, 1);
  prefs().setInt(keys::GAME_TYPE, 2);
  prefs().setInt(keys::USER_LIMIT, 4);
  showStakePanel();
}

void LobiScript::PlayWithFrnds() {
  // Room type 2 makes the room client show its private-table page and wait for the player instead
  // of searching.
  prefs().setInt(keys::ROOM_TYPE, 2);
  prefs().setInt(keys::GAME_TYPE, 2);
  prefs().setInt(keys::USER_LIMIT, 2);
  engine().loadScene("GameScene");
}

void LobiScript::PracticeGame() {
  // Game type 3 is what LudoRoomClient::practice tests for; with it no connection is made, so the
  // room type is left alone.
  prefs().setInt(keys::GAME_TYPE, 3);
  engine().loadScene("GameScene");
}

void LobiScript::facebookAction() {
  const std::string& page = engine().settings().socialUrl;
  if (!page.empty()) engine().device().openUrl(page);
}

void LobiScript::rateUsAction() {
  facebookAction();
}

void LobiScript::Back() {
  engine().loadScene("MainLobby");
}

void LobiScript::HidePopUp() {
  if (Node* popup = scene().findWithTag("PopUp")) popup->setActive(false);
}

// Requests the saved payout details and copies the first row into the store. A failed or empty
// reply returns early and leaves the stored values untouched; among the failures only a transport
// error is logged.
void LobiScript::GetUserID() {
  LudoBackend::getAccount(*this, [this](const BackendReply& r) {
    if (!r.ok()) {
      if (r.kind == BackendReply::Kind::Transport)
        log().info(typeName(), "payout details: " + r.error);
      return;
    }
    if (r.rows() == 0) {
      log().info(typeName(), "no payout details are saved yet");
      return;
    }
    guarded("payout details", [&] {
      const WireReader row = r.row(0);
      prefs().setString("AccountHolderNames", row.text("name"));
      prefs().setString("AccountNumber", row.text("number"));
      prefs().setString("PaytmMobile", row.text("mobile"));
      prefs().setString("IFSC", row.text("ifsc"));
    });
  });
}

void LobiScript::onChangeSoundSetting(bool on) {
  Audio& a = engine().audio();
  // The isPlaying tests make a repeated event harmless: a second "on" does not restart the clip.
  if (on && !a.isPlaying(kMusicPlayer)) a.play(kMusicPlayer, kMusicClip, 1, true);
  if (!on && a.isPlaying(kMusicPlayer)) a.stop(kMusicPlayer);
}

}  // namespace zv::ludo
