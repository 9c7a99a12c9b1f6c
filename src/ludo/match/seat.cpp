/*
 * Runs one seat at the table: its player, die, collected die values and tokens. awake finds the
 * seat's nodes, creates the tokens and hides what an empty seat should not show; colour selection
 * and setPlayer then fill it, in either order. In a turn, playerTurn arms the die, the spin shows
 * the value, TurnValue holds the values still to be used, and the move methods hand the new
 * position to a GotiScript. The picture row must be redrawn by UpdateDicePanel whenever TurnValue
 * changes.
 */
#include "ludo/match/seat.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "app/avatar.h"
#include "app/player_details.h"
#include "platform/engine.h"
#include "platform/json_wire.h"

namespace zv::ludo {

namespace {
// Accepts 1 to 32 letters, digits or underscores. The cast is needed because isalnum is undefined
// for negative char values, which bytes outside ASCII can give.
bool plainName(const std::string& s) {
  return !s.empty() && s.size() <= 32 && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}
}  // namespace

// ---- DiceScript -------------------------------------------------------------------

void DiceScript::fields(Fields& f) {
  f.field("isRotation", isRotation);
  f.field("number", number);
  f.field("currentPlayer", currentPlayer);
  f.field("enable", enable);
}

void DiceScript::showFace(int v) {
  node().img().picture = "Dices/dice_" + std::to_string(v);
}

// The faces shown during a spin are random and say nothing about the result, which showFace puts
// up when the spin ends.
void DiceScript::fixedUpdate() {
  if (isRotation) node().img().picture = "Dices/d-" + std::to_string(engine().random().range(1, 6));
}

// The result is already in number, put there by playerTurn; the click only reveals it. Clearing
// enable at once makes a second click do nothing until playerTurn arms the die again.
void DiceScript::clickOnDice() {
  if (!enable) return;
  LudoDelegate::diceClick(currentPlayer);
  LudoDelegate::playDiceSound();
  isRotation = true;
  enable = false;
  // An invoke, not a routine: it keeps running if the die is hidden meanwhile,
  // so a started roll always reports its value.
  invoke(
      [this] {
        enable = false;
        isRotation = false;
        showFace(number);
        LudoDelegate::diceRollDone(currentPlayer, number);
      },
      kSpinSeconds);
}

// Shows a roll without a click. Unlike clickOnDice it does not report diceRollDone, as the value
// is already known to the caller.
void DiceScript::onDiceRollStart(const std::string& playerId, int v) {
  number = v;
  currentPlayer = playerId;
  isRotation = true;
  LudoDelegate::playDiceSound();
  invoke(
      [this, v] {
        // The value is captured, so the face shown is the one this spin was started with, even if
        // number has changed since.
        isRotation = false;
        showFace(v);
      },
      kSpinSeconds);
}

// ---- BasePlayer -------------------------------------------------------------------

void BasePlayer::fields(Fields& f) {
  f.field("playerTag", playerTag);
  f.field("playerID", playerID);
  f.field("username", username);
  f.field("playerName", playerName);
  f.field("isActive", isActive);
  f.field("isComputer", isComputer);
  f.field("color", color);
  f.field("currentColor", currentColor);
  f.field("TurnValue", TurnValue);
  f.field("goti", goti);
  f.field("boxs", boxs);
  f.field("dice", dice);
  f.field("dicePanel", dicePanel);
  f.field("diceSample", diceSample);
  f.field("userPic", userPic);
  f.field("Mask", Mask);
  f.field("Ring", Ring);
  f.field("NameBar", NameBar);
  f.field("TurnIndicator", TurnIndicator);
  f.field("messagePanel", messagePanel);
  f.field("smileyPanel", smileyPanel);
}

void BasePlayer::awake() {
  listen<&BasePlayer::onSelectColorDone>(LudoDelegate::onSelectColorDone);
  listen<&BasePlayer::onStartGame>(LudoDelegate::onStartGame);
  listen<&BasePlayer::onDiceTap>(LudoDelegate::onDiceTap);
  TurnValue.clear();
  playerTag = node().tag();
  Node& n = node();
  playerName = n.find("PlayerName");
  if (Node* d = n.find("Dice")) dice = d->getComponent<DiceScript>();
  dicePanel = n.find("DicePanel");
  diceSample = scene().findByName("DiceSample");
  Mask = n.find("ImageMask");
  userPic = Mask ? Mask->find("UserImage") : nullptr;
  Ring = n.find("Ring");
  NameBar = n.find("NameBar");
  TurnIndicator = n.find("TurnIndicator");
  messagePanel = n.find("Message Panel");
  smileyPanel = n.find("Smiley");
  boxs = scene().findAllWithTag(playerTag);
  guarded("create tokens", [this] { createTokens(); });
  // setPlayer shows the picture, ring and name bar again, playerTurn the die and turn indicator,
  // and showMessage and showSmiley their own panels.
  for (Node* x : {dice ? &dice->node() : nullptr, messagePanel, smileyPanel, Mask, Ring, NameBar,
                  userPic, TurnIndicator})
    if (x) x->setActive(false);
  if (playerName) playerName->setText("");
}

void BasePlayer::createTokens() {
  Node* sample = scene().findByName("Goti");
  Node* panel = scene().findByName(node().name() + "_Panel");
  if (!sample || !panel || !panel->parent()) {
    log().error("BasePlayer", playerTag + ": no \"Goti\" template or yard panel");
    return;
  }
  // Four yard spots; the stored count is 4 on every table, and anything else
  // (a store never written by the lobby) falls back to the four spots there are.
  int count = prefs().getInt(app::keys::GOTI_LIMIT);
  if (count < 1 || count > 4) count = 4;
  static constexpr Vec3 kSpots[4] = {{30, 30, 0}, {-30, 30, 0}, {-30, -30, 0}, {30, -30, 0}};
  for (int k = 0; k < count; ++k) {
    Node& t = scene().clone(*sample, *panel);
    t.setName(playerTag + "_Goti" + std::to_string(k + 1));
    t.setTag("Goti");
    // Each seat uses the same four offsets, so the spot is set while the token is still a child of
    // its own yard panel. Only then does the token move up to the panel's parent.
    t.setPosition(kSpots[k]);
    t.setScale({1, 1, 1});
    t.setParent(*panel->parent(), true);
    t.setActive(false);
    auto* g = t.getComponent<GotiScript>();
    if (!g) g = &t.addComponent<GotiScript>();
    // Token numbers start at 1, as in the server's "INDEX": the first token has index 1 and a name
    // ending in "_Goti1".
    g->index = k + 1;
    goti.push_back(g);
  }
}

void BasePlayer::setPlayer(const std::string& name, const std::string& id, bool computer,
                           const std::string& picture) {
  for (Node* x : {Mask, Ring, userPic})
    if (x) x->setActive(true);
  playerID = id;
  username = name;
  isComputer = computer;
  if (playerName) playerName->setText(name);
  if (NameBar) NameBar->setActive(true);
  if (picture.find("AVTAR") != std::string::npos) {
    const auto dash = picture.find('-');
    if (dash != std::string::npos && userPic) {
      const auto end = picture.find('-', dash + 1);
      // Takes the part between the first dash and the next one, or the end of the text:
      // "AVTAR-cat_2-x" and "AVTAR-cat_2" both give "cat_2". Without a second dash the length is
      // huge, and substr cuts it at the end.
      const std::string avatar = picture.substr(dash + 1, end - dash - 1);
      // The name comes from other players: only a plain avatar name may pick
      // a built-in picture, never a path out of the avatar folder.
      if (plainName(avatar)) userPic->img().picture = "Avatar/" + avatar;
    }
  }
  // The avatars chosen at sign-up are stored by number, as the top bar reads them.
  if (const auto n = parseInt32(picture); n && *n > 0 && userPic) {
    userPic->img().picture = app::avatarPicture(std::to_string(*n));
  } else {
    own(engine().http().getPicture(picture, [this, picture](const HttpResponse& r) {
      // A failed download leaves the picture that was there before.
      if (!r.ok || !userPic) return;
      userPic->img().picture = picture;  // the downloaded picture, drawn by its address
    }));
  }
  isActive = true;
  for (GotiScript* g : goti) {
    if (!g) continue;
    g->node().setActive(true);
    // Tokens need both the id and the colour. onSelectColorDone makes the same call, so whichever
    // comes second completes them.
    g->setPlayer(playerID, playerTag, currentColor);
  }
}

void BasePlayer::onSelectColorDone(Color c, const std::string& tag, int number) {
  // The event names one seat by its tag; only that seat takes the colour for its die, cells and
  // tokens.
  if (tag == playerTag) {
    color = number;
    currentColor = c;
    if (dice) dice->node().img().color = c;
    // The cells were collected in awake and may have been destroyed since, so each one is checked.
    for (Node* b : boxs)
      if (b && !b->destroyed()) b->img().color = c;
    for (GotiScript* g : goti)
      if (g) g->setPlayer(playerID, playerTag, c);
  }
  // Done for each seat that gets the event, chosen or not: its own image turns fully transparent
  // but keeps its red, green and blue.
  Color own = node().img().color;
  own.a = 0;
  node().img().color = own;
}

void BasePlayer::onStartGame() {
  for (GotiScript* g : goti)
    if (g) g->node().setActive(false);
}

void BasePlayer::onDiceTap(const std::string& playerId) {
  if (playerId == playerID && TurnIndicator) TurnIndicator->setActive(false);
}

void BasePlayer::TurnAnimation() {
  if (dice) dice->node().setActive(true);
  UpdateDicePanel();
}

void BasePlayer::stopTurnAnimation() {
  if (dice) dice->node().setActive(false);
  if (TurnIndicator) TurnIndicator->setActive(false);
  UpdateDicePanel();
}

// The value is stored in the die before the player clicks. A computer seat never gets a clickable
// die, whatever the caller asks for.
void BasePlayer::playerTurn(int v, bool enable) {
  if (TurnIndicator) TurnIndicator->setActive(true);
  if (!dice) return;
  dice->node().setActive(true);
  dice->number = v;
  dice->currentPlayer = playerID;
  dice->enable = enable && !isComputer;
}

void BasePlayer::startDiceAnimation(int v) {
  if (TurnIndicator) TurnIndicator->setActive(false);
  if (dice) dice->onDiceRollStart(playerID, v);
}

// Rebuilds the whole row, one picture for each entry in order, so repeated values show repeatedly:
// 6, 6, 3 gives three dice.
void BasePlayer::UpdateDicePanel() {
  if (!dicePanel) return;
  for (auto& ch : dicePanel->children()) ch->destroy();
  if (!diceSample) return;
  for (const std::string& v : TurnValue) {
    Node& d = scene().clone(*diceSample, *dicePanel);
    d.img().picture = "Dices/dice_" + v;
    d.setScale({1, 1, 1});
    d.setActive(true);
  }
}

// Replaces the list rather than adding to it, since the server's "TOTAL_DICE" carries all the
// values at once.
void BasePlayer::setNewTurnValue(const TurnValues& values) {
  TurnValue = values;
  UpdateDicePanel();
}

// Only redraws. The value is not stored here; online, the list arrives through setNewTurnValue.
void BasePlayer::addNumberInTurn(int) {
  UpdateDicePanel();
}

// Removes a single match, so taking 6 from 6, 6, 3 leaves 6, 3. Returns false and leaves the list
// alone when the value is not there.
bool BasePlayer::removeNumber(int v) {
  auto it = std::find(TurnValue.begin(), TurnValue.end(), std::to_string(v));
  if (it == TurnValue.end()) return false;
  TurnValue.erase(it);
  UpdateDicePanel();
  return true;
}

// Clears the values only; the pictures follow at the next UpdateDicePanel, such as the one in
// stopTurnAnimation.
void BasePlayer::resetTurnNumber() {
  TurnValue.clear();
}

// Entries that are not integers are skipped, because setNewTurnValue accepts texts as they come.
int BasePlayer::totalTurnNumber() const {
  int sum = 0;
  for (auto& s : TurnValue)
    if (auto v = parseInt32(s)) sum += *v;
  return sum;
}

// Does not stop at the first yes, so moveValidation is called on each token.
bool BasePlayer::isGotiReadyForMove() {
  bool any = false;
  for (GotiScript* g : goti)
    if (g && g->moveValidation(TurnValue)) any = true;
  return any;
}

// Looks for the token's own number, not its place in the list. Callers must handle a null result.
GotiScript* BasePlayer::gotiByIndex(int index) const {
  for (GotiScript* g : goti)
    if (g && g->index == index) return g;
  return nullptr;
}

bool BasePlayer::moveGotibySelection(int v, int index) {
  const std::string s = std::to_string(v);
  auto it = std::find(TurnValue.begin(), TurnValue.end(), s);
  if (it == TurnValue.end()) return false;
  GotiScript* g = gotiByIndex(index);
  // A value the token cannot use is refused and kept: applying it would move a
  // locked token without a 1 or a 6, or carry a token past its home cell.
  if (g && !canUseValue(g->isLock, g->currentPosition, v)) return false;
  TurnValue.erase(it);
  UpdateDicePanel();
  if (!g) return false;
  // Opening uses up the whole value: a 6 puts a locked token on position 0, not 6. A token already
  // out adds the value, so 10 with a 4 goes to 14.
  if (g->isLock && (v == 1 || v == 6)) {
    g->isLock = false;
    g->moveGoti(0);
  } else {
    g->moveGoti(g->currentPosition + v);
  }
  return true;
}

// Applies the server's target position directly, without canUseValue and without touching
// TurnValue. The previous position is not used.
void BasePlayer::MoveGoti(int index, int, int to) {
  if (GotiScript* g = gotiByIndex(index)) {
    if (to >= 0) g->isLock = false;  // opened (or already out): no longer in the yard
    g->moveGoti(to);
  }
  LudoDelegate::stopAnimation();
}

void BasePlayer::WinGoti(int index) {
  if (GotiScript* g = gotiByIndex(index)) g->gotiWin();
}

void BasePlayer::readyGoti(int index, const TurnValues& values) {
  if (GotiScript* g = gotiByIndex(index)) g->readyGoti(values);
}

// The empty test is needed because all_of is true for an empty list, which would make a seat
// without tokens a winner.
bool BasePlayer::checkWinner() const {
  return !goti.empty() &&
         std::all_of(goti.begin(), goti.end(), [](GotiScript* g) { return g && g->isWin; });
}

// Opening a token comes first: a 1 or a 6 picks the first locked one. Otherwise the first open
// token that stays below 57 is taken, so 50 with a 6 passes and 51 with a 6 does not.
GotiScript* BasePlayer::gotiForAI(int v) const {
  if (v == 6 || v == 1)
    for (GotiScript* g : goti)
      if (g && g->isLock) return g;
  for (GotiScript* g : goti)
    if (g && !g->isLock && g->currentPosition + v < 57) return g;
  return nullptr;
}

bool BasePlayer::MoveGotiByAI(int v) {
  GotiScript* g = gotiForAI(v);
  if (!g) return false;
  // gotiForAI returns a locked token only for a 1 or a 6, so the value needs no second check.
  // TurnValue is left as it is.
  if (g->isLock) {
    g->isLock = false;
    g->moveGoti(0);
  } else {
    g->moveGoti(g->currentPosition + v);
  }
  return true;
}

void BasePlayer::showMessage(const std::string& text) {
  if (!messagePanel) return;
  messagePanel->setActive(true);
  if (Node* t = messagePanel->find("Text")) t->setText(text);
  invoke([this] { messagePanel->setActive(false); }, 2.0);
}

// The name is used as the picture name unchecked, so the caller must vet it, as onSmiley does with
// knownEmoji.
void BasePlayer::showSmiley(const std::string& name) {
  if (!smileyPanel) return;
  smileyPanel->setActive(true);
  smileyPanel->img().picture = name;
  invoke([this] { smileyPanel->setActive(false); }, 2.0);
}

// ---- dice decorations -------------------------------------------------------------

void redPanelScript::start() {
  // Searches the whole scene by tag, so the nodes hidden need not be children of this panel.
  for (Node* n : scene().findAllWithTag("redDices")) n->setActive(false);
}
void yellowPanelScript::start() {
  for (Node* n : scene().findAllWithTag("yellowDices")) n->setActive(false);
}

}  // namespace zv::ludo
