/*
 * Plays one chair at the card table, from server message to picture. The hub delivers each message
 * to the seat; handle() picks a branch by tag, and most branches act only when the message names
 * this seat's player. A branch stores the new figures in Status, CardValues, coin and Betcoin,
 * then redraws, mostly through ChangePlayerStatus, which also calls the hooks that derived seats
 * fill in. Order matters there: the redraw reads the stored fields, so they must be set first.
 * Between messages, fixedUpdate runs the turn countdown, while routines and delayed invokes finish
 * the card and chip flights.
 */
#include "teenpatti/table/base_player_teenpatti.h"

#include <algorithm>
#include <cmath>

#include "app/avatar.h"
#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "teenpatti/table/card_script.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/tags_teenpatti.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;
using S = ServerTagsTeenpatti;
using P = PlayerTagsTeenPatti;

namespace {
// Never destroyed: a scene held until the process ends (a static host) still
// removes its seats from it at exit.
std::vector<const BasePlayerTeenpatti*>& liveSeats() {
  // Holds raw pointers without owning them. The constructor adds a seat and the destructor removes
  // it, so an entry lasts exactly as long as its object.
  static auto* seats = new std::vector<const BasePlayerTeenpatti*>;
  return *seats;
}
constexpr double kCardScaleSeconds = 0.5;
}  // namespace

const char* BasePlayerTeenpatti::statusWord(int code) {
  static const char* const words[] = {"BLIND", "SEEN",    "OUT OF CHIPS", "PACKED",
                                      "LEFT",  "WAITING", "TIMED OUT",    "WATCHING"};
  // The range check comes before the index: code 4 reads words[3], "PACKED", while 0 or 9 gives ""
  // rather than reading outside the table.
  return code >= 1 && code <= 8 ? words[code - 1] : "";
}

bool BasePlayerTeenpatti::inRound() const {
  return Status == BLIND || Status == SEEN;
}

bool BasePlayerTeenpatti::dealt() const {
  // Tests only that codes exist, not that they are known: a hand of three "-1" codes counts as
  // dealt. The hand is emptied again when a new game starts.
  return !CardValues.empty();
}

void BasePlayerTeenpatti::showCoins(int coins) {
  coin = coins;
  setCoinsText(std::to_string(coins));
}

void BasePlayerTeenpatti::showLastAction(const std::string& action) {
  if (!PlayerStatus) return;
  // A status code in place of an action is shown as its word.
  if (const auto code = parseInt32(action)) {
    // A number outside 1 to 8 blanks the label, since statusWord gives "" for it; "4" shows as
    // "PACKED".
    PlayerStatus->setText(statusWord(*code));
    return;
  }
  PlayerStatus->setText(action);
}

BasePlayerTeenpatti::BasePlayerTeenpatti() {
  liveSeats().push_back(this);
}

BasePlayerTeenpatti::~BasePlayerTeenpatti() {
  std::erase(liveSeats(), this);
}

bool BasePlayerTeenpatti::isSeated(const std::string& id) {
  // Free chairs carry an empty player_id, so without this check an empty id would match the first
  // free chair.
  if (id.empty()) return false;
  // Registration follows construction, not visibility, so a hidden seat still counts as holding
  // its player.
  return std::any_of(liveSeats().begin(), liveSeats().end(),
                     [&](const BasePlayerTeenpatti* s) { return s->player_id == id; });
}

std::string BasePlayerTeenpatti::localPlayerId() const {
  return prefs().getString(app::PlayerDetails::PLAYER_ID);
}

bool BasePlayerTeenpatti::isLocalPlayer(const std::string& id) const {
  // The empty check keeps a free chair from passing as the local player when no id is stored in
  // the preferences.
  return !id.empty() && id == localPlayerId();
}

void BasePlayerTeenpatti::fields(Fields& f) {
  f.field("player_id", player_id);
  f.field("coin", coin);
  f.field("Betcoin", Betcoin);
  f.field("imageName", imageName);
  f.field("username", username);
  f.field("Status", Status);
  f.field("CardValues", CardValues);
  f.field("jokerIndex", jokerIndex);
  f.field("isTimerOn", isTimerOn);
  f.field("time", time);
  f.field("SoundPlay", SoundPlay);
  f.field("timerFill", timerFill);
  // A null record is given as an empty text, because dumping it would produce the word "null".
  f.readOnly("userStatusData", userStatusData.is_null() ? "" : userStatusData.dump());
  f.field("dealerCardPos", dealerCardPos);
  f.field("Total_pos", Total_pos);
  f.field("player_name", player_name);
  f.field("player_coin", player_coin);
  f.field("player_coinHolder", player_coinHolder);
  f.field("player_Image", player_Image);
  f.field("StartTimer", StartTimer);
  f.field("PlayerStatus", PlayerStatus);
  f.field("StatusImage", StatusImage);
  f.field("cards", cards);
  f.field("Rays", Rays);
  f.field("DealSymbol", DealSymbol);
  f.field("networkImage", networkImage);
  f.field("totalCoin", totalCoin);
  f.field("weakSignal", weakSignal);
  f.field("strongSignal", strongSignal);
  f.field("WaitSprite", WaitSprite);
  f.field("ChaalSprite", ChaalSprite);
  f.field("BlindSprite", BlindSprite);
  f.field("BootSprite", BootSprite);
  f.field("SeenSprite", SeenSprite);
  f.field("PackSprite", PackSprite);
}

