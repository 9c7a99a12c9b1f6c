#pragma once
// CardScript: one card slot of a seat. It knows the code it shows and marks
// the round's joker: a slot holding the player's joker code shows the joker
// face instead of its own.
#include <string>

#include "platform/component.h"
#include "wire/teenpatti/card_codes.h"

namespace zv::teenpatti {

// Picture names of the card faces, the back and the joker face.
using wire::teenpatti::kCardBack;
using wire::teenpatti::kCardPictures;
using wire::teenpatti::kJokerFace;
std::string cardPicture(const std::string& code);

class CardScript : public Component {
  ZV_COMPONENT(CardScript)
 public:
  int CardIndex = -1;           // the code in the slot
  bool JokerAnimation = false;  // marked as the joker
  Vec3 initialPos{};            // the slot's position when first shown

  void fields(Fields& f) override;
  void start() override;
  // Marks the slot when jokerCard is the code it holds.
  void StartJokerAnimation(int jokerCard);
  // Ends the marking and puts the slot back where it was first shown.
  void StopJokerAnimation();

 private:
  // A slot can be marked before it is first shown; it then keeps the position
  // it had when marked.
  bool placed_ = false;
};

}  // namespace zv::teenpatti
