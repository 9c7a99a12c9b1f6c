/*
 * Takes the typed code straight as the room id and hides the panel as soon as the join is
 * requested, without waiting for its result.
 */
#include "teenpatti/table/join_private_table_teenpatti.h"

#include "app/session.h"
#include "platform/engine.h"
#include "teenpatti/table/tags_teenpatti.h"

namespace zv::teenpatti {

void JoinPrivateTableTeenpatti::start() {
  if (title) title->setText(MessageScriptTeenPatti::JOIN_TABLE_TITLE);
}

void JoinPrivateTableTeenpatti::Join() {
  const std::string code = TableCode && TableCode->input ? TableCode->input->text : "";
  if (code.empty()) {
    app::GameControllerTeenPatti::showToast(engine(), MessageScriptTeenPatti::ENTER_TABLE_CODE);
    return;
  }
  RoomService& room = engine().room();
  // The panel stays open here, so the player can press the button again once the room service is
  // up.
  if (!room.initialized()) return;
  room.joinRoom(code);
  node().setActive(false);
}

void JoinPrivateTableTeenpatti::Close() {
  if (QuitGamePanel) QuitGamePanel->setActive(true);
}

}  // namespace zv::teenpatti
