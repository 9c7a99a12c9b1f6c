/*
 * Guards the way into a match from a game-type card and runs the screen around such cards. A
 * card's texts must parse as whole numbers before the scene loads.
 */
#include "ludo/lobby/game_type.h"

#include "platform/engine.h"
#include "platform/json_wire.h"

namespace zv::ludo {

namespace {
// A null node reads as an empty text and so ends in the same WireError as a text that is not a
// number; what names the value in the message.
std::int32_t number(const Node* n, const char* what) {
  const std::string t = n ? n->textValue() : std::string();
  auto v = parseInt32(t);
  if (!v) throw WireError(std::string(what) + " is not a whole number: \"" + t + "\"");
  return *v;
}
}  // namespace

void GameType::fields(Fields& f) {
  f.field("EntryFee", EntryFee);
  f.field("winnerCoin", winnerCoin);
  f.field("Type", Type);
}

// The parsed values are discarded: the calls matter only because a throw skips the scene load.
void GameType::selectCoin() {
  // A card whose fee or prize is not a number leads nowhere.
  (void)number(EntryFee, "the entry fee");
  (void)number(winnerCoin, "the prize");
  engine().loadScene("GameScene");
}

void GameType::updateGameType() {
  if (Type) Type->setText("1 on 1");
}

void gameTypeScript::fields(Fields& f) {
  f.field("ClosePanel", ClosePanel);
  f.field("MenuBarPanel", MenuBarPanel);
}

// Both panels begin hidden, whatever state the layout left them in.
void gameTypeScript::start() {
  ClosePanelAction();
}

void gameTypeScript::update() {
  if (engine().input().backPressed()) engine().loadScene("LobiScene");
}

void gameTypeScript::ClosePanelAction() {
  for (Node* n : {ClosePanel, MenuBarPanel})
    if (n) n->setActive(false);
}

}  // namespace zv::ludo
