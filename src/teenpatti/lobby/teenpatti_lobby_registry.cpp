/*
 * Binds lobby operation names to the LobbyPanel methods that carry them out, after registering the
 * panel as a component.
 */
#include "teenpatti/lobby/teenpatti_lobby_registry.h"

#include "platform/registry.h"
#include "teenpatti/lobby/lobby_panel.h"

namespace zv::teenpatti {

void registerTeenPattiLobby(Registry& r) {
  r.component<LobbyPanel>();
  // Only the first entry spells out std::pair: it fixes the element type that the plain braces
  // after it convert to. A method added here must therefore have the same signature as classic, or
  // the list won't compile.
  for (auto [op, fn] : {std::pair{"classic", &LobbyPanel::classic},
                        {"playNow", &LobbyPanel::playNow},
                        {"variation", &LobbyPanel::variation},
                        {"privateTables", &LobbyPanel::privateTables},
                        {"ludo", &LobbyPanel::ludo},
                        {"share", &LobbyPanel::share},
                        {"updateApp", &LobbyPanel::updateApp},
                        {"information", &LobbyPanel::information},
                        {"closeInformation", &LobbyPanel::closeInformation},
                        {"showVariations", &LobbyPanel::showVariations},
                        {"closeVariations", &LobbyPanel::closeVariations},
                        {"settings", &LobbyPanel::settings},
                        {"logout", &LobbyPanel::logout}})
    r.action<LobbyPanel>(op, fn);
}

}  // namespace zv::teenpatti
