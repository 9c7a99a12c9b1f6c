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
  if (startButton) startButton->btn().interactable = false;
}

void CreatePrivateTeenPatti::onPrivateTableCode(const std::string& code) {
  CurrentCode = code;
  if (TableCode) TableCode->setText(code);
}

void CreatePrivateTeenPatti::onRecivedMassage(const std::string& sender, const std::string& msg) {
  guarded("onRecivedMassage", [&] {
    const TableMessage m(sender, msg);
    if (m.tag() != ServerTagsTeenpatti::GAME_REQUEST) return;
    // Another player has come to the table: the host may start.
    if (m.text(PlayerTagsTeenPatti::DISPLAY_NAME) !=
            prefs().getString(app::PlayerDetails::RealName) &&
        startButton)
      startButton->btn().interactable = true;
  });
}

void CreatePrivateTeenPatti::StartGame() {
  TeenPattiOutbox::send(TeenPattiOutbox::StartPrivateGame());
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
