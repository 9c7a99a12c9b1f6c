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
  listen<&LudoManager::onDiceRollDone>(LudoDelegate::onDiceRollDone);
  listen<&LudoManager::onNumberSelection>(LudoDelegate::onNumberSelection);
  listen<&LudoManager::onRefreshCell>(LudoDelegate::onRefreshCell);
  listen<&LudoManager::onStartGame>(LudoDelegate::onStartGame);
  listen<&LudoManager::onGotiWin>(LudoDelegate::onGotiWin);
  listen<&LudoManager::onGotiMovementComplete>(LudoDelegate::onGotiMovementComplete);
  listen<&LudoManager::onLeaveGame>(LudoDelegate::onLeaveGame);
  listen<&LudoManager::onReceivedServerMessage>(LudoDelegate::onReceivedServerMessage);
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

// ---- lookups ------------------------------------------------------------------------

BasePlayer* LudoManager::getPlayerByID(const std::string& id) const {
  // An empty seat has an empty id: a message naming nobody must not reach it.
  if (id.empty()) return nullptr;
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

bool LudoManager::checkForGotiCut(const GotiScript& mover) {
  const int cell = mover.CellNumber;
  if (cell < 0 || checkSafePlace(cell)) return false;
  const BasePlayer* own = nullptr;
  for (BasePlayer* p : playerList)
    if (p && std::find(p->goti.begin(), p->goti.end(), &mover) != p->goti.end()) own = p;
  if (!own) return false;
  for (BasePlayer* other : playerList) {
    if (!other || other == own) continue;
    GotiScript* victim = nullptr;
    int n = 0;
    for (GotiScript* g : other->goti)
      if (g && g->CellNumber == cell) {
        ++n;
        victim = g;
      }
    if (n == 1) {
      LudoDelegate::closeGoti();
      other->MoveGoti(victim->index, victim->currentPosition, GotiScript::INITIATE);
      return true;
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
      if (over_ || !s || s->playerID != id) return;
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
  bool settled = true;
  guarded("onNumberSelection", [&] {
    BasePlayer* s = current();
    if (practice()) {
      // Only a choice the loop is waiting for is applied: one of the human's
      // highlighted tokens while the human chooses. A press from a panel left
      // over from another choice, or a tap on the computer's tokens, does
      // nothing at all (it would otherwise end the highlights of the real
      // choice, stand in for a roll, or start a second walk).
      GotiScript* g = s ? s->gotiByIndex(index) : nullptr;
      if (!choosing_ || over_ || !s || s->isComputer || s->playerID != id || !g || !g->Enable) {
        settled = false;
        return;
      }
      choosing_ = false;
      choiceMoved_ = s->moveGotibySelection(value, index);
      chosen_ = index;
      responded = true;
    } else {
      if (!s || s->playerID != id) return;
      LudoOutbox::send(LudoOutbox::selectGoti(index, value,
                                              prefs().getString(app::PlayerDetails::ConnectionId)));
    }
  });
  if (settled) LudoDelegate::stopAnimation();
}

void LudoManager::onGotiWin(int, const std::string& id) {
  if (over_ || !getPlayerByID(id)) return;
  flashWinAnimation();
  LudoDelegate::playClapSound();
  if (practice()) reChance = true;
}

void LudoManager::flashWinAnimation() {
  if (!winAnimation) return;
  winAnimation->setActive(true);
  Node* w = winAnimation;
  invoke(
      [w] {
        if (w->activeSelf()) w->setActive(false);
      },
      2.0);
}

void LudoManager::onGotiMovementComplete() {
  gotiAnimationComplete = true;
}

void LudoManager::onLeaveGame() {
  if (over_) return;
  for (BasePlayer* p : playerList)
    guarded("onLeaveGame", [&] {
      if (p && p->playerID == "1") p->isActive = false;
    });
  if (getNumberofActivePlayer() <= 1) {
    const bool declared = getNumberofActivePlayer() == 1;
    winnerLastPlayer();
    // The result ends the match. Leaving before the seats are filled declares
    // nobody, and the loop carries on filling them.
    if (declared) endMatch();
  }
}

void LudoManager::onStartGame() {
  if (practice()) loop_ = startRoutine(playWithComputer(), "playWithComputer");
}

void LudoManager::endMatch() {
  over_ = true;
  choosing_ = false;
  if (loop_) stopRoutine(loop_);
  loop_ = 0;
  for (BasePlayer* p : playerList)
    if (p && p->dice) p->dice->enable = false;
  LudoDelegate::stopAnimation();  // highlights off; the choice panel closes
}

// ---- the practice match -----------------------------------------------------------------

// The match: seat after seat, each turn followed by the result step.
Routine LudoManager::playWithComputer() {
  co_await wait(1.0);
  if (playerList.size() < 2 || !playerList[0] || !playerList[1]) {
    log().error("LudoManager", "the practice match needs two seats");
    co_return;
  }
  playerList[0]->setPlayer(prefs().getString(app::PlayerDetails::RealName), "1", false,
                           prefs().getString(app::PlayerDetails::PLAYER_IMAGE));
  playerList[1]->setPlayer("Computer", "2", true, "2");

  const int seats = int(playerList.size());
  for (;;) {
    if (currentPlayer >= seats) co_return;
    BasePlayer* s = current();
    if (s && s->isActive) {
      s->resetTurnNumber();
      sendTurn(s);
      bool forfeited = false;
      co_await playTurn(*s, forfeited);
      if (forfeited) {
        // Three sixes: the turn is lost at once, without the result step's pause.
        currentPlayer = (currentPlayer + 1) % seats;
        continue;
      }
    }
    if (s && s->checkWinner()) {
      winner(s);
      endMatch();
      co_return;
    }
    if (getNumberofActivePlayer() <= 1) {
      winnerLastPlayer();
      endMatch();
      co_return;
    }
    // An empty seat passes here too, so it costs the same one-second pause.
    if (currentPlayer == seats - 1) currentPlayer = -1;
    co_await wait(1.0);
    ++currentPlayer;
  }
}

// A turn: rolls, each followed by its moves, while a cut or a token home earns another.
Routine LudoManager::playTurn(BasePlayer& s, bool& forfeited) {
  for (;;) {
    RollEnd end = RollEnd::Pass;
    co_await roll(s, end);
    if (end == RollEnd::Again) continue;
    if (end == RollEnd::Forfeit) {
      forfeited = true;
      co_return;
    }
    if (end == RollEnd::Play) {
      if (s.isComputer)
        co_await computerMoves(s);
      else
        co_await humanChoices(s);
    }
    if (!reChance) co_return;
  }
}

// One roll: the computer's die plays by itself; the human's waits for a tap.
// The value joins the seat's list when the die stops.
Routine LudoManager::roll(BasePlayer& s, RollEnd& end) {
  reChance = false;
  responded = false;
  const int d = drawDie();
  if (s.isComputer) {
    s.playerTurn(d, false);
    co_await wait(0.2);
    s.startDiceAnimation(d);
    co_await wait(1.0);
    s.TurnValue.push_back(std::to_string(d));
    s.addNumberInTurn(d);
    if (d == 6 && s.totalTurnNumber() < 18)
      end = RollEnd::Again;
    else if (s.totalTurnNumber() > 17 || !s.isGotiReadyForMove())  // highlights what can move
      end = RollEnd::Pass;
    else
      end = RollEnd::Play;
    co_return;
  }
  s.playerTurn(d, true);
  co_await until([this] { return responded; });
  if (d == 6)
    end = s.totalTurnNumber() < 18 ? RollEnd::Again : RollEnd::Forfeit;
  else
    end = RollEnd::Play;
}

// The computer plays its values in the order rolled, half a second apart.
Routine LudoManager::computerMoves(BasePlayer& s) {
  while (!s.TurnValue.empty()) {
    co_await wait(0.5);
    const int v = parseInt32(s.TurnValue.front()).value_or(0);
    GotiScript* mover = s.gotiForAI(v);
    gotiAnimationComplete = false;
    if (s.MoveGotiByAI(v)) co_await until([this] { return gotiAnimationComplete; });
    s.removeNumber(v);
    if (mover && checkForGotiCut(*mover)) reChance = true;
    LudoDelegate::stopAnimation();
  }
}

// The human picks a highlighted token and a value until the list is used up
// or no token can use what is left; a refused choice is asked again.
Routine LudoManager::humanChoices(BasePlayer& s) {
  while (s.isGotiReadyForMove()) {
    responded = false;
    choiceMoved_ = false;
    choosing_ = true;
    co_await until([this] { return responded; });
    choosing_ = false;
    if (!choiceMoved_) continue;
    responded = false;
    gotiAnimationComplete = false;
    co_await until([this] { return gotiAnimationComplete; });
    if (GotiScript* mover = s.gotiByIndex(chosen_); mover && checkForGotiCut(*mover))
      reChance = true;
    if (s.TurnValue.empty()) break;
  }
}

// ---- not-enough-coins panel ---------------------------------------------------------------

void CoinValidation::backAction() {
  engine().loadScene("LobiScene");
}

}  // namespace zv::ludo
