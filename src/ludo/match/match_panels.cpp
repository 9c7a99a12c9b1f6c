/*
 * Runs the panels around the Ludo board. The timer, chat and emoji panels set themselves up in
 * start and later hide their own nodes, on the last count or after a press. A chat or emoji press
 * goes from a cloned button through a bound callback to a LudoOutbox builder and on to
 * LudoOutbox::send, carrying the ConnectionId from the preferences. Sounds are driven by
 * LudoDelegate events instead, and the winner panel waits for a showWinner call.
 */
#include "ludo/match/match_panels.h"

#include "app/player_details.h"
#include "ludo/match/ludo_delegate.h"
#include "ludo/match/ludo_outbox.h"
#include "platform/engine.h"

namespace zv::ludo {

// ---- TimerScript ----------------------------------------------------------------------

void TimerScript::fields(Fields& f) {
  f.field("counter", counter);
  f.field("tim", tim);
}

void TimerScript::start() {
  tim = node().find("Text");
  if (!tim) {
    log().error("TimerScript", "the timer panel has no \"Text\"");
    return;
  }
  // One repeating invoke serves every countdown: it keeps running while the panel is hidden, so
  // startTimer only has to set a new count.
  invokeRepeating([this] { tick(); }, 1.0, 1.0);
}

void TimerScript::tick() {
  // Tests the value before the decrement, so the panel hides on the step from 1 to 0:
  // startTimer(3) gives 2, 1, then 0 and hidden. Later ticks take the count below zero without
  // matching again.
  if (counter-- == 1) node().setActive(false);
}

void TimerScript::update() {
  if (tim) tim->setText(std::to_string(counter));
}

void TimerScript::startTimer(int seconds) {
  node().setActive(true);
  counter = seconds;
}

// ---- MessagePanel -----------------------------------------------------------------------

void MessagePanel::fields(Fields& f) {
  f.field("message", message);
  f.field("cellSample", cellSample);
}

void MessagePanel::start() {
  Node* content = node().find("Viewport/Content");
  if (!cellSample || !content) {
    log().error("MessagePanel", "no row template or \"Viewport/Content\"");
    return;
  }
  for (const std::string& phrase : message) {
    Node& row = scene().clone(*cellSample, *content);
    row.setScale({1, 1, 1});
    row.setActive(true);
    if (Node* t = row.find("Text")) t->setText(phrase);
    Node* r = &row;
    // The row's click list may outlive this component, so bound() turns a late press into a no-op.
    row.btn().onClick.add(bound([this, r] { clickBtn(*r); }));
  }
}

void MessagePanel::clickBtn(Node& row) {
  // The phrase is read back from the pressed row, so what is sent is what the row shows; a row
  // without "Text" sends an empty value.
  Node* t = row.find("Text");
  const std::string text = t ? t->textValue() : std::string();
  LudoOutbox::send(LudoOutbox::message(prefs().getString(app::PlayerDetails::ConnectionId), text));
  node().setActive(false);
}

// ---- smileyScript -----------------------------------------------------------------------

void smileyScript::fields(Fields& f) {
  f.field("buttonSample", buttonSample);
}

void smileyScript::start() {
  if (prefs().getInt(app::keys::GAME_TYPE) == 3) {
    node().setActive(false);
    // Leaves before any button is cloned, and start runs once, so this game type never gets emoji
    // buttons.
    return;
  }
  node().setActive(true);
  if (!buttonSample) return;
  for (int i = 1; i <= kEmojiCount; ++i) {
    Node& b = scene().clone(*buttonSample, node());
    const std::string name = wire::ludo::emojiName(i);
    b.setScale({1, 1, 1});
    b.img().picture = name;
    // The node name is also the message payload: sendSmiley sends button.name(), so renaming a
    // button changes what other players receive.
    b.setName(name);
    b.setActive(true);
    Node* p = &b;
    b.btn().onClick.add(bound([this, p] { sendSmiley(*p); }));
  }
}

void smileyScript::sendSmiley(Node& button) {
  LudoOutbox::send(
      LudoOutbox::smiley(prefs().getString(app::PlayerDetails::ConnectionId), button.name()));
  node().setActive(false);
}

// ---- SoundScript --------------------------------------------------------------------------

void SoundScript::fields(Fields& f) {
  f.field("GotiSound", GotiSound);
  f.field("DiceSound", DiceSound);
  f.field("closeSound", closeSound);
  f.field("TurnSound", TurnSound);
  f.field("ClappingSound", ClappingSound);
  f.field("safePlaceSound", safePlaceSound);
  f.field("backGroundSound", backGroundSound);
}

std::string SoundScript::effectsPlayer() const {
  // Both player names derive from this node's path and differ only in the suffix, so stopping an
  // effect leaves the music alone.
  return node().path() + "#0";
}
std::string SoundScript::musicPlayer() const {
  return node().path() + "#1";
}

bool SoundScript::soundOn() const {
  return prefs().getInt(app::keys::Sound) == 1;
}

void SoundScript::start() {
  // The music follows the sound setting as it is at start, whereas effect() and clap() read it
  // again at each play.
  if (soundOn())
    engine().audio().play(musicPlayer(), backGroundSound, 1.f, true);
  else
    engine().audio().stop(musicPlayer());
}

void SoundScript::awake() {
  // Declared once here; the engine attaches these handlers only while the component is enabled, so
  // a hidden sound node plays no effects. A token win and a clap event both end in clap().
  listen<&SoundScript::onDiceSound>(LudoDelegate::onDiceSound);
  listen<&SoundScript::onClappingSound>(LudoDelegate::onGotiWin);
  listen<&SoundScript::onClapSound>(LudoDelegate::onClapSound);
  listen<&SoundScript::onTurnChange>(LudoDelegate::onTurnChange);
  listen<&SoundScript::onGotiSound>(LudoDelegate::onGotiSound);
  listen<&SoundScript::onSafePlaceSound>(LudoDelegate::onSafePlaceSound);
  listen<&SoundScript::onCloseGoti>(LudoDelegate::onCutGoti);
}

void SoundScript::effect(const std::string& clip) {
  if (soundOn()) engine().audio().play(effectsPlayer(), clip, 1.f, false);
}

void SoundScript::clap() {
  if (!soundOn()) return;
  // Ends the effect in progress explicitly before the clap, a step that effect() leaves out.
  engine().audio().stop(effectsPlayer());
  engine().audio().play(effectsPlayer(), ClappingSound, 1.f, false);
}

void SoundScript::onDiceSound() {
  effect(DiceSound);
}
void SoundScript::onClappingSound(int, const std::string&) {
  clap();
}
void SoundScript::onClapSound() {
  clap();
}
void SoundScript::onGotiSound() {
  effect(GotiSound);
}
void SoundScript::onSafePlaceSound() {
  effect(safePlaceSound);
}
void SoundScript::onCloseGoti() {
  effect(closeSound);
}

void SoundScript::onTurnChange(const std::string& id) {
  // The turn sound is played for every seat's turn, but only the local player's own turn vibrates.
  // Vibration has its own setting and still works with sound off.
  effect(TurnSound);
  // The device's vibration service stands for the phone's vibrator; elsewhere it does nothing.
  if (id == prefs().getString(app::PlayerDetails::ConnectionId) &&
      prefs().getInt(app::keys::VIBRATION_ON) == 1)
    engine().device().vibrate();
}

// ---- WinnerClass ----------------------------------------------------------------------------

void WinnerClass::fields(Fields& f) {
  f.field("winnerPlayer", winnerPlayer);
  f.field("winnerLogo", winnerLogo);
}

void WinnerClass::awake() {
  // Looked up by child name, replacing whatever the fields held before. The children are found
  // only once the panel has first become active, so activate it before calling showWinner, which
  // skips a part whose pointer is null.
  winnerLogo = node().find("Trophy");
  winnerPlayer = node().find("PlayerName");
  if (!winnerLogo || !winnerPlayer)
    log().error("WinnerClass", "the winner panel needs \"Trophy\" and \"PlayerName\"");
}

void WinnerClass::showWinner(const std::string& name, bool) {
  if (winnerPlayer) {
    if (Node* t = winnerPlayer->find("Text")) t->setText(name);
  }
  if (winnerLogo) winnerLogo->img().picture = "LudoImage/Trophy";
}

}  // namespace zv::ludo