// ---- lifecycle ----------------------------------------------------------------------

void BasePlayerTeenpatti::awake() {
  // Subscriptions come before the lookups below, and each lookup has a guarded step of its own, so
  // a missing node is raised inside that step alone.
  listen<&BasePlayerTeenpatti::onRecivedMassage>(GameDelegateTeenPatti::onRecivedMassage);
  listen<&BasePlayerTeenpatti::onCollectBootAmount>(GameDelegateTeenPatti::onCollectBootAmount);
  listen<&BasePlayerTeenpatti::onPlayerConnection>(GameDelegateTeenPatti::onPlayerConnection);
  listen<&BasePlayerTeenpatti::onTotalGameUserEvent>(GameDelegateTeenPatti::onTotalGameUser);
  listen<&BasePlayerTeenpatti::onServerSyncronization>(
      GameDelegateTeenPatti::onServerSyncronization);
  guarded("find DealerCardPos", [this] {
    dealerCardPos = scene().findByName("DealerCardPos");
    if (!dealerCardPos) throw std::runtime_error("no \"DealerCardPos\" on the table");
  });
  guarded("find TotalCoinPosition", [this] {
    Node* pot = scene().findByName("TotalCoinPosition");
    if (!pot) throw std::runtime_error("no \"TotalCoinPosition\" on the table");
    // The pot's position is copied once here, so chips keep flying to this point even if the pot
    // node moves later. The dealer's node is kept instead, and its position is read at each use.
    Total_pos = pot->worldPosition();
  });
  guarded("avatar", [this] {
    if (!player_Image) throw std::runtime_error("no avatar bound");
    player_Image->img().picture = "user";
  });
  // The marker stays hidden until onWinner turns it on for the winning seat.
  if (DealSymbol) DealSymbol->setActive(false);
}

void BasePlayerTeenpatti::start() {
  if (Rays) Rays->setActive(false);
  // The card backs go first so that the record's status has the last word: a
  // waiting or packed player seated before this start shows no cards.
  showFoldCard();
  // Replays a record that arrived before the start. It is passed as a copy because updateUserData
  // assigns its argument to userStatusData first and then goes on reading the argument; the member
  // itself would be both source and target.
  if (!userStatusData.is_null()) updateUserData(Json(userStatusData));
  // An invoke, not a routine: it keeps its one-second beat while the seat is hidden.
  invokeRepeating([this] { clockPoll(); }, 1.0, 1.0);
}

void BasePlayerTeenpatti::onDisable() {
  // Copies in flight belong to this seat's animations, which stop with it.
  for (const Flying& f : flying_)
    if (!f.node->destroyed()) f.node->destroy();
  // With the list empty, a land() call still pending for one of these copies finds no entry and
  // returns without touching the destroyed node.
  flying_.clear();
}

void BasePlayerTeenpatti::clockPoll() {
  // Runs on the one-second beat set up in start, so the first tick can come up to a second after
  // SoundPlay turns true.
  if (SoundPlay) GameDelegateTeenPatti::ShowStartClockSound();
}

bool BasePlayerTeenpatti::idle() const {
  return !isTimerOn && !(Rays && Rays->activeInHierarchy());
}

void BasePlayerTeenpatti::fixedUpdate() {
  if (isTimerOn) {
    const float count = GameControllerTeenPatti::countTimer;
    // f is the share of the turn already used. With countTimer 30 and 7.5 seconds left it is 22.5
    // / 30 = 0.75, the point where the clock sound becomes due, and the ring fill is 0.25. A
    // countTimer of 0 counts as fully used, which avoids dividing by zero.
    const float f = count > 0 ? ((count - time) * 100 / count) / 100 : 1.f;
    if (f * 100 >= 75) {
      // Opponents' seats run the same countdown but never raise the flag here, so the clock ticks
      // for the local player's turn only.
      if (localSeat()) SoundPlay = true;
    } else {
      SoundPlay = false;
    }
    // The clamp matters because countTimer is read afresh at each step: if it drops from 30 to 20
    // with 30 seconds left, f is -0.5 and the unclamped fill would be 1.5.
    timerFill = std::clamp(1 - f, 0.f, 1.f);
    drawRing();
    time -= float(engine().clock().fixedDeltaTime);
    // Running out ends the countdown and the sound but does not hide the ring or change Status.
    // StopTimer hides the ring, and the status waits for a server message.
    if (time <= 0) {
      SoundPlay = false;
      isTimerOn = false;
    }
  }
  if (Rays && Rays->activeInHierarchy()) Rays->setRotation(Rays->rotation() + 2.f);
  // Betcoin is the source of the bet text: whatever setBetText wrote is replaced here at the next
  // step, so a lasting change has to go into Betcoin.
  if (player_coin) player_coin->setText(std::to_string(Betcoin));
}

