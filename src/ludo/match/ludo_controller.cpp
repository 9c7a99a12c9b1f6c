#include "ludo/match/ludo_controller.h"

#include <algorithm>

#include "app/player_details.h"
#include "ludo/match/ludo_color.h"
#include "ludo/match/ludo_delegate.h"
#include "ludo/match/ludo_outbox.h"
#include "platform/engine.h"
#include "platform/json_wire.h"
#include "wire/ludo/ludo_tags.h"

namespace zv::ludo {

using wire::ludo::LudoTags;

namespace {
bool shown(const Node* n) {
  return n && n->activeInHierarchy();
}
// A table seats four; a longer list is not a Ludo room.
constexpr std::size_t kMaxRoomEntries = 16;
bool practiceMatch(Preferences& p) {
  return p.getInt(app::keys::GAME_TYPE) == 3;
}
}  // namespace

// ---- LudoController -------------------------------------------------------------------

void LudoController::fields(Fields& f) {
  f.field("colorSelectionPanel", colorSelectionPanel);
  f.field("winnerPanel", winnerPanel);
  f.field("lossPanel", lossPanel);
  f.field("loading", loading);
  f.field("privateInfo", privateInfo);
  f.field("messagePanel", messagePanel);
  f.field("smileyPanel", smileyPanel);
  f.field("quitGamePanel", quitGamePanel);
  f.field("chatButton", chatButton);
  f.field("smileyButton", smileyButton);
  f.field("Loader", Loader);
  f.field("LoadingText", LoadingText);
  f.field("myColor", myColor);
  f.field("isGameStart", isGameStart);
}

void LudoController::awake() {
  isGameStart = false;
  listen<&LudoController::onSelectColorDone>(LudoDelegate::onSelectColorDone);
  listen<&LudoController::onReceivedServerMessage>(LudoDelegate::onReceivedServerMessage);
}

void LudoController::start() {
  engine().device().setSleepTimeout(-1);
  for (Node* n : {LoadingText, quitGamePanel, messagePanel, smileyPanel})
    guarded("start", [n] {
      if (!n) throw std::runtime_error("a screen panel is not bound");
      n->setActive(false);
    });
  // An online match is announced right away, while a practice match waits in StartGame until a
  // colour is known. Chat and smileys are shown only online.
  const bool online = !practiceMatch(prefs());
  if (online) LudoDelegate::startGame();
  for (Node* b : {chatButton, smileyButton})
    if (b) b->setActive(online);
}

bool LudoController::idle() const {
  return !shown(Loader);
}

void LudoController::fixedUpdate() {
  if (shown(Loader)) Loader->setRotation(Loader->rotation() - 5.f);
}

void LudoController::onSelectColorDone(Color, const std::string& tag, int number) {
  // One choice raises four of these events. For RED, "Player1" carries 1 and "Player2" carries 3;
  // reacting to the others would overwrite myColor and call StartGame again for each.
  if (tag != "Player1") return;
  myColor = number;
  // The seats turn with the local colour; so do the board's home columns and
  // centre, drawn once for each local colour.
  if (Node* board = scene().findByName("Board");
      board && board->image && !buttonName(number).empty())
    board->img().picture = "LudoImage/board_" + std::string(buttonName(number));
  StartGame();
}

void LudoController::onReceivedServerMessage(const std::string& sender, const std::string& text) {
  guarded("onReceivedServerMessage", [&] {
    WireReader m(text);
    if (!m.ok()) throw WireError("not a JSON object");
    const std::string tag = m.text(LudoTags::TAG);
    if (tag == LudoTags::START_DEAL && colorSelectionPanel) colorSelectionPanel->setActive(false);
    if (tag != LudoTags::ROOM_INFO) return;
    // A bad ROOM_DATA is colour selection's to report; the count just stays.
    if (m.has("ROOM_DATA") && m.at("ROOM_DATA").is_array() &&
        m.at("ROOM_DATA").size() <= kMaxRoomEntries) {
      seated_ = int(m.at("ROOM_DATA").size());
      showWaiting();
      // A public table may fill while the colour is still being chosen, so
      // the count shows from the first seat on.
      if (LoadingText && !isGameStart && !practiceMatch(prefs()) &&
          prefs().getInt(app::keys::ROOM_TYPE) == 1)
        LoadingText->setActive(true);
    }
    if (takeServerColor(m)) {
      // The seats were filled by their old colours: fill them again by the new.
      LudoDelegate::sendMessage(sender, text);
    }
  });
}

// A private table hides the colour choice once it is sent, so colour
// selection no longer hears the server; when the server gives the local
// player another colour before the deal (two players chose one colour at
// once), the seats take the server's colour instead of showing the wrong one.
bool LudoController::takeServerColor(const WireReader& m) {
  // Applies only between the local choice and the start of the game. While the selection panel is
  // shown, ColorSelection handles "ROOM_INFO" itself, and acting here too would assign the colour
  // twice.
  if (isGameStart || myColor <= 0 || shown(colorSelectionPanel)) return false;
  const std::string me = prefs().getString(app::PlayerDetails::ConnectionId);
  const Json& data = m.at("ROOM_DATA");
  if (me.empty() || !data.is_array()) return false;
  for (const Json& entry : data) {
    WireReader e = WireReader::of(entry);
    if (e.textOr("PLAYER_ID", "") != me) continue;
    const int color = e.integer("COLOR");
    // The first entry with the local id decides; an invalid or unchanged colour ends the search.
    if (color < RED || color > BLUE || color == myColor) return false;
    // Assigning also runs StartGame through the "Player1" event, so the new colour is sent to the
    // server as well.
    ColorSelection::colorAssign(color);
    return true;
  }
  return false;
}

void LudoController::StartGame() {
  if (practiceMatch(prefs())) {
    if (started_) return;
    if (myColor == 0) {
      // Its "Player1" event sets myColor and comes back here to start.
      ColorSelection::defaultColor();
      return;
    }
    started_ = true;
    LudoDelegate::startGame();
    if (colorSelectionPanel) colorSelectionPanel->setActive(false);
    return;
  }
  if (myColor <= 0) return;
  LudoOutbox::send(LudoOutbox::colorSelection(myColor));
  showWaiting();
  if (LoadingText) LoadingText->setActive(true);
  if (prefs().getInt(app::keys::ROOM_TYPE) != 1 && colorSelectionPanel)
    colorSelectionPanel->setActive(false);
}

std::string LudoController::waitingText(int seated, int seats) {
  if (seated <= 0) return "Waiting for players...";
  return "Waiting for players: " + std::to_string(seated) + " of " +
         std::to_string(std::max(seats, seated)) + " seated";
}

void LudoController::showWaiting() {
  if (LoadingText)
    LoadingText->setText(waitingText(seated_, prefs().getInt(app::keys::USER_LIMIT)));
}

void LudoController::showMessage() {
  if (messagePanel) messagePanel->setActive(!messagePanel->activeSelf());
}
void LudoController::showSmiley() {
  if (smileyPanel) smileyPanel->setActive(!smileyPanel->activeSelf());
}

// Leaves at once where no running match would be abandoned: on a result or colour panel and,
// online, also on the loading or private-table panels. In any other state it asks through
// quitGamePanel. Online, the connection is closed before the scene changes.
void LudoController::backAction() {
  if (practiceMatch(prefs())) {
    if (shown(winnerPanel) || shown(colorSelectionPanel))
      engine().loadScene("LobiScene");
    else if (quitGamePanel)
      quitGamePanel->setActive(true);
    return;
  }
  if (shown(lossPanel) || shown(winnerPanel) || shown(loading) || shown(privateInfo) ||
      shown(colorSelectionPanel)) {
    LudoOutbox::Disconnect();
    engine().loadScene("LobiScene");
  } else if (quitGamePanel) {
    quitGamePanel->setActive(true);
  }
}

// ---- ColorSelection ---------------------------------------------------------------------

void ColorSelection::fields(Fields& f) {
  f.field("Red", Red);
  f.field("Green", Green);
  f.field("Yellow", Yellow);
  f.field("Blue", Blue);
  f.field("colorButton", colorButton);
}

void ColorSelection::start() {
  Red = colorOf(RED);
  Green = colorOf(GREEN);
  Yellow = colorOf(YELLOW);
  Blue = colorOf(BLUE);
  // Filled in colour order, so the button of colour c sits at index c - 1, which onColorUsed
  // relies on. A name that is not found leaves a null entry, and onColorUsed skips those.
  if (colorButton.empty())
    for (int c = RED; c <= BLUE; ++c) colorButton.push_back(node().find(buttonName(c)));
}

void ColorSelection::awake() {
  listen<&ColorSelection::onColorUsed>(LudoDelegate::onColorUsed);
  listen<&ColorSelection::onReceivedServerMessage>(LudoDelegate::onReceivedServerMessage);
}

void ColorSelection::selectColor(const std::string& name) {
  if (const int c = colorOfButton(name)) {
    // Remembered before the seats are assigned, so the "ROOM_INFO" that confirms this choice is
    // not taken for a new colour.
    assigned_ = c;
    colorAssign(c);
  }
}

void ColorSelection::colorAssign(int c) {
  if (c < RED || c > BLUE) return;
  const auto seats = seatColors(c);
  for (std::size_t i = 0; i < seats.size(); ++i)
    LudoDelegate::selectColor(colorOf(seats[i]), kSeatTags[i], seats[i]);
}

void ColorSelection::onColorUsed(const std::string& name, int c) {
  if (c < RED || c > BLUE) return;
  // With two players, only the used colour and the one facing it stay in play. If RED (1) is used,
  // indexes 0 and 2 keep full opacity while 1 and 3 are disabled and dimmed.
  if (prefs().getInt(app::keys::USER_LIMIT) == 2) {
    for (int i = 0; i < int(colorButton.size()); ++i) {
      Node* b = colorButton[i];
      if (!b) continue;
      const bool pair = i == c - 1 || i == oppositeColor(c) - 1;
      b->btn().interactable = pair;
      b->img().color.a = pair ? 1.f : 0.5f;
    }
  }
  // Must follow the pair loop, which enables the used colour's own button; here it gets the
  // player's name and is disabled, leaving the facing colour to pick.
  if (std::size_t(c - 1) < colorButton.size() && colorButton[c - 1]) {
    Node* b = colorButton[c - 1];
    if (Node* t = b->find("Text")) t->setText(name);
    b->btn().interactable = false;
  }
}

void ColorSelection::onReceivedServerMessage(const std::string&, const std::string& text) {
  guarded("onReceivedServerMessage", [&] {
    WireReader m(text);
    if (!m.ok()) throw WireError("not a JSON object");
    if (m.text(LudoTags::TAG) != LudoTags::ROOM_INFO) return;
    const Json& data = m.at("ROOM_DATA");
    if (!data.is_array()) throw WireError("ROOM_DATA is not an array");
    if (data.size() > kMaxRoomEntries) throw WireError("ROOM_DATA has too many entries");
    const std::string me = prefs().getString(app::PlayerDetails::ConnectionId);
    for (const Json& entry : data) {
      WireReader e = WireReader::of(entry);
      const int color = e.integer("COLOR");
      if (color < 0) continue;
      LudoDelegate::usedColor(e.textOr("DISPLAY_NAME", ""), color);
      // The server confirming the colour the seats already have changes
      // nothing; assigning it again would only send it again, and a server
      // that answers each colour with a fresh "ROOM_INFO" would never stop.
      if (!me.empty() && e.textOr("PLAYER_ID", "") == me && color != assigned_ && color >= RED &&
          color <= BLUE) {
        assigned_ = color;
        colorAssign(color);
      }
    }
  });
}

// ---- QuitGameScript -----------------------------------------------------------------------

void QuitGameScript::start() {
  if (!msgText) msgText = node().find("Text");
  if (!msgText) return;
  msgText->setText(practiceMatch(prefs())
                       ? "Are you sure you want to leave the game."
                       : "Are you sure you want to leave the game.You will lose your money.");
}

void QuitGameScript::YesAction() {
  // Practice leaves through a local event. Online, the server is told while the socket is
  // connected; without a connection there is nobody to tell, so the scene is loaded directly. The
  // dialog closes in each case.
  if (practiceMatch(prefs()))
    LudoDelegate::leaveGame();
  else if (socketConnected)
    LudoOutbox::send(LudoOutbox::leaveGame());
  else
    engine().loadScene("MainLobby");
  node().setActive(false);
}

void QuitGameScript::NoAction() {
  node().setActive(false);
}

}  // namespace zv::ludo
