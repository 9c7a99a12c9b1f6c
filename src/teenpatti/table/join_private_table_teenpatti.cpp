/*
 * Hands the typed table code to the room client, and asks for a code by toast when none was typed.
 */
#include "teenpatti/table/join_private_table_teenpatti.h"

#include "app/session.h"
#include "platform/engine.h"
#include "teenpatti/table/tags_teenpatti.h"
#include "teenpatti/table/teenpatti_room_client.h"

namespace zv::teenpatti {

void JoinPrivateTableTeenpatti::fields(Fields& f) {
  f.field("TableCode", TableCode);
  f.field("title", title);
  f.field("QuitGamePanel", QuitGamePanel);
  f.field("roomClient", roomClient);
}

void JoinPrivateTableTeenpatti::start() {
  if (title) title->setText(MessageScriptTeenPatti::JOIN_TABLE_TITLE);
}

void JoinPrivateTableTeenpatti::Join() {
  // A missing code node or input counts as an empty code and gets the same toast.
  const std::string code = TableCode && TableCode->input ? TableCode->input->text : "";
  if (code.empty()) {
    app::GameControllerTeenPatti::showToast(engine(), MessageScriptTeenPatti::ENTER_TABLE_CODE);
    return;
  }
  if (!roomClient) {
    log().warn(typeName(), "no room client to join with");
    return;
  }
  roomClient->joinByCode(code);
  // The panel hides once the request is made, without waiting for its outcome; both early returns
  // leave it open for another try.
  node().setActive(false);
}

void JoinPrivateTableTeenpatti::Close() {
  if (QuitGamePanel) QuitGamePanel->setActive(true);
}

}  // namespace zv::teenpatti