// ---- player record --------------------------------------------------------------------

void BasePlayerTeenpatti::updateUserData(const Json& playerData1) {
  // Kept even before start, which replays it. The steps below are guarded one by one, so a field
  // that fails does not take the others with it, and the redraw comes last because it reads the
  // status and cards set above it.
  userStatusData = playerData1;
  const WireReader r = WireReader::of(playerData1);
  // The id first: a seat without it would never hear its player's messages.
  guarded("updateUserData name", [&] {
    player_id = r.text(P::PLAYER_ID);
    username = r.text(P::DISPLAY_NAME);
    if (player_name) player_name->setText(username);
  });
  guarded("updateUserData status", [&] {
    // The action label goes first and the redraw may replace it: a record with action "PACK" and
    // status 4 ends up showing "PACKED".
    showLastAction(r.textOr(P::LAST_ACTION, ""));
    // A record without a status leaves the present one in place, and the redraw then uses that.
    if (r.has(P::PLAYER_STATUS)) Status = r.integer(P::PLAYER_STATUS);
  });
  guarded("updateUserData avatar", [&] {
    // The picture number the player chose; the default picture for anything else.
    imageName = r.textOr(P::PROFILE_PIC, "");
    if (player_Image) player_Image->img().picture = app::avatarPicture(imageName);
  });
  guarded("updateUserData cards", [&] { CardValues = readCards(r, P::CARD_PLAYER_ARRAY); });
  guarded("updateUserData coins", [&] {
    // The chips the server holds for the seat show from the first record on.
    if (r.has(P::TOTAL_COINS)) showCoins(r.integer(P::TOTAL_COINS));
    if (r.has(P::BET_COIN)) Betcoin = r.integer(P::BET_COIN);
  });
  guarded("updateUserData redraw", [&] { ChangePlayerStatus(); });
}

// ---- drawing ----------------------------------------------------------------------------

void BasePlayerTeenpatti::ChangePlayerStatus() {
  // Hidden on each redraw, so that the button survives only in the watching case, which shows it
  // again.
  HidejoinBtn();
  // A seat out of the round says why in words under the avatar; back in a
  // round, that word goes (an action label stays).
  if (PlayerStatus) {
    if (Status >= 3 && Status <= 8) {
      PlayerStatus->setText(statusWord(Status));
    } else if (Status == BLIND || Status == SEEN) {
      // Clears the label only on an exact match with one of the six out-of-round words: "PACKED"
      // goes, while an action such as "PACK" stays.
      for (int code = 3; code <= 8; ++code)
        if (PlayerStatus->textValue() == statusWord(code)) PlayerStatus->setText("");
    }
  }
  // A code outside 1 to 8 reaches the default and leaves cards, badge and label as they were; only
  // the join button has been hidden by then.
  switch (Status) {
    case 1:
      StatusMsg("");
      UserActive("");
      showFoldCard();
      ShowSeeBtn();
      break;
    case 2:
      StatusMsg("");
      UserActive("");
      // Backs first, then the local player's faces over them as far as known
      // (the own codes come in "HAND" after the player sees).
      showFoldCard();
      if (localSeat()) ShowUserCard();
      hideSeeButton();
      break;
    case 3:
      StatusMsg("Your do not have sufficient coin");
      UserInactive("");
      if (StatusImage) StatusImage->img().picture = PackSprite;
      break;
    case 4:
      StatusMsg("You Are Currently Packed");
      UserInactive("");
      if (StatusImage) StatusImage->img().picture = PackSprite;
      HideCards();
      hideSeeButton();
      break;
    case 5:
      StatusMsg("You Are Currently Left  From Room");
      UserInactive("");
      UserLeft();
      hideSeeButton();
      break;
    case 6:
      UserInactive("");
      if (StatusImage) StatusImage->img().picture = WaitSprite;
      HideCards();
      hideSeeButton();
      break;
    case 7:
      StatusMsg("Your Time Out");
      UserInactive("");
      if (StatusImage) StatusImage->img().picture = PackSprite;
      HideCards();
      hideSeeButton();
      break;
    case 8:
      StatusMsg("Your are watching the  game");
      UserInactive("");
      HideCards();
      ShowjoinBtn();
      hideSeeButton();
      break;
    default:
      break;
  }
}

// Prefers the bound card and falls back to a search by name when the entry is unset, destroyed or
// out of range. The result can still be null, so callers check it.
Node* BasePlayerTeenpatti::cardSlot(int i) const {
  if (i >= 0 && std::size_t(i) < cards.size() && cards[i] && !cards[i]->destroyed())
    return &cards[i]->node();
  return node().findDeep("card_" + std::to_string(i));
}

