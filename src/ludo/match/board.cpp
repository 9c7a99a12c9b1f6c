/*
 * Maps token positions to board cells, walks tokens along them and turns a tap into a chosen die
 * value. moveValidation highlights a token and stores the turn's values; a tap then either reports
 * a value through LudoDelegate or asks NumberSelectionPanel to offer the choice, which reports it
 * the same way. Nothing moves at that point: the walk starts when moveGoti is called with a target
 * position. The components talk through LudoDelegate events, and the practice match (GAME_TYPE 3)
 * takes its own branches throughout.
 */
#include "ludo/match/board.h"

#include <algorithm>

#include "app/player_details.h"
#include "platform/engine.h"
#include "platform/json_wire.h"

namespace zv::ludo {

namespace {
// Compares text, not numbers: "6" matches 6, but "06" would not.
bool hasValue(const TurnValues& values, int v) {
  const std::string s = std::to_string(v);
  return std::find(values.begin(), values.end(), s) != values.end();
}
}  // namespace

// ---- paths ------------------------------------------------------------------------

bool seatPath(const std::string& tag, SeatPath& out) {
  if (tag == "Player1")
    out = {28, 65, 70};
  else if (tag == "Player2")
    out = {2, 53, 58};
  else if (tag == "Player3")
    out = {41, 71, 76};
  else if (tag == "Player4")
    out = {15, 59, 64};
  else
    return false;
  return true;
}

// The shared track wraps after cell 52. For "Player1", starting at 28, position 24 is cell 52 and
// position 25 gives 53, which becomes cell 1. Position 51 leaves the track for home cell 65, and
// position 56 ends on 70.
int cellForPosition(const SeatPath& p, int position) {
  if (position >= 0 && position <= 50) {
    const int cell = p.initialPosition + position;
    return cell > 52 ? cell - 52 : cell;
  }
  if (position >= 51 && position <= kLimit) return position + p.homeEntryPoint - 51;
  return -1;
}

bool isSafeCell(int cell) {
  return std::find(kSafePlace.begin(), kSafePlace.end(), cell) != kSafePlace.end();
}

// Home must be reached exactly: from position 53 a 3 lands on 56 and is allowed, while a 4 would
// give 57 and is refused. A locked token ignores the distance and needs a 1 or a 6.
bool canUseValue(bool locked, int position, int v) {
  if (position >= kLimit) return false;
  if (locked) return v == 1 || v == 6;
  return v > 0 && position + v < 57;
}

// ---- CellScript -------------------------------------------------------------------

void CellScript::awake() {
  // A node whose name is not a number leaves cellIndex as it was.
  if (auto v = parseInt32(node().name())) cellIndex = *v;
}

Node* findCell(Scene& scene, int cell) {
  return scene.findByName(std::to_string(cell));
}

// The tests run in a fixed order, sides before top and bottom, so a point both left of cell 72 and
// above cell 53 counts as LEFT. A missing reference cell just skips its test.
int boardRegion(Scene& scene, Vec3 p) {
  Node* c72 = findCell(scene, 72);
  Node* c60 = findCell(scene, 60);
  Node* c53 = findCell(scene, 53);
  Node* c65 = findCell(scene, 65);
  if (c72 && p.x < c72->worldPosition().x) return GotiScript::LEFT;
  if (c60 && p.x > c60->worldPosition().x) return GotiScript::RIGHT;
  if (c53 && p.y > c53->worldPosition().y) return GotiScript::TOP;
  if (c65 && p.y < c65->worldPosition().y) return GotiScript::BOTTOM;
  return GotiScript::CENTER;
}

// ---- GotiScript -------------------------------------------------------------------

void GotiScript::fields(Fields& f) {
  f.field("index", index);
  f.field("playerID", playerID);
  f.field("myColor", myColor);
  f.field("initialPosition", initialPosition);
  f.field("homeEntryPoint", homeEntryPoint);
  f.field("winingPoint", winingPoint);
  f.field("currentPosition", currentPosition);
  f.field("CellNumber", CellNumber);
  f.field("isLock", isLock);
  f.field("isMoving", isMoving);
  f.field("isWin", isWin);
  f.field("Enable", Enable);
  f.field("TurnValue", TurnValue);
  f.field("InitialPositionVector", InitialPositionVector);
  f.field("animator", animator);
}

void GotiScript::awake() {
  listen<&GotiScript::onStopSelection>(LudoDelegate::onStopSelection);
  InitialPositionVector = node().worldPosition();
  if (!animator) animator = node().find("Animation");
  if (animator) animator->setActive(false);
}

bool GotiScript::practice() const {
  return prefs().getInt(app::keys::GAME_TYPE) == 3;
}

void GotiScript::setPlayer(const std::string& id, const std::string& tag, Color c) {
  playerID = id;
  myColor = c;
  if (Node* icon = node().find("Icon")) icon->img().color = c;
  SeatPath p;
  if (seatPath(tag, p)) {
    initialPosition = p.initialPosition;
    homeEntryPoint = p.homeEntryPoint;
    winingPoint = p.winingPoint;
  }
}

void GotiScript::moveGoti(int target) {
  if (target >= 0) {
    if (!isMoving)
      walkId_ = startRoutine(walk(target), "walk");
    else if (!practice() && queued_.size() < kMaxQueuedWalks)
      queued_.push_back(target);  // the server's next move: walked when this one ends
  } else if (target == INITIATE) {
    // A token sent home stops any walk it was on, so the walk cannot carry it
    // back onto the board.
    if (isMoving) {
      stopRoutine(walkId_);
      isMoving = false;
    }
    // Moves still waiting belong to the walk that was cut short; left in the queue, they would be
    // run at the end of the token's next walk.
    queued_.clear();
    node().setWorldPosition(InitialPositionVector);
    node().setScale({1, 1, 1});
    isLock = true;
    currentPosition = INITIATE;
    LudoDelegate::closeGoti();
    CellNumber = -1;
  }
  LudoDelegate::refreshCell();
}

Routine GotiScript::walk(int target) {
  isMoving = true;
  for (;;) {
    // Steps one cell at a time from the current position, so leaving the yard for target 0 is a
    // single step from -1 onto the start cell. A target at or below the current position takes no
    // step, but the checks after the loop still run.
    for (int i = currentPosition + 1; i <= target; ++i) {
      const int cell = cellForPosition(path(), i);
      if (Node* c = findCell(scene(), cell)) node().setWorldPosition(c->worldPosition());
      CellNumber = cell;
      currentPosition = i;
      LudoDelegate::refreshCell();
      LudoDelegate::playGotiSound();
      co_await wait(0.2);
    }
    // Checked for each target in turn, before the next queued one replaces it.
    if (target == LIMIT) gotiWin();
    checkSafe();
    if (queued_.empty()) break;
    target = queued_.front();
    queued_.pop_front();
  }
  // isMoving is still true during this event, so a handler that asks this same token to walk at
  // once has its request dropped by moveGoti.
  if (practice()) LudoDelegate::movementComplete();
  isMoving = false;
}

void GotiScript::checkSafe() {
  if (isSafeCell(CellNumber)) LudoDelegate::safePlace();
}

// The flag is set in both kinds of match and keeps moveValidation from offering the token again;
// the event is raised only in practice.
void GotiScript::gotiWin() {
  isWin = true;
  if (practice()) LudoDelegate::gotiWin(index, playerID);
}

void GotiScript::readyGoti(const TurnValues& values) {
  TurnValue = values;
  showAnimation();
}

// One usable value is enough, but the whole list is stored, including values this token cannot
// use. At position 53, {"4", "3"} passes because of the 3. When nothing fits, the token's earlier
// highlight and values are left untouched.
bool GotiScript::moveValidation(const TurnValues& values) {
  if (isWin || currentPosition >= LIMIT) return false;
  bool valid = false;
  if (isLock) {
    valid = hasValue(values, 1) || hasValue(values, 6);
  } else {
    for (auto& s : values)
      if (auto v = parseInt32(s); v && currentPosition + *v < 57) valid = true;
  }
  if (valid) readyGoti(values);
  return valid;
}

void GotiScript::showAnimation() {
  Enable = true;
  if (animator) animator->setActive(true);
}

void GotiScript::onStopSelection() {
  Enable = false;
  if (animator) animator->setActive(false);
}

void GotiScript::TapGotiAction() {
  if (Enable) {
    // Online, only tokens owned by this device's connection id respond; in practice the tokens of
    // every seat do.
    const bool mine = practice() || playerID == prefs().getString(app::PlayerDetails::ConnectionId);
    if (mine) gotiAction();
  }
  LudoDelegate::refreshCell();
}

void GotiScript::gotiAction() {
  TurnValues values = TurnValue;
  // In the practice match the device applies the choice itself, so only values
  // this token can really use are offered: a value that would carry it past
  // home or out of the yard without a 1 or a 6 would corrupt its position.
  if (practice())
    std::erase_if(values, [&](const std::string& s) {
      auto v = parseInt32(s);
      return !v || !canUseValue(isLock, currentPosition, *v);
    });
  // A yard token can only leave with a 1 or a 6, so several values need a question only when both
  // are there. {6, 3} reports 6 at once, {1, 6} opens the panel and {3, 4} reports nothing. On the
  // track, two or more values open the panel even if they are equal.
  const bool inYard = currentPosition == INITIATE;
  if (values.size() > 1) {
    if (!inYard || (hasValue(values, 1) && hasValue(values, 6))) {
      LudoDelegate::showPanel(playerID, values, myColor, node().worldPosition(), index);
    } else if (hasValue(values, 6)) {
      LudoDelegate::selectNumber(6, playerID, index);
    } else if (hasValue(values, 1)) {
      LudoDelegate::selectNumber(1, playerID, index);
    }
  } else if (values.size() == 1) {
    auto v = parseInt32(values[0]);
    if (!v) return;
    if (!inYard || *v == 1 || *v == 6) LudoDelegate::selectNumber(*v, playerID, index);
  }
}

int GotiScript::getGotiPosition(const Node& n) const {
  return boardRegion(scene(), n.worldPosition());
}

// ---- NumberSelectionPanel ---------------------------------------------------------

void NumberSelectionPanel::fields(Fields& f) {
  f.field("Panel", Panel);
  f.field("Button", Button);
  f.field("playerID", playerID);
  f.field("goti", goti);
}

void NumberSelectionPanel::awake() {
  listen<&NumberSelectionPanel::onShowSelection>(LudoDelegate::onShowSelection);
  listen<&NumberSelectionPanel::close>(LudoDelegate::onStopSelection);
  listen<&NumberSelectionPanel::onTurnChange>(LudoDelegate::onTurnChange);
}

void NumberSelectionPanel::hideButtons() {
  for (Node* b : Button)
    if (b) b->setActive(false);
}

void NumberSelectionPanel::close() {
  // StopSelection and TurnChange also arrive while nothing is open; returning here leaves the
  // sibling order alone then.
  if (!open_) return;
  open_ = false;
  node().setSiblingIndex(0);
  hideButtons();
}

void NumberSelectionPanel::onTurnChange(const std::string&) {
  close();
}

void NumberSelectionPanel::onShowSelection(const std::string& id, const TurnValues& values, Color c,
                                           Vec3 pos, int index) {
  node().setWorldPosition(pos);
  // Hidden first, so a shorter list does not leave buttons of the previous choice showing. Values
  // beyond the number of buttons are not offered.
  hideButtons();
  goti = index;
  playerID = id;
  open_ = true;
  node().setSiblingIndex(500);
  for (std::size_t k = 0; k < values.size() && k < Button.size(); ++k) {
    Node* b = Button[k];
    if (!b) continue;
    b->setActive(true);
    b->img().color = c;
    if (Node* label = b->find("Text"))
      label->setText(values[k]);
    else
      b->setText(values[k]);
  }
  if (!Panel) return;
  // Measured after the node has moved to the token, so it is the token's region that counts. Near
  // the left edge the container shifts right and near the right edge left, by 34 for two values
  // and 78 for any other count; elsewhere x returns to 0.
  const int region = boardRegion(scene(), node().worldPosition());
  float x = 0;
  if (region == GotiScript::LEFT)
    x = values.size() == 2 ? 34.f : 78.f;
  else if (region == GotiScript::RIGHT)
    x = values.size() == 2 ? -34.f : -78.f;
  Panel->setPosition({x, Panel->position().y, 0});
}

void NumberSelectionPanel::numberSelection(int k) {
  if (!open_ || k < 0 || std::size_t(k) >= Button.size() || !Button[k]) return;
  Node* label = Button[k]->find("Text");
  // The value is read back from the button's own text, so what is reported is what the player saw.
  const std::string& text = label ? label->textValue() : Button[k]->textValue();
  auto v = parseInt32(text);
  if (!v) {
    log().warn("NumberSelectionPanel", "value button without a number: \"" + text + "\"");
    return;
  }
  // Closed first: the choice it reports settles it.
  close();
  LudoDelegate::selectNumber(*v, playerID, goti);
}

int NumberSelectionPanel::firstShownButton() const {
  // Tests the whole hierarchy, so a button under a hidden parent does not count as shown.
  for (std::size_t k = 0; k < Button.size(); ++k)
    if (Button[k] && Button[k]->activeInHierarchy()) return int(k);
  return -1;
}

}  // namespace zv::ludo
