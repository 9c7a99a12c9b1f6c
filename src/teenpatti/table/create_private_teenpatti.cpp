/*
 * Tracks which other players are at a private table and lets the host start only while there is at
 * least one. Hub messages add ids to guests_ or remove them, and refreshStart derives the Start
 * button's state from that set. The table code arrives by its own event and is kept for the
 * invitation text.
 */
#include "teenpatti/table/create_private_teenpatti.h"

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/tags_teenpatti.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

void CreatePrivateTeenPatti::fields(Fields& f) {
  f.field("TableCode", TableCode);
  f.field("title", title);
  f.field("startButton", startButton);
  f.field("QuitGamePanel", QuitGamePanel);
  f.field("CurrentCode", CurrentCode);
}

void CreatePrivateTeenPatti::awake() {
  listen<&CreatePrivateTeenPatti::onPrivateTableCode>(GameDelegateTeenPatti::onPrivateTableCode);
  listen<&CreatePrivateTeenPatti::onRecivedMassage>(GameDelegateTeenPatti::onRecivedMassage);
}

void CreatePrivateTeenPatti::start() {
  if (title) title->setText(MessageScriptTeenPatti::CREATE_TABLE_TITLE);
  // No request has been counted yet, so Start stays disabled until refreshStart finds a guest.
  if (startButton) startButton->btn().interactable = false;
}

void CreatePrivateTeenPatti::onPrivateTableCode(const std::string& code) {
  CurrentCode = code;
  if (TableCode) TableCode->setText(code);
}

void CreatePrivateTeenPatti::onRecivedMassage(const std::string& sender, const std::string& msg) {
  guarded("onRecivedMassage", [&] {
    const TableMessage m(sender, msg);
    const bool request = m.tag() == ServerTagsTeenpatti::GAME_REQUEST;
    // A game request is accepted from any sender, but a departure only when it does not come from
    // a player.
    if (!request && (m.tag() != ServerTagsTeenpatti::PLAYER_LEFT_ROOM || m.fromPlayer())) return;
    // A relayed request names its player; one without an id is the sender's.
    const std::string id = m.body().has(PlayerTagsTeenPatti::PLAYER_ID)
                               ? m.text(PlayerTagsTeenPatti::PLAYER_ID)
                               : sender;
    // The host's own request is ignored; otherwise the host alone would enable Start.
    if (id.empty() || id == prefs().getString(app::PlayerDetails::PLAYER_ID)) return;
    // Ids form a set, so a repeated request counts once and a single departure removes that
    // player. Erasing an unknown id does nothing.
    if (request)
      guests_.insert(id);
    else
      guests_.erase(id);
    refreshStart();
  });
}

void CreatePrivateTeenPatti::refreshStart() {
  if (startButton) startButton->btn().interactable = !guests_.empty();
}

void CreatePrivateTeenPatti::StartGame() {
  TeenPattiOutbox::send(TeenPattiOutbox::StartPrivateGame());
  // Deactivating the node also detaches the hub handlers, so guests_ stops following the table
  // from here on.
  node().setActive(false);
}

void CreatePrivateTeenPatti::ShareCode() {
  app::GameControllerTeenPatti::shareText(
      engine(), "Your friend " + prefs().getString(app::PlayerDetails::RealName) +
                    " have invited you to play teenpatti in a private room . Please enter this "
                    "code " +
                    CurrentCode + " to join your friend.");
}

void CreatePrivateTeenPatti::Close() {
  if (QuitGamePanel) QuitGamePanel->setActive(true);
}

}  // namespace zv::teenpatti