void BasePlayerTeenpatti::showFoldCard() {
  // A seat dealt into the round shows three backs, whether its codes are
  // known ("-1" until the player sees) or not; before a deal it shows none.
  const bool backs = dealt() && inRound();
  Tweens& tw = scene().tweens();
  // Each slot is handled in its own guarded step. With codes "-1", "-1", "-1", a seen seat gets
  // three backs, while the same hand on a packed seat hides all its slots.
  for (int i = 0; i < kHandSize; ++i)
    guarded("showFoldCard", [&] {
      Node* slot = cardSlot(i);
      if (!slot) throw std::runtime_error("no card slot " + std::to_string(i));
      if (backs) {
        slot->setActive(true);
        slot->img().picture = kCardBack;
        // A slot turned back over must not go on with the joker animation ShowUserCard may have
        // started for its face.
        if (auto* c = slot->getComponent<CardScript>()) c->StopJokerAnimation();
      } else {
        slot->setActive(false);
      }
      // Brings cards that CardSizeIncrease doubled back to normal size, whether they now show
      // backs or are hidden.
      tw.scale(*slot, {1, 1, 1}, kCardScaleSeconds);
    });
  if (backs) ShowSeeBtn();
}

void BasePlayerTeenpatti::ShowUserCard() {
  hideSeeButton();
  // A slot whose code is -1 holds no known card: it keeps the picture it has
  // (there is no face for -1, and -1 must not match an unset joker code).
  for (std::size_t i = 0; i < CardValues.size() && i < std::size_t(kHandSize); ++i) {
    // Text that is not a number is treated like an unknown card. For "12", "-1", "40" slots 0 and
    // 2 get faces and slot 1 is left alone. Slots are not switched on here; a caller that needs
    // them visible does that itself.
    const int code = parseInt32(CardValues[i]).value_or(kNoCard);
    if (code == kNoCard) continue;
    Node* slot = cardSlot(int(i));
    if (!slot) {
      log().error("BasePlayerTeenpatti", "no card slot " + std::to_string(i));
      // Gives up on the rest of the hand, whereas CardSizeIncrease skips a missing slot and
      // carries on.
      return;
    }
    slot->img().picture = cardPicture(CardValues[i]);
    if (auto* c = slot->getComponent<CardScript>()) {
      c->CardIndex = code;
      c->StartJokerAnimation(jokerIndex);
    }
  }
}

void BasePlayerTeenpatti::CardSizeIncrease() {
  for (std::size_t i = 0; i < CardValues.size() && i < std::size_t(kHandSize); ++i) {
    if (parseInt32(CardValues[i]).value_or(kNoCard) == kNoCard) continue;
    Node* slot = cardSlot(int(i));
    if (!slot) continue;
    slot->img().picture = cardPicture(CardValues[i]);
    // Only other players' cards grow for a reveal; the local hand keeps its size. showFoldCard and
    // HideCards undo the growth.
    if (!localSeat()) scene().tweens().scale(*slot, {2, 2, 2}, kCardScaleSeconds);
  }
}

void BasePlayerTeenpatti::HideCards() {
  for (int i = 0; i < kHandSize; ++i)
    if (Node* slot = cardSlot(i)) {
      // Without the return to normal size, a hand enlarged for a reveal could come back at double
      // size in the next round.
      scene().tweens().scale(*slot, {1, 1, 1}, kCardScaleSeconds);
      slot->setActive(false);
    }
  hideSeeButton();
}

std::string BasePlayerTeenpatti::timerPicture(float fill) {
  // Clamped first, then rounded to the nearest step, so the number stays within 0 to 40: a fill of
  // 0.25 gives picture 10.
  const int n = int(std::lround(std::clamp(fill, 0.f, 1.f) * kTimerSteps));
  return "Images_Teenpatti/timer/" + std::to_string(n);
}

void BasePlayerTeenpatti::drawRing() {
  if (!StartTimer) return;
  // The ring empties clockwise and turns from green through yellow to red.
  StartTimer->img().picture = timerPicture(timerFill);
  // The two halves meet at yellow. A full ring has red 0 and green 1, a fill of 0.5 has both at 1,
  // and 0.25 keeps red at 1 with green down to 0.5.
  StartTimer->img().color =
      timerFill > 0.5f ? Color{2 * (1 - timerFill), 1, 0.2f, 1} : Color{1, 2 * timerFill, 0.2f, 1};
}

void BasePlayerTeenpatti::timerStart() {
  timerFill = 1;
  if (StartTimer) StartTimer->setActive(true);
  drawRing();
  isTimerOn = true;
  // Always a full turn: calling this on a running timer restarts it instead of adding time.
  time = GameControllerTeenPatti::countTimer;
}

void BasePlayerTeenpatti::StopTimer() {
  // SoundPlay is not touched here. Once isTimerOn is false fixedUpdate no longer updates that
  // flag, so onPlayerResponded and onWinner clear it themselves.
  isTimerOn = false;
  timerFill = 0;
  if (StartTimer) StartTimer->setActive(false);
  time = 0;
}

std::string BasePlayerTeenpatti::coinsText() const {
  // Reading needs a bound text and throws without one, while setCoinsText simply does nothing in
  // that case.
  if (!totalCoin) throw std::runtime_error("no coins text bound");
  return totalCoin->textValue();
}

