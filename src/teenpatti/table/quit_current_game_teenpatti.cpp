/*
 * Carries out the leave dialog's two answers, leaving the table or just hiding the dialog.
 */
#include "teenpatti/table/quit_current_game_teenpatti.h"

#include "app/player_details.h"
#include "platform/engine.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

void QuitCurrentGameTeenpatti::yes() {
  guarded("leave table", [this] {
    // This must go out before Disconnect(), which ends the connection that carries it.
    TeenPattiOutbox::send(
        TeenPattiOutbox::LeftRoom(prefs().getString(app::PlayerDetails::PLAYER_ID)));
    TeenPattiOutbox::Disconnect();
    node().setActive(false);
    engine().loadScene("MainLobby");
  });
}

void QuitCurrentGameTeenpatti::no() {
  node().setActive(false);
}

}  // namespace zv::teenpatti
