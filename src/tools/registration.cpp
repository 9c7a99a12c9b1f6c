/*
 * Joins the program's modules to the shared registry and gives the script runner its autoplay
 * command. The command works through static state of the two autoplay classes: a script sets a
 * plan, switches autoplay on, then waits while frames run and the plan empties. Setting a plan
 * does not switch autoplay on.
 */
#include "tools/registration.h"

#include <cmath>
#include <string>
#include <vector>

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

// The handler keeps a reference to host, so host must outlive the commands in runner.
void addSubsystemCommands(CommandRunner& runner, ScriptHost& host) {
  runner.group("Ludo");
  runner.add(
      "autoplay",
      "autoplay on|off            play the local Ludo or Teen Patti seat automatically\n"
      "autoplay plan MOVE...      Teen Patti, one move a round: see chaal sideshow show pack\n"
      "autoplay wait SECONDS      run frames until the plan is made: {\"done\":[..],\"left\":[..]}",
      [&host](const CommandRunner::Call& c) -> std::optional<nlohmann::ordered_json> {
        using teenpatti::TeenPattiAutoplay;
        const std::string what = c.words.empty() ? "" : c.words[0];
        if (what == "plan") {
          std::vector<std::string> moves(c.words.begin() + 1, c.words.end());
          // Every word is checked before anything is stored, so one unknown move leaves the old
          // plan and its done list untouched.
          for (const auto& m : moves)
            if (!TeenPattiAutoplay::knownMove(m)) throw CommandError("no such move: " + m);
          TeenPattiAutoplay::plan = moves;
          TeenPattiAutoplay::done.clear();
          return std::nullopt;
        }
        if (what == "wait") {
          if (c.words.size() != 2) throw CommandError("usage: autoplay wait SECONDS");
          double limit = 0;
          try {
            limit = std::stod(c.words[1]);
          } catch (const std::exception&) {
            throw CommandError("SECONDS must be a number");
          }
          // Written as a negation so that "nan", which stod accepts, is refused too.
          if (!(limit >= 0 && limit <= 86400))
            throw CommandError("SECONDS must be from 0 to 86400");
          constexpr double kFrame = 1.0 / 60;
          double waited = 0;
          // The half frame absorbs rounding: a limit of 1 runs 60 frames, not a 61st when the sum
          // falls just short of 1. A limit of 0 runs none.
          for (; !TeenPattiAutoplay::plan.empty() && waited + kFrame / 2 <= limit; waited += kFrame)
            host.scriptAdvance(kFrame);
          // Running out of time is no error; the script sees it from a left that is not empty.
          return nlohmann::ordered_json{{"done", TeenPattiAutoplay::done},
                                        {"left", TeenPattiAutoplay::plan},
                                        {"after", std::round(waited * 100) / 100}};
        }
        if (c.words.size() != 1 || (what != "on" && what != "off"))
          throw CommandError("usage: autoplay on|off|plan MOVE...|wait SECONDS");
        ludo::LudoAutoplay::on = what == "on";
        TeenPattiAutoplay::on = ludo::LudoAutoplay::on;
        return std::nullopt;
      });
}

}  // namespace zv