void BasePlayerTeenpatti::setCoinsText(const std::string& text) {
  if (totalCoin) totalCoin->setText(text);
}

void BasePlayerTeenpatti::setBetText(const std::string& text) {
  if (player_coin) player_coin->setText(text);
}

std::uint64_t BasePlayerTeenpatti::fly(Node& copy) {
  // Delayed calls keep the number, not the node pointer, because the node may be gone by the time
  // they run. Numbers start at 1 and go up with each copy, so a late call cannot hit a newer one.
  flying_.push_back({++nextFlying_, &copy});
  return nextFlying_;
}

void BasePlayerTeenpatti::land(std::uint64_t id) {
  auto it = std::find_if(flying_.begin(), flying_.end(), [id](auto& f) { return f.id == id; });
  if (it == flying_.end()) return;  // already removed with the seat's other copies
  // The node may have been destroyed elsewhere in the meantime; its entry is still dropped from
  // the list.
  if (!it->node->destroyed()) it->node->destroy();
  flying_.erase(it);
}

std::uint64_t BasePlayerTeenpatti::chipCopy(Vec3 worldAt, const std::string& label, Node*& out) {
  // Checked before anything is cloned, so a failure leaves no half-made chip and callers get no
  // further than this call.
  if (!player_coinHolder || !player_coinHolder->parent())
    throw std::runtime_error("no chip template bound");
  Node& c = scene().clone(*player_coinHolder, *player_coinHolder->parent());
  c.setActive(true);
  c.setWorldPosition(worldAt);
  c.setScale({1, 1, 1});
  // The amount sits in a child of the chip, so the label is written to whichever direct children
  // carry text.
  for (auto& ch : c.children())
    if (ch->text) ch->setText(label);
  out = &c;
  return fly(c);
}

void BasePlayerTeenpatti::SendCoin(int amount) {
  GameDelegateTeenPatti::ShowCollectBootSound();
  Node* c = nullptr;
  // The zero position for a missing holder is never used, since chipCopy throws in that case
  // before reading it.
  const auto id = chipCopy(player_coinHolder ? player_coinHolder->worldPosition() : Vec3{},
                           std::to_string(amount), c);
  scene().tweens().moveWorld(*c, Total_pos, 0.15);
  // Called as the chip sets off, not when it lands, and not reached if no chip could be made.
  GameDelegateTeenPatti::ShowAddTotalAmount(amount);
  // The removal at 0.2 seconds leaves the 0.15-second flight time to finish first.
  invoke([this, id] { land(id); }, 0.2);
}

void BasePlayerTeenpatti::SendTip() {
  const Vec3 from = player_Image ? player_Image->worldPosition() : node().worldPosition();
  Node* c = nullptr;
  const auto id = chipCopy(from, "10", c);
  // With no dealer node the chip appears at the avatar, stays there for 0.2 seconds and is
  // removed.
  if (dealerCardPos) scene().tweens().moveWorld(*c, dealerCardPos->worldPosition(), 0.15);
  invoke([this, id] { land(id); }, 0.2);
}

void BasePlayerTeenpatti::WinnerAnimationStrip(int amount) {
  const Vec3 to = player_coinHolder ? player_coinHolder->worldPosition() : node().worldPosition();
  Node* c = nullptr;
  const auto id = chipCopy(Total_pos, std::to_string(amount), c);
  // The reverse of SendCoin, from pot to seat and ten times slower; the removal is timed to the
  // end of the flight.
  scene().tweens().moveWorld(*c, to, 1.5);
  GameDelegateTeenPatti::ShowAddTotalAmount(amount);
  invoke([this, id] { land(id); }, 1.5);
}

void BasePlayerTeenpatti::CollectBootAmt(const TableMessage& m) {
  // "TOTAL_COINS" is the chips before the boot: the seat shows what is left,
  // the figure the server holds once the boot is in the pot.
  const int total = m.integer(P::TOTAL_COINS);
  // Also sets coin, which the check below compares with the boot, so this has to come first. With
  // 500 chips and a boot of 10 the seat goes from 500 to 490 and Betcoin is 10; a local player
  // with 5 chips keeps showing 5 and no chip flies.
  showCoins(total);
  const int boot = m.integer(S::BOOT_AMOUNT);
  // The local player pays only with coins enough for the boot.
  if (localSeat() && coin < boot) return;
  Betcoin = boot;
  SendCoin(Betcoin);
  showCoins(subAmount(total, Betcoin));
  UpdateCoin(Betcoin);
}

void BasePlayerTeenpatti::updatePlayerStatus(const std::string& update) {
  if (!StatusImage) return;
  // Done before the word is looked at: a word not listed below shows the badge with whatever
  // picture it had.
  StatusImage->setActive(true);
  std::string& pic = StatusImage->img().picture;
  if (update == "BLIND")
    pic = BlindSprite;
  else if (update == "SEEN")
    pic = SeenSprite;
  else if (update == "CHAAL" || update == "SHOW" || update == "SIDE SHOW")
    pic = ChaalSprite;
  else if (update == "PACK")
    pic = PackSprite;
  else if (update == "BOOT")
    pic = BootSprite;
  else if (update == "WAITING")
    pic = WaitSprite;
  else if (update.empty()) {
    // An empty action hides the badge and resets its picture, so an old action does not reappear
    // when the badge is next switched on.
    pic = BlindSprite;
    StatusImage->setActive(false);
  }
}

