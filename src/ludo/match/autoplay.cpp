#include "ludo/match/autoplay.h"

#include "ludo/match/ludo_manager.h"
#include "platform/engine.h"

namespace zv::ludo {

void LudoAutoplay::update() {
  if (on) step();
}

bool LudoAutoplay::step() {
  auto* manager = scene().findObjectOfType<LudoManager>();
  if (!manager || manager->playerList.empty() || !manager->playerList[0]) return false;
  for (Node* panel : {manager->winnerPanel, manager->lossPanel})
    if (panel && panel->activeInHierarchy()) return false;
  BasePlayer& seat = *manager->playerList[0];
  Engine& e = engine();
  if (seat.dice && seat.dice->enable && seat.dice->node().activeInHierarchy())
    return !e.click(seat.dice->node());
  if (auto* choice = scene().findObjectOfType<NumberSelectionPanel>()) {
    const int k = choice->firstShownButton();
    if (k >= 0) return !e.click(*choice->Button[k]);
  }
  for (GotiScript* g : seat.goti) {
    if (!g || !g->Enable || !g->node().activeInHierarchy()) continue;
    if (g->node().button) return !e.click(g->node());
    return !e.tap(g->node());
  }
  return false;
}

}  // namespace zv::ludo
