#pragma once
// AddCoinInHand: the buy-in screen ("AmountInHand"), where the player chooses
// the chips to take to a Teen Patti table: more than the table's largest bet
// (`MaxBetAmt`), at most the balance.
//
// Each showing refreshes the balance ("GET_COIN") behind a spinner; while it
// turns, join is ignored. A reply whose token is not the stored one (an empty
// one included) means this session is no longer the account's current one:
// the store is cleared and "Splash" opened, which routes to the login screen.
//
// Amounts are 32-bit integers throughout (app::CoinSlider): the chosen
// amount is never read back from a float or a label.
#include <cstdint>

#include "app/coin_slider.h"
#include "platform/component.h"

namespace zv::teenpatti {

class AddCoinInHand : public Component {
  ZV_COMPONENT(AddCoinInHand)
 public:
  Node* slider = nullptr;
  Node* minCoin = nullptr;
  Node* maxCoin = nullptr;
  Node* currentValue = nullptr;
  Node* Loading = nullptr;

  void fields(Fields& f) override;
  void awake() override;
  void onEnable() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only

  void addCoin();    // join: stores "InHand" and opens the table
  void hidePopUp();  // close: the main lobby
  void onSlider(float position);

  std::int32_t amount() const { return coins_.amount(); }
  bool waiting() const;

 private:
  app::CoinSlider coins_;
};

}  // namespace zv::teenpatti