// ---- routines ---------------------------------------------------------------------------

Routine BasePlayerTeenpatti::dealAnimation() {
  // Only a blind seat gets flying cards; for other states the routine just waits a second and
  // ends.
  if (Status != BLIND) {
    co_await wait(1.0);
    co_return;
  }
  for (int i = 0; i < kHandSize; ++i) {
    guarded("deal", [&] {
      Node* slot = cardSlot(i);
      if (!slot) throw std::runtime_error("no card slot " + std::to_string(i));
      if (!dealerCardPos || !dealerCardPos->parent())
        throw std::runtime_error("no dealer card position");
      Node& copy = scene().clone(*dealerCardPos, *dealerCardPos->parent());
      copy.setActive(true);
      copy.setPosition(dealerCardPos->position());
      copy.setScale({1, 1, 1});
      copy.img().color = Color::white();
      // Registered before the flight begins, so that hiding the seat in mid-deal removes this copy
      // too.
      const auto id = fly(copy);
      scene().tweens().moveWorld(copy, slot->worldPosition(), 0.3);
      GameDelegateTeenPatti::ShowoDistrubuteCardSound();
      // The back is set before the slot is switched on at landing, so a face from the last round
      // does not flash up.
      slot->img().picture = kCardBack;
      invoke(
          [this, slot, id] {
            slot->setActive(true);
            land(id);
          },
          0.3);
    });
    // Cards leave 0.1 seconds apart and fly for 0.3, so three cards land at 0.3, 0.4 and 0.5
    // seconds. The wait is outside the guarded step, so a card that fails still takes its turn in
    // the rhythm.
    co_await wait(0.1);
  }
  ShowSeeBtn();
  co_await wait(1.0);
}

Routine BasePlayerTeenpatti::raysOff() {
  co_await wait(5.0);
  if (Rays) Rays->setActive(false);
}

Routine BasePlayerTeenpatti::redrawAfter(double seconds) {
  co_await wait(seconds);
  // Draws the status held when the wait ends, not the one at the call, so a message that came in
  // between is respected.
  ChangePlayerStatus();
}

Routine BasePlayerTeenpatti::backsAfter(double seconds) {
  co_await wait(seconds);
  // The hand and status are tested again at this point: a seat that packed or had its hand cleared
  // during the wait gets hidden slots instead of backs.
  showFoldCard();
}

// ---- messages ---------------------------------------------------------------------------

void BasePlayerTeenpatti::setLine(const TableMessage& m) {
  GameControllerTeenPatti::TeenPatti_message = m.textOr(S::ROOM_MESSAGE);
}

void BasePlayerTeenpatti::readCardsInto(const TableMessage& m) {
  // Replaces the hand outright, without keepKnown, so codes that come as "-1" overwrite known
  // ones.
  CardValues = readCards(m.body(), P::CARD_PLAYER_ARRAY);
}

std::vector<std::string> BasePlayerTeenpatti::keepKnown(std::vector<std::string> incoming) const {
  // A hand the seat already knows stays known when a later record hides it:
  // the server sends a seen player's own codes once, in "HAND".
  if (incoming.size() != CardValues.size() || !inRound()) return incoming;
  // A blind or seen seat holding "5", "17", "30" keeps them when "-1", "-1", "-1" arrives. Out of
  // the round, or with a different number of cards, the incoming hand is taken as it is.
  for (std::size_t i = 0; i < incoming.size(); ++i)
    if (parseInt32(incoming[i]).value_or(kNoCard) == kNoCard &&
        parseInt32(CardValues[i]).value_or(kNoCard) >= 0)
      incoming[i] = CardValues[i];
  return incoming;
}

std::string BasePlayerTeenpatti::shownName(const TableMessage& m) const {
  if (!username.empty()) return username;
  if (const std::string n = m.textOr(P::DISPLAY_NAME); !n.empty()) return n;
  return player_name ? player_name->textValue() : "";
}

std::string BasePlayerTeenpatti::tipLine(const std::string& name) {
  return (name.empty() ? std::string("A player") : name) + " thank you for the tip.";
}

void BasePlayerTeenpatti::onPlayerConnection(const std::string& playerID, bool connection) {
  if (playerID.empty() || playerID != player_id || !networkImage) return;
  networkImage->img().picture = connection ? strongSignal : weakSignal;
}

void BasePlayerTeenpatti::onRecivedMassage(const std::string& sender, const std::string& msg) {
  guarded("onRecivedMassage", [&] {
    const TableMessage m(sender, msg);
    // Messages sent by players are dropped, so the seat changes only on the others. Parsing and
    // handling share one guarded step: an exception in either abandons the rest of this message
    // for this seat.
    if (m.fromPlayer()) return;
    handle(m);
  });
}

