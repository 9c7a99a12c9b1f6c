/*
 * Animates the match screen's wait: fixedUpdate changes the die picture and copies the room
 * client's status text, while idle reports false as long as the die is active in the hierarchy.
 */
#include "ludo/lobby/loading_panel.h"

#include "ludo/lobby/ludo_room_client.h"
#include "platform/engine.h"

namespace zv::ludo {

void LoadingPanel::fields(Fields& f) {
  f.field("loading", loading);
  f.field("msgText", msgText);
}

bool LoadingPanel::idle() const {
  return !(loading && loading->activeInHierarchy());
}

void LoadingPanel::fixedUpdate() {
  if (loading && loading->activeInHierarchy())
    loading->img().picture = "Dices/d-" + std::to_string(engine().random().range(1, 6));
  if (msgText) msgText->setText(LudoRoomClient::ServerMessage);
}

}  // namespace zv::ludo
