#pragma once
// Which game logic a room server gives its rooms, by the name of
// `zenvora-server --room-logic NAME`:
//   relay  every room relays chat to its members (tests and load runs);
//   auto   each room gets the logic of its owner ("ludo", "teenpatti",
//          "game"); owners without one get the relay logic, with a log line.
//          A "ludo" room gets the Ludo logic (server/games/ludo/ludo_logic.h),
//          "game" and "teenpatti" rooms the Teen Patti logic
//          (server/games/teenpatti/teenpatti_logic.h); one whose properties
//          describe no table of its game is refused.
#include <string>

#include "server/room/room_logic.h"

namespace zv::server::room {

// The chooser named; null for a name that is not one of the above. The
// game logics hold and pay their stakes through their room's wallet
// (RoomServerOptions::wallet).
LogicChooser chooseLogic(const std::string& name);

}  // namespace zv::server::room