void BasePlayerTeenpatti::handle(const TableMessage& m) {
  const std::string& tag = m.tag();
  // A lambda, so the player id is read only in the branches that need it; several messages carry
  // none or more than one. A free chair answers false without reading anything.
  auto mine = [&] { return !player_id.empty() && m.text(P::PLAYER_ID) == player_id; };
  if (tag == S::ROOM_INFO) {
    onRoomInfo(m);
  } else if (tag == S::COLLECT_BOOT_AMOUNT) {
    if (mine()) CollectBootAmt(m);
  } else if (tag == S::CARDS_INFO) {
    onCardsInfo(m);
  } else if (tag == S::HAND) {
    if (!mine()) return;
    readCardsInto(m);
    for (std::size_t i = 0; i < CardValues.size(); ++i) {
      // Cards still unknown are passed over and their slots stay as they are, so a partly known
      // hand turns up only the cards it can.
      if (parseInt32(CardValues[i]).value_or(kNoCard) < 0) continue;
      Node* slot = cardSlot(int(i));
      if (!slot) throw std::runtime_error("no card slot " + std::to_string(i));
      slot->setActive(true);
      slot->img().picture = cardPicture(CardValues[i]);
    }
  } else if (tag == S::CARDS_INFO_NEW) {
    if (!mine()) return;
    readCardsInto(m);
    // Sets the faces and starts the joker animation; the loop after it then switches on the slots
    // whose codes are known.
    ShowUserCard();
    for (std::size_t i = 0; i < CardValues.size(); ++i)
      if (parseInt32(CardValues[i]).value_or(kNoCard) >= 0)
        if (Node* slot = cardSlot(int(i))) slot->setActive(true);
  } else if (tag == S::LAST_ACTION) {
    if (mine()) updatePlayerStatus(m.textOr(S::VALUE));
  } else if (tag == S::ROOM_BETTING) {
    onRoomBetting(m);
  } else if (tag == S::PLAYER_RESPONDED) {
    onPlayerResponded(m);
  } else if (tag == S::PLAYER_STATUS_CHANGE) {
    // The line belongs to the whole table, so it is set before the test for this seat's player.
    setLine(m);
    if (!mine()) return;
    Status = m.integer(P::PLAYER_STATUS);
    ChangePlayerStatus();
  } else if (tag == S::CARD_SEEN) {
    setLine(m);
    if (!mine()) return;
    Status = SEEN;
    ChangePlayerStatus();
    if (localSeat()) SeeCard();
  } else if (tag == S::BET_ACCEPTANCE) {
    setLine(m);
    // The test is on the message's player, not on this seat's, so each seat that hears the message
    // calls its own SeeCard hook.
    if (isLocalPlayer(m.text(P::PLAYER_ID)) && m.boolean(S::SIDE_SHOW_REQUEST)) SeeCard();
  } else if (tag == S::SIDE_SHOW_TRANSFER) {
    if (!localSeat()) return;
    const std::string to = m.text(S::SIDE_SHOW_TO_ID);
    const std::string from = m.text(S::SIDE_SHOW_FROM_ID);
    // The asking and the asked player both get a fresh turn timer, each on their own client,
    // because only the local seat gets this far and it must match one of the two ids.
    for (const std::string* id : {&to, &from})
      if (isLocalPlayer(*id)) {
        GameDelegateTeenPatti::showChaal();
        timerStart();
      }
  } else if (tag == S::SIDE_SHOW_CARD_SHOW) {
    onSideShowCardShow(m);
  } else if (tag == S::WINNER_PLAYER) {
    onWinner(m);
  } else if (tag == S::START_NEW_GAME) {
    hideSeeButton();
    // The last round's hand is gone: no backs until the next deal.
    CardValues.clear();
    jokerIndex = kNoCard;
    // Called after the hand and joker are cleared, so the hook finds the seat already without
    // cards.
    ResetGame();
    startRoutine(raysOff(), "raysOff");
  } else if (tag == S::TIP) {
    if (!mine()) return;
    GameControllerTeenPatti::TeenPatti_message = tipLine(shownName(m));
    // A refused tip comes back with the chips the server really holds.
    if (m.body().has(P::TOTAL_COINS)) showCoins(m.integer(P::TOTAL_COINS));
    SendTip();
    GameDelegateTeenPatti::ShowCollectBootSound();
  } else if (tag == S::PLAYER_LEFT_ROOM) {
    if (mine()) UserLeft();
  }
}

void BasePlayerTeenpatti::onRoomInfo(const TableMessage& m) {
  if (player_id.empty()) return;
  for (const WireReader& r : m.records(S::ROOM_DATA)) {
    if (r.text(P::PLAYER_ID) != player_id) continue;
    // Set before keepKnown runs, which asks whether the seat is in the round: a record that packs
    // the seat therefore replaces its known codes.
    Status = r.integer(P::PLAYER_STATUS);
    showCoins(r.integer(P::TOTAL_COINS));
    CardValues = keepKnown(readCards(r, P::CARD_PLAYER_ARRAY));
    ChangePlayerStatus();
    // The bet is not read from this record; the hook is simply given the figure the seat already
    // holds.
    UpdateCoin(Betcoin);
    return;
  }
}

