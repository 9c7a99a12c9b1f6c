#include "server/room/logic_choice.h"

#include "server/games/ludo/ludo_logic.h"
#include "server/room/relay_logic.h"
#include "server/server_log.h"

namespace zv::server::room {

namespace {

// The Ludo logic's lines carry no level: its refusals are what players'
// clients cause now and then (debug), what it cannot do is for an operator
// (warn), the rest is the match's ordinary life (info).
ServerLogLevel ludoLineLevel(const std::string& line) {
  if (line.find(": refused from ") != std::string::npos || line.rfind("refused from ", 0) == 0)
    return ServerLogLevel::Debug;
  if (line.find(": cannot ") != std::string::npos || line.find(" is not ") != std::string::npos)
    return ServerLogLevel::Warn;
  return ServerLogLevel::Info;
}

ludo::LudoOptions ludoOptions() {
  ludo::LudoOptions o;
  o.log = [](const std::string& line) { serverLog(ludoLineLevel(line), line); };
  return o;
}

}  // namespace

LogicChooser chooseLogic(const std::string& name) {
  if (name == "relay") return relayEverywhere();
  if (name == "auto")
    return [](const std::string& owner, const Properties& p) -> std::unique_ptr<RoomLogic> {
      // A Ludo room whose properties describe no table is not made.
      if (owner == "ludo") return ludo::makeLudoLogic(p, ludoOptions());
      serverLog(ServerLogLevel::Warn,
                "no game logic for rooms of \"" + owner + "\" in this build; the room relays chat");
      return std::make_unique<RelayLogic>();
    };
  return nullptr;
}

}  // namespace zv::server::room
