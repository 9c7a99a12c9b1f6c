/*
 * Builds card picture names and marks or unmarks a joker slot. start() records the slot's position
 * only once, and StartJokerAnimation() calls it first so that StopJokerAnimation() has a position
 * to restore.
 */
#include "teenpatti/table/card_script.h"

namespace zv::teenpatti {

std::string cardPicture(const std::string& code) {
  return kCardPictures + code;
}

void CardScript::fields(Fields& f) {
  f.field("CardIndex", CardIndex);
  f.field("JokerAnimation", JokerAnimation);
  f.field("initialPos", initialPos);
}

void CardScript::start() {
  if (placed_) return;
  initialPos = node().position();
  placed_ = true;
}

void CardScript::StartJokerAnimation(int jokerCard) {
  if (jokerCard != CardIndex) return;
  start();
  node().img().picture = kJokerFace;
  JokerAnimation = true;
}

void CardScript::StopJokerAnimation() {
  // An unmarked slot may have no recorded position yet, so it is not moved.
  if (!JokerAnimation) return;
  JokerAnimation = false;
  node().setPosition(initialPos);
}

}  // namespace zv::teenpatti