void BasePlayerTeenpatti::onCardsInfo(const TableMessage& m) {
  setLine(m);
  // Ahead of the player test, since the dealing position is shared by the table and must be on
  // even when this chair is free.
  if (dealerCardPos) dealerCardPos->setActive(true);
  if (player_id.empty()) return;
  for (const WireReader& r : m.records(S::CARD_DATA)) {
    if (r.text(P::PLAYER_ID) != player_id) continue;
    jokerIndex = r.integer(S::JOKER);
    // A fresh deal, so the codes are taken as sent; merging with keepKnown could carry over cards
    // from an earlier hand.
    CardValues = readCards(r, P::CARD_PLAYER_ARRAY);
    startRoutine(dealAnimation(), "dealAnimation");
    return;
  }
}

void BasePlayerTeenpatti::onRoomBetting(const TableMessage& m) {
  // Runs in each seat that hears the message, since a turn passing to one player ends any other;
  // only the named seat starts its timer again below.
  StopTimer();
  if (player_id.empty() || m.text(P::PLAYER_ID) != player_id) return;
  showCoins(m.integer(P::TOTAL_COINS));
  timerStart();
  myTrun(m.integer(S::BET_AMOUNT));
}

void BasePlayerTeenpatti::onPlayerResponded(const TableMessage& m) {
  SoundPlay = false;
  StopTimer();
  if (player_id.empty() || m.text(P::PLAYER_ID) != player_id) return;
  // Every figure read before any is applied: a bad one changes nothing.
  const int betCoin = m.integer(P::BET_COIN);
  const int total = m.integer(P::TOTAL_COINS);
  const bool accepted = m.boolean(S::ACCEPTANCE);
  // The amount is read only for an accepted bet, so a refusal need not carry one. A refusal still
  // updates the chips and the round's bet, but no chip flies.
  const int bet = accepted ? m.integer(S::BET_AMOUNT) : 0;
  Betcoin = betCoin;
  // The chips after the bet, as the server holds them.
  showCoins(total);
  if (accepted) SendCoin(bet);
  UpdateCoin(Betcoin);
}

void BasePlayerTeenpatti::onSideShowCardShow(const TableMessage& m) {
  setLine(m);
  const std::string from = m.text(S::SIDE_SHOW_FROM_ID);
  const std::string to = m.text(S::SIDE_SHOW_TO_ID);
  // Only the two players of the side show see its cards.
  if (!isLocalPlayer(from) && !isLocalPlayer(to)) return;
  if (player_id.empty() || (player_id != from && player_id != to)) return;
  // Draws from the codes already in CardValues, since no cards are read from this message; unknown
  // ones keep their picture.
  ShowUserCard();
  CardSizeIncrease();
  if (localSeat()) {
    // Makes the delayed redraw take the seen case, which lays the backs and then the known faces
    // over them. The opponent's seat instead turns back to plain backs after ten seconds.
    Status = SEEN;
    startRoutine(redrawAfter(5.0), "sideShowRedraw");
  } else {
    startRoutine(backsAfter(10.0), "sideShowBacks");
  }
}

void BasePlayerTeenpatti::onWinner(const TableMessage& m) {
  if (DealSymbol) DealSymbol->setActive(false);
  // The round is over: no turn runs on, and no clock ticks for it.
  StopTimer();
  SoundPlay = false;
  // Up to the player test below, this applies to all seats hearing the message: unless the win is
  // of the direct type, each one turns up the cards it knows.
  if (m.textOr(S::TYPE) != S::DIRECT) {
    ShowUserCard();
    CardSizeIncrease();
  }
  if (player_id.empty() || m.text(P::PLAYER_ID) != player_id) return;
  if (Rays) Rays->setActive(true);
  // Guarded by itself so that a missing chip template does not cost the winner the rays, marker
  // and new coin figure that follow.
  guarded("winnings chip", [&] { WinnerAnimationStrip(m.integer(S::TOTAL_BET_AMOUNT)); });
  startRoutine(raysOff(), "raysOff");
  if (DealSymbol) DealSymbol->setActive(true);
  // Every winner's seat shows its new chips: the server's figure when the
  // message carries it, else the share added to what the seat held.
  guarded("winner's coins", [&] {
    // With no total in the message, a seat holding 490 that wins 30 shows 520.
    showCoins(m.body().has(P::TOTAL_COINS) ? m.integer(P::TOTAL_COINS)
                                           : addAmount(coin, m.integer(S::TOTAL_BET_AMOUNT)));
  });
  if (isLocalPlayer(player_id)) {
    GameDelegateTeenPatti::ShowClappingSound();
    Betcoin = 0;
    UpdateCoin(0);
  }
}

}  // namespace zv::teenpatti
