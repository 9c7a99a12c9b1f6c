/*
 * Fills a Registry from all the subsystems in one call, and adds the driver command that turns
 * automatic play on or off. That command sets static flags on the two autoplay classes, so it acts
 * on the whole process, not on one runner.
 */
#include "tools/registration.h"

#include "account/account_registry.h"
#include "app/app_registry.h"
#include "ludo/lobby/lobby_registry.h"
#include "ludo/lobby/ludo_room_registry.h"
#include "ludo/match/autoplay.h"
#include "ludo/match/ludo_registry.h"
#include "platform/headless/command_runner.h"
#include "teenpatti/lobby/teenpatti_lobby_registry.h"
#include "teenpatti/table/teenpatti_autoplay.h"
#include "teenpatti/table/teenpatti_table_registry.h"

namespace zv {

void registerAll(Registry& registry) {
  app::registerApp(registry);
  ludo::registerLudoMatch(registry);
  account::registerAccount(registry);
  ludo::registerLudoLobby(registry);
  ludo::registerLudoRoom(registry);
  teenpatti::registerTeenPattiLobby(registry);
  teenpatti::registerTeenPattiTable(registry);
}

void addSubsystemCommands(CommandRunner& runner, ScriptHost& host) {
  (void)host;
  runner.group("Ludo");
  runner.add("autoplay",
             "autoplay on|off            play the local Ludo or Teen Patti seat automatically",
             [](const CommandRunner::Call& c) -> std::optional<nlohmann::ordered_json> {
               // Words are matched exactly: a bare `autoplay` or `autoplay ON` throws before
               // either flag changes.
               if (c.words.size() != 1 || (c.words[0] != "on" && c.words[0] != "off"))
                 throw CommandError("usage: autoplay on|off");
               ludo::LudoAutoplay::on = c.words[0] == "on";
               // Copied from the flag just set, so both games agree after the command.
               teenpatti::TeenPattiAutoplay::on = ludo::LudoAutoplay::on;
               return std::nullopt;
             });
}

}  // namespace zv
