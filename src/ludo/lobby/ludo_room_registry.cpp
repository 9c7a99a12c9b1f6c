/*
 * Makes the room client, loading screen, error panel and private table available through the
 * registry, and binds their callable methods to names. Methods without arguments are bound
 * directly as actions, while those that need text are operations whose lambdas take it from
 * OpArgs.
 */
#include "ludo/lobby/ludo_room_registry.h"

#include "ludo/lobby/error_message_panel.h"
#include "ludo/lobby/loading_panel.h"
#include "ludo/lobby/ludo_room_client.h"
#include "ludo/lobby/private_table.h"
#include "platform/registry.h"

namespace zv::ludo {

void registerLudoRoom(Registry& r) {
  r.component<LudoRoomClient>();
  r.action<LudoRoomClient>("Connection", &LudoRoomClient::Connection);
  r.action<LudoRoomClient>("createTable", &LudoRoomClient::createTable);
  r.action<LudoRoomClient>("JoinGameAction", &LudoRoomClient::JoinGameAction);
  r.action<LudoRoomClient>("HideLoading", &LudoRoomClient::HideLoading);
  r.component<LoadingPanel>();
  r.component<ErrorMessagePanel>();
  r.action<ErrorMessagePanel>("ClosePanel", &ErrorMessagePanel::ClosePanel);
  // The bound name is a separate string, so renaming the method leaves it unchanged.
  r.operation<ErrorMessagePanel>(
      "ShowMessage", [](ErrorMessagePanel& p, const OpArgs& a) { p.ShowMessage(argRest(a, 0)); });
  r.component<PrivateTable>();
  r.action<PrivateTable>("ShareCode", &PrivateTable::ShareCode);
  r.operation<PrivateTable>(
      "updateRoomID", [](PrivateTable& p, const OpArgs& a) { p.updateRoomID(argText(a, 0)); });
}

}  // namespace zv::ludo
