#pragma once
// AddCoinToGame: the table's top-up panel, which adds chips from the balance
// to the seat ("ADD_COIN"). Each showing refreshes the balance behind a
// spinner; the amount runs from the table's largest bet to the balance. With
// no more than the largest bet the panel says so and its add stays ignored
// (an "ADD_COIN" of 0 would be no top-up at all). The panel compares no
// session tokens. Amounts stay 32-bit integers (app::CoinSlider).
#include <cstdint>

#include "app/coin_slider.h"
#include "platform/component.h"

namespace zv::teenpatti {

class AddCoinToGame : public Component {
  ZV_COMPONENT(AddCoinToGame)
 public:
  Node* slider = nullptr;
  Node* minCoin = nullptr;
  Node* maxCoin = nullptr;
  Node* currentValue = nullptr;
  Node* Loading = nullptr;

  void fields(Fields& f) override;
  void awake() override;
  void onEnable() override;

  void addCoin();    // sends "ADD_COIN" and hides the panel
  void hidePopUp();  // hides the panel
  void onSlider(float position);

  std::int32_t amount() const { return coins_.amount(); }
  bool live() const { return live_; }

 private:
  app::CoinSlider coins_;
  bool live_ = false;  // the balance arrived and covers more than the largest bet
};

}  // namespace zv::teenpatti
