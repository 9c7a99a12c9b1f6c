/*
 * Plays the local seat by handing clicks and taps to the engine, one step per update. A step first
 * needs an active manager, a first seat and no shown result panel, and then tries die, choice
 * panel and tokens in that order, returning at the first one it acts on.
 */
#include "ludo/match/autoplay.h"

#include "ludo/match/ludo_manager.h"
#include "platform/engine.h"

namespace zv::ludo {

template <class T>
T* LudoAutoplay::find(std::function<void(T*&)>& probe) {
  T* found = nullptr;
  if (probe) probe(found);  // sets found only while the component lives
  if (found) return found;
  found = scene().findObjectOfType<T>();
  // The probe fills its argument only while the component lives, so a destroyed one triggers a new
  // search instead of leaving a dangling pointer.
  if (found) probe = found->bound([found](T*& out) { out = found; });
  return found;
}

void LudoAutoplay::update() {
  if (on) step();
}

bool LudoAutoplay::step() {
  auto* manager = find(manager_);
  if (!manager || !manager->node().activeInHierarchy() || manager->playerList.empty() ||
      !manager->playerList[0])
    return false;
  for (Node* panel : {manager->winnerPanel, manager->lossPanel})
    if (panel && panel->activeInHierarchy()) return false;
  BasePlayer& seat = *manager->playerList[0];
  Engine& e = engine();
  if (seat.dice && seat.dice->enable && seat.dice->node().activeInHierarchy())
    return !e.click(seat.dice->node());
  if (auto* choice = find(panel_); choice && choice->node().activeInHierarchy()) {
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
