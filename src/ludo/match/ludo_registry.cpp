/*
 * Makes the match screen's component types known to the registry, together with the methods that
 * can be called on them by name. A method without arguments is registered as an action through its
 * member pointer. One that needs an argument is registered as an operation, whose lambda first
 * takes the value out of OpArgs.
 */
#include "ludo/match/ludo_registry.h"

#include "ludo/match/autoplay.h"
#include "ludo/match/board.h"
#include "ludo/match/ludo_controller.h"
#include "ludo/match/ludo_manager.h"
#include "ludo/match/match_panels.h"
#include "ludo/match/seat.h"
#include "platform/registry.h"

namespace zv::ludo {

void registerLudoMatch(Registry& r) {
  r.component<CellScript>();
  r.component<GotiScript>();
  // The quoted name is separate from the C++ name, so a renamed method keeps its registered name
  // as long as this text stays unchanged.
  r.action<GotiScript>("TapGotiAction", &GotiScript::TapGotiAction);
  r.component<NumberSelectionPanel>();
  r.operation<NumberSelectionPanel>(
      "numberSelection",
      [](NumberSelectionPanel& p, const OpArgs& a) { p.numberSelection(argInt(a, 0)); });
  r.component<BasePlayer>();
  r.component<DiceScript>();
  r.action<DiceScript>("clickOnDice", &DiceScript::clickOnDice);
  r.component<redPanelScript>();
  r.component<yellowPanelScript>();
  r.component<LudoManager>();
  r.component<CoinValidation>();
  r.action<CoinValidation>("backAction", &CoinValidation::backAction);
  r.component<LudoController>();
  r.action<LudoController>("StartGame", &LudoController::StartGame);
  r.action<LudoController>("showMessage", &LudoController::showMessage);
  r.action<LudoController>("showSmiley", &LudoController::showSmiley);
  r.action<LudoController>("backAction", &LudoController::backAction);
  r.component<ColorSelection>();
  // The colour is passed on as text, unlike the integer arguments of the other two operations.
  r.operation<ColorSelection>(
      "selectColor", [](ColorSelection& c, const OpArgs& a) { c.selectColor(argText(a, 0)); });
  r.component<QuitGameScript>();
  r.action<QuitGameScript>("YesAction", &QuitGameScript::YesAction);
  r.action<QuitGameScript>("NoAction", &QuitGameScript::NoAction);
  r.component<TimerScript>();
  r.operation<TimerScript>("startTimer",
                           [](TimerScript& t, const OpArgs& a) { t.startTimer(argInt(a, 0)); });
  r.component<MessagePanel>();
  r.component<smileyScript>();
  r.component<SoundScript>();
  r.component<WinnerClass>();
  r.component<LudoAutoplay>();
}

}  // namespace zv::ludo
