/*
 * Lets the player pick one stake from a fixed list and then loads the match scene. FeePopup holds
 * the shared behaviour, while each subclass supplies its stakes and its default. Showpopup must
 * find that default in the list, because it selects it through click.
 */
#include "ludo/lobby/fee_popups.h"

#include <stdexcept>

#include "app/session.h"
#include "platform/engine.h"

namespace zv::ludo {

void FeePopup::fields(Fields& f) {
  f.field("Title", Title);
  f.field("priceButtons", priceButtons);
  f.field("coin", coin);
}

void FeePopup::Showpopup(const std::string& msg) {
  if (Title) Title->setText(msg);
  node().setActive(true);
  node().setAsLastSibling();
  click(defaultStake());
}

// Finds the stake's position and highlights the button at the same position: 200 in {50, 100, 200,
// 500} gives 2, the third button. The position starts at the list's size, meaning not found, and
// the throw comes before a picture or coin changes.
void FeePopup::click(int stake) {
  const auto& s = stakes();
  std::size_t at = s.size();
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == stake) at = i;
  if (at == s.size()) throw std::invalid_argument("no stake " + std::to_string(stake) + " here");
  for (std::size_t i = 0; i < priceButtons.size(); ++i)
    if (priceButtons[i])
      priceButtons[i]->img().picture =
          i == at ? "images/Button_coins_selected" : "images/Button_coins";
  coin = stake;
}

void FeePopup::PlayNow() {
  if (coin <= 0)
    return app::GameConstantData::showToast(engine(), node(),
                                            "First select the coin to start game.");
  engine().loadScene("GameScene");
}

void FeePopup::ClosedPanelAction() {
  coin = 0;
  node().setActive(false);
}

const std::vector<int>& OneOnOneScript::stakes() const {
  static const std::vector<int> s = {10, 50, 100, 200, 500, 1000};
  return s;
}

const std::vector<int>& SelectAmoutPanel::stakes() const {
  static const std::vector<int> s = {50, 100, 200, 500};
  return s;
}

void SelectAmoutPanel::fields(Fields& f) {
  FeePopup::fields(f);
  f.field("CloseBtn", CloseBtn);
  f.field("PlayNowBtn", PlayNowBtn);
}

void SelectAmoutPanel::start() {
  const auto& s = stakes();
  // The loop stops at the shorter of the two lists, so a surplus button gets no handler. Each
  // handler keeps its own copy of the stake.
  for (std::size_t i = 0; i < priceButtons.size() && i < s.size(); ++i)
    if (priceButtons[i])
      priceButtons[i]->btn().onClick.add(bound([this, stake = s[i]] { click(stake); }));
  if (CloseBtn) CloseBtn->btn().onClick.add(bound([this] { ClosedPanelAction(); }));
  if (PlayNowBtn) PlayNowBtn->btn().onClick.add(bound([this] { PlayNow(); }));
}

}  // namespace zv::ludo
