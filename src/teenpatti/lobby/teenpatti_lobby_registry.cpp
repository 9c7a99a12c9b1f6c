/*
 * Connects the string names of lobby operations to the methods that carry them out. Each class is
 * first registered as a component and then given its names, one call per name or, for LobbyPanel,
 * one table. Names are given per class: playNow, createTable and back recur below and lead to a
 * different method each time.
 */
#include "teenpatti/lobby/teenpatti_lobby_registry.h"

#include "platform/registry.h"
#include "teenpatti/lobby/add_coin_in_hand.h"
#include "teenpatti/lobby/amount_selection_teenpatti.h"
#include "teenpatti/lobby/lobby_panel.h"
#include "teenpatti/lobby/lobby_teenpatti.h"
#include "teenpatti/lobby/private_game_teenpatti.h"
#include "teenpatti/lobby/teenpatti_private.h"

namespace zv::teenpatti {

void registerTeenPattiLobby(Registry& r) {
  r.component<LobbyPanel>();
  // Only the first entry spells out std::pair. The element type of the list is deduced from it and
  // the other braces convert to that type, so a method added here must fit the pointer type of
  // classic. One with other parameters needs its own registration, as selectStake has.
  for (auto [op, fn] : {std::pair{"classic", &LobbyPanel::classic},
                        {"playNow", &LobbyPanel::playNow},
                        {"variation", &LobbyPanel::variation},
                        {"privateTables", &LobbyPanel::privateTables},
                        {"teenPattiLobby", &LobbyPanel::teenPattiLobby},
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

  r.component<AmountSelectionTeenpatti>();
  // selectStake needs a value, so it is registered as an operation whose lambda turns argument 0
  // into an integer. The plain actions around it pass a method pointer alone.
  r.operation<AmountSelectionTeenpatti>(
      "selectStake",
      [](AmountSelectionTeenpatti& a, const OpArgs& args) { a.selectStake(argInt(args, 0)); });
  r.action<AmountSelectionTeenpatti>("playNow", &AmountSelectionTeenpatti::playNow);
  r.action<AmountSelectionTeenpatti>("information", &AmountSelectionTeenpatti::information);
  r.action<AmountSelectionTeenpatti>("closeInformation",
                                     &AmountSelectionTeenpatti::closeInformation);
  r.action<AmountSelectionTeenpatti>("back", &AmountSelectionTeenpatti::back);

  r.component<AddCoinInHand>();
  r.action<AddCoinInHand>("addCoin", &AddCoinInHand::addCoin);
  r.action<AddCoinInHand>("hidePopUp", &AddCoinInHand::hidePopUp);

  r.component<TeenPattiPrivate>();
  r.action<TeenPattiPrivate>("privateTables", &TeenPattiPrivate::privateTables);
  r.action<TeenPattiPrivate>("createTable", &TeenPattiPrivate::createTable);
  r.action<TeenPattiPrivate>("joinTable", &TeenPattiPrivate::joinTable);
  r.action<TeenPattiPrivate>("back", &TeenPattiPrivate::back);

  r.component<PrivateGameTeenpatti>();
  // TeenPattiPrivate has these two names as well. The template argument decides whose method is
  // bound, so both sets must stay.
  r.action<PrivateGameTeenpatti>("createTable", &PrivateGameTeenpatti::createTable);
  r.action<PrivateGameTeenpatti>("joinTable", &PrivateGameTeenpatti::joinTable);

  r.component<LobbyTeenPatti>();
  r.action<LobbyTeenPatti>("playNow", &LobbyTeenPatti::playNow);
  r.action<LobbyTeenPatti>("privateTables", &LobbyTeenPatti::privateTables);
  r.action<LobbyTeenPatti>("back", &LobbyTeenPatti::back);
}

}  // namespace zv::teenpatti
