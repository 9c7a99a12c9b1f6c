#include "server/room/logic_choice.h"

#include "server/games/ludo/ludo_logic.h"
#include "server/games/teenpatti/teenpatti_logic.h"
#include "server/room/relay_logic.h"
#include "server/server_log.h"

namespace zv::server::room {

namespace {

// The game logics' lines carry no level: its refusals are what players'
// clients cause now and then (debug), what it cannot do is for an operator
// (warn), the rest is the match's ordinary life (info).
ServerLogLevel gameLineLevel(const std::string& line) {
  if (line.find(": refused from ") != std::string::npos || line.rfind("refused from ", 0) == 0)
    return ServerLogLevel::Debug;
  if (line.find(": cannot ") != std::string::npos || line.find(" is not ") != std::string::npos)
    return ServerLogLevel::Warn;
  return ServerLogLevel::Info;
}

ludo::LudoOptions ludoOptions() {
  ludo::LudoOptions o;
  o.log = [](const std::string& line) { serverLog(gameLineLevel(line), line); };
  return o;
}

teenpatti::TeenPattiOptions teenPattiOptions() {
  teenpatti::TeenPattiOptions o;
  o.log = [](const std::string& line) { serverLog(gameLineLevel(line), line); };
  return o;
}

// The game logic of each room owner: Ludo's rooms, and Teen Patti's public
// ("game") and private ("teenpatti") tables. A room whose properties
// describe no table of its game is not made.
using MakeLogic = std::unique_ptr<RoomLogic> (*)(const std::string& owner, const Properties& p);
struct Pairing {
  const char* owner;
  MakeLogic make;
};
std::unique_ptr<RoomLogic> makeLudo(const std::string&, const Properties& p) {
  return ludo::makeLudoLogic(p, ludoOptions());
}
std::unique_ptr<RoomLogic> makeTeenPatti(const std::string& owner, const Properties& p) {
  return teenpatti::makeTeenPattiLogic(owner, p, teenPattiOptions());
}
constexpr Pairing kPairings[] = {
    {"ludo", makeLudo},
    {"game", makeTeenPatti},
    {"teenpatti", makeTeenPatti},
};

}  // namespace

LogicChooser chooseLogic(const std::string& name) {
  if (name == "relay") return relayEverywhere();
  if (name == "auto")
    return [](const std::string& owner, const Properties& p) -> std::unique_ptr<RoomLogic> {
      for (const Pairing& pairing : kPairings)
        if (owner == pairing.owner) return pairing.make(owner, p);
      serverLog(ServerLogLevel::Warn,
                "no game logic for rooms of \"" + owner + "\" in this build; the room relays chat");
      return std::make_unique<RelayLogic>();
    };
  return nullptr;
}

}  // namespace zv::server::room
