#pragma once
// The game-type card (GameType) with its entry fee and prize, and the
// game-type screen around such cards (gameTypeScript), whose back key
// (every frame, while it is shown) returns to "LobiScene".
#include "platform/component.h"

namespace zv::ludo {

class GameType : public Component {
  ZV_COMPONENT(GameType)
 public:
  Node* EntryFee = nullptr;    // text
  Node* winnerCoin = nullptr;  // text
  Node* Type = nullptr;        // text

  void fields(Fields& f) override;
  // Reads the fee and the prize as integers, then loads "GameScene".
  void selectCoin();
  void updateGameType();  // the card's type reads "1 on 1"
};

class gameTypeScript : public Component {
  ZV_COMPONENT(gameTypeScript)
 public:
  Node* ClosePanel = nullptr;
  Node* MenuBarPanel = nullptr;

  void fields(Fields& f) override;
  void start() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only
  void ClosePanelAction();
};

}  // namespace zv::ludo
