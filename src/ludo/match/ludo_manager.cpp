#include "ludo/match/ludo_manager.h"

#include <algorithm>
#include <cctype>

#include "app/player_details.h"
#include "ludo/match/ludo_outbox.h"
#include "ludo/match/match_panels.h"
#include "platform/engine.h"
#include "platform/json_wire.h"

namespace zv::ludo {

void LudoManager::fields(Fields& f) {
  f.field("playerList", playerList);
  f.field("currentPlayer", currentPlayer);
  f.field("responded", responded);
  f.field("gotiAnimationComplete", gotiAnimationComplete);
  f.field("reChance", reChance);
  f.field("winAnimation", winAnimation);
  f.field("winnerPanel", winnerPanel);
  f.field("lossPanel", lossPanel);
  f.field("timerPanel", timerPanel);
  f.field("CoinValidationPanel", CoinValidationPanel);
  std::string safe;
  for (int c : safePlace) safe += (safe.empty() ? "" : ",") + std::to_string(c);
  f.readOnly("safePlace", safe);
}

bool LudoManager::practice() const {
  return prefs().getInt(app::keys::GAME_TYPE) == 3;
}

void LudoManager::awake() {
  cacheCells();
}

void LudoManager::cacheCells() {
  cells_.assign(kCellCount + 1, nullptr);
  for (int c = 1; c <= kCellCount; ++c) cells_[c] = findCell(scene(), c);
}

void LudoManager::start() {
  guarded("start", [this] {
    winAnimation = scene().findByName("GotiWin");
    CoinValidationPanel = node().find("CoinNotEnough");
    winnerPanel = node().find("WinnerPanel");
    timerPanel = node().find("Time");
    lossPanel = node().find("LossPanel");
    for (Node* n : {winAnimation, CoinValidationPanel, winnerPanel, timerPanel, lossPanel}) {
      if (!n) throw std::runtime_error("a match panel is missing from the screen");
      n->setActive(false);
    }
  });
}

void LudoManager::onEnable() {
  subscribe(true);
}

void LudoManager::onDisable() {
  subscribe(false);
}

void LudoManager::subscribe(bool on) {
  LudoDelegate::onDiceRollDone.subscribe<&LudoManager::onDiceRollDone>(this, on);
  LudoDelegate::onNumberSelection.subscribe<&LudoManager::onNumberSelection>(this, on);
  LudoDelegate::onRefreshCell.subscribe<&LudoManager::onRefreshCell>(this, on);
  LudoDelegate::onStartGame.subscribe<&LudoManager::onStartGame>(this, on);
  LudoDelegate::onGotiWin.subscribe<&LudoManager::onGotiWin>(this, on);
  LudoDelegate::onGotiMovementComplete.subscribe<&LudoManager::onGotiMovementComplete>(this, on);
  LudoDelegate::onLeaveGame.subscribe<&LudoManager::onLeaveGame>(this, on);
}

// ---- lookups ------------------------------------------------------------------------

BasePlayer* LudoManager::getPlayerByID(const std::string& id) const {
  for (std::size_t i = 0; i < 4 && i < playerList.size(); ++i)
    if (playerList[i] && playerList[i]->playerID == id) return playerList[i];
  return nullptr;
}

BasePlayer* LudoManager::getPlayerByColor(int color) const {
  for (std::size_t i = 0; i < 4 && i < playerList.size(); ++i)
    if (playerList[i] && playerList[i]->color == color) return playerList[i];
  return nullptr;
}

std::string LudoManager::UppercaseFirst(const std::string& text) {
  if (text.empty()) return "";
  std::string out = text;
  out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

int LudoManager::getNumberofActivePlayer() const {
  return int(std::count_if(playerList.begin(), playerList.end(),
                           [](BasePlayer* p) { return p && p->isActive; }));
}

BasePlayer* LudoManager::current() const {
  if (currentPlayer < 0 || std::size_t(currentPlayer) >= playerList.size()) return nullptr;
  return playerList[currentPlayer];
}

// ---- board --------------------------------------------------------------------------

void LudoManager::onRefreshCell() {
  static constexpr float kOffset = 0.1f * kPixelsPerUnit;  // world units, in design pixels
  static constexpr Vec3 kSlots[4] = {{-kOffset, -kOffset, 0},
                                     {kOffset, kOffset, 0},
                                     {-kOffset, kOffset, 0},
                                     {kOffset, -kOffset, 0}};
  if (cells_.size() != std::size_t(kCellCount + 1)) cacheCells();
  std::array<int, kCellCount + 1> count{};
  std::vector<GotiScript*> tokens;
  for (Node* n : scene().findAllWithTag("Goti"))
    if (auto* g = n->getComponent<GotiScript>()) {
      tokens.push_back(g);
      if (g->CellNumber >= 1 && g->CellNumber <= kCellCount) ++count[g->CellNumber];
    }
  std::array<int, kCellCount + 1> slot{};
  for (GotiScript* g : tokens) {
    const int c = g->CellNumber;
    if (c < 1 || c > kCellCount || !cells_[c]) continue;
    Node& t = g->node();
    Vec3 p = cells_[c]->worldPosition();
    if (count[c] == 1) {
      t.setScale({1, 1, 1});
      t.setWorldPosition(p);
      continue;
    }
    t.setScale({0.5f, 0.5f, 0.5f});
    const int k = slot[c]++;
    if (k < 4) {
      p.x += kSlots[k].x;
      p.y += kSlots[k].y;
    }
    t.setWorldPosition(p);
  }
}

bool LudoManager::checkSafePlace(int cell) {
  return isSafeCell(cell);
}

bool LudoManager::checkForGotiCut() {
  BasePlayer* s = current();
  if (!s) return false;
  for (GotiScript* mine : s->goti) {
    if (!mine || mine->CellNumber < 0 || checkSafePlace(mine->CellNumber)) continue;
    for (BasePlayer* other : playerList) {
      if (!other || other == s) continue;
      GotiScript* victim = nullptr;
      int n = 0;
      for (GotiScript* g : other->goti)
        if (g && g->CellNumber == mine->CellNumber) {
          ++n;
          victim = g;
        }
      if (n == 1) {
        LudoDelegate::closeGoti();
        other->MoveGoti(victim->index, victim->currentPosition, GotiScript::INITIATE);
        return true;
      }
    }
  }
  return false;
}

// ---- turn display and results ---------------------------------------------------------

void LudoManager::sendTurn(BasePlayer* seat) {
  for (std::size_t i = 0; i < 4 && i < playerList.size(); ++i)
    if (playerList[i]) playerList[i]->stopTurnAnimation();
  if (seat) seat->TurnAnimation();
}

void LudoManager::winner(BasePlayer* seat) {
  if (!seat) return;
  if (winnerPanel) {
    winnerPanel->setActive(true);
    if (auto* w = winnerPanel->getComponent<WinnerClass>()) w->showWinner(seat->username, true);
  }
  if (winAnimation) winAnimation->setActive(true);
  LudoDelegate::playClapSound();
}

void LudoManager::winnerLastPlayer() {
  for (BasePlayer* p : playerList)
    if (p && p->isActive) winner(p);
}

int LudoManager::drawDie() {
  if (dieSource) return dieSource();
  return std::min(6, engine().random().range(1, 8));
}

// ---- hub handlers -----------------------------------------------------------------------

void LudoManager::onDiceRollDone(const std::string& id, int value) {
  guarded("onDiceRollDone", [&] {
    if (practice()) {
      BasePlayer* s = current();
      if (!s || s->playerID != id) return;
      s->TurnValue.push_back(std::to_string(value));
      s->UpdateDicePanel();
      responded = true;
    } else {
      LudoOutbox::send(
          LudoOutbox::diceRollDone(prefs().getString(app::PlayerDetails::ConnectionId), value));
    }
  });
}

void LudoManager::onNumberSelection(int value, const std::string& id, int index) {
  guarded("onNumberSelection", [&] {
    BasePlayer* s = current();
    if (!s || s->playerID != id) return;
    if (practice()) {
      // Only the human's choices are applied: the computer's tokens are
      // highlighted during its own turn, and a tap on one must not move it.
      if (s->isComputer) return;
      choiceMoved_ = s->moveGotibySelection(value, index);
      responded = true;
    } else {
      LudoOutbox::send(LudoOutbox::selectGoti(index, value,
                                              prefs().getString(app::PlayerDetails::ConnectionId)));
    }
  });
  LudoDelegate::stopAnimation();
}

void LudoManager::onGotiWin(int, const std::string& id) {
  if (!getPlayerByID(id)) return;
  if (winAnimation) {
    winAnimation->setActive(true);
    Node* w = winAnimation;
    invoke(
        [w] {
          if (w->activeSelf()) w->setActive(false);
        },
        2.0);
  }
  LudoDelegate::playClapSound();
  if (practice()) reChance = true;
}

void LudoManager::onGotiMovementComplete() {
  gotiAnimationComplete = true;
}

void LudoManager::onLeaveGame() {
  for (BasePlayer* p : playerList)
    guarded("onLeaveGame", [&] {
      if (p && p->playerID == "1") p->isActive = false;
    });
  if (getNumberofActivePlayer() <= 1) winnerLastPlayer();
}

void LudoManager::onStartGame() {
  if (practice()) startRoutine(playWithComputer(), "playWithComputer");
}

// ---- the practice match -----------------------------------------------------------------

Routine LudoManager::playWithComputer() {
  co_await wait(1.0);
  if (playerList.size() < 2 || !playerList[0] || !playerList[1]) {
    log().error("LudoManager", "the practice match needs two seats");
    co_return;
  }
  playerList[0]->setPlayer(prefs().getString(app::PlayerDetails::RealName), "1", false,
                           prefs().getString(app::PlayerDetails::PLAYER_IMAGE));
  playerList[1]->setPlayer("Computer", "2", true, "2");

  enum class Step { SeatStart, Roll, Choice, EndTurn, Result };
  Step step = Step::SeatStart;
  BasePlayer* s = nullptr;
  const int seats = int(playerList.size());
  for (;;) {
    switch (step) {
      case Step::SeatStart:
        if (currentPlayer >= seats) co_return;
        s = current();
        if (!s || !s->isActive) {
          step = Step::Result;
          break;
        }
        s->resetTurnNumber();
        sendTurn(s);
        step = Step::Roll;
        break;

      case Step::Roll: {
        reChance = false;
        responded = false;
        const int d = drawDie();
        if (s->isComputer) {
          s->playerTurn(d, false);
          co_await wait(0.2);
          s->startDiceAnimation(d);
          co_await wait(1.0);
          s->TurnValue.push_back(std::to_string(d));
          s->addNumberInTurn(d);
          if (d == 6 && s->totalTurnNumber() < 18) break;  // roll again
          if (s->totalTurnNumber() > 17 || !s->isGotiReadyForMove()) {
            step = Step::EndTurn;
            break;
          }
          while (!s->TurnValue.empty()) {
            co_await wait(0.5);
            const int v = parseInt32(s->TurnValue.front()).value_or(0);
            gotiAnimationComplete = false;
            if (s->MoveGotiByAI(v)) co_await until([this] { return gotiAnimationComplete; });
            s->removeNumber(v);
            if (checkForGotiCut()) reChance = true;
            LudoDelegate::stopAnimation();
          }
          step = Step::EndTurn;
          break;
        }
        s->playerTurn(d, true);
        co_await until([this] { return responded; });
        if (d == 6) {
          if (s->totalTurnNumber() < 18) break;  // roll again
          // Three sixes: the turn is forfeited at once, without the end-of-turn pause.
          currentPlayer = (currentPlayer + 1) % seats;
          step = Step::SeatStart;
          break;
        }
        step = Step::Choice;
        break;
      }

      case Step::Choice:
        if (!s->isGotiReadyForMove()) {
          step = Step::EndTurn;
          break;
        }
        responded = false;
        choiceMoved_ = false;
        co_await until([this] { return responded; });
        if (!choiceMoved_) break;  // a refused choice: highlight and wait again
        responded = false;
        gotiAnimationComplete = false;
        co_await until([this] { return gotiAnimationComplete; });
        if (checkForGotiCut()) reChance = true;
        if (s->TurnValue.empty()) step = Step::EndTurn;
        break;

      case Step::EndTurn:
        step = reChance ? Step::Roll : Step::Result;
        break;

      case Step::Result:
        if (s && s->checkWinner()) {
          winner(s);
          co_return;
        }
        if (getNumberofActivePlayer() > 1) {
          if (currentPlayer == seats - 1) currentPlayer = -1;
          co_await wait(1.0);
          ++currentPlayer;
          step = Step::SeatStart;
        } else {
          winnerLastPlayer();
          co_return;
        }
        break;
    }
  }
}

// ---- not-enough-coins panel ---------------------------------------------------------------

void CoinValidation::backAction() {
  engine().loadScene("LobiScene");
}

}  // namespace zv::ludo
