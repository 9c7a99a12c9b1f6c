/*
 * Runs a three-item carousel in which each item's index says which anchor it belongs to. start
 * fills the list and places the items; each arrow then calls step, which slides the middle item
 * out, brings the next one in and updates the dots. The item with index 0 is the middle one, and
 * step keeps exactly one such item.
 */
#include "ludo/lobby/middle_panel.h"

#include "platform/engine.h"

namespace zv::ludo {

void MiddlePanel::fields(Fields& f) {
  f.field("OneOnOne", OneOnOne);
  f.field("friends", friends);
  f.field("practice", practice);
  f.field("Left", Left);
  f.field("Rignt", Rignt);
  f.field("Mid", Mid);
  f.field("Indicator", Indicator);
  f.field("LeftBtn", LeftBtn);
  f.field("RightBtn", RightBtn);
  f.readOnly("centre", std::to_string(centre()));
}

Node* MiddlePanel::anchor(int index) const {
  return index < 0 ? Left : index > 0 ? Rignt : Mid;
}

void MiddlePanel::dots(int selected) {
  for (std::size_t i = 0; i < Indicator.size(); ++i)
    if (Indicator[i])
      Indicator[i]->img().picture =
          int(i) == selected ? "images/new/selected" : "images/new/unselected";
}

void MiddlePanel::start() {
  // Two items start at index 1, so both wait at the right anchor.
  GameButton = {{0, OneOnOne}, {1, friends}, {1, practice}};
  for (auto& g : GameButton)
    if (g.Button && anchor(g.index)) g.Button->setWorldPosition(anchor(g.index)->worldPosition());
  dots(0);
}

int MiddlePanel::centre() const {
  for (std::size_t i = 0; i < GameButton.size(); ++i)
    if (GameButton[i].index == 0) return int(i);
  return -1;
}

void MiddlePanel::step(bool left) {
  const int c = centre();
  // Before start fills the list, centre gives -1 and a press does nothing.
  if (c < 0) return;
  Tweens& tweens = scene().tweens();
  auto slide = [&](GameButtonType& g, Node* to) {
    if (!g.Button || !to) return;
    tweens.kill(*g.Button);  // a quick second press starts from where it is
    tweens.moveWorld(*g.Button, to->worldPosition(), kSlideSeconds);
  };
  // Killing the old tween first keeps it from dragging the item away from its new starting place.
  auto place = [&](GameButtonType& g, Node* at) {
    if (!g.Button || !at) return;
    tweens.kill(*g.Button);
    g.Button->setWorldPosition(at->worldPosition());
  };
  GameButton[c].index = left ? -1 : 1;
  slide(GameButton[c], left ? Left : Rignt);
  // Both arrows advance through the list, wrapping at the end: from 0 to 1 to 2 and back to 0.
  // Only the side of entry differs.
  const int n = c == int(GameButton.size()) - 1 ? 0 : c + 1;
  GameButton[n].index = left ? 1 : -1;
  place(GameButton[n], left ? Rignt : Left);
  GameButton[n].index = 0;
  slide(GameButton[n], Mid);
  dots(n);
}

void MiddlePanel::LeftClick() {
  step(true);
}
void MiddlePanel::RightClick() {
  step(false);
}

}  // namespace zv::ludo
