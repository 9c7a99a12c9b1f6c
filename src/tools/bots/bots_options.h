#pragma once
// The command line of zenvora-bots (see kBotsUsage).
#include <optional>
#include <string>
#include <vector>

#include "tools/bots/bot_fleet.h"

namespace zv::bots {

extern const char* const kBotsUsage;

struct BotsCommand {
  FleetOptions fleet;
  bool local = false;      // start the reference servers in this process
  std::string data;        // their data folder; or the server's, to read its store
  std::string store;       // or the server's PostgreSQL store (a URI), to read it
  std::string serverLog;   // the room server's log, checked for trouble
  double turnSeconds = 0;  // with --local: the Ludo turn time (0: the server's default)
  bool verbose = false;
  bool help = false;
};

// The command, or the reason the words are not one.
struct ParsedBots {
  std::optional<BotsCommand> command;
  std::string error;
};
ParsedBots parseBotsCommand(const std::vector<std::string>& args);

}  // namespace zv::bots
