/*
 * Runs the table screen on two inputs: room messages from the hub and replies from the account
 * backend. A message first prompts a games-running check, then handle() picks a branch by its tag,
 * unless a player sent it. Seating depends on the local chair kept in the preferences, so
 * onRoomInfo() stores that chair before it seats the others. Handlers that have something to say
 * write the shared TeenPatti_message, and fixedUpdate() copies it to the label. Once a reply says
 * the games have stopped, leaving_ is set and no further check starts.
 */
#include "teenpatti/table/game_scene_teenpatti.h"

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "teenpatti/table/current_player_teenpatti.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/opponent_player_teenpatti.h"
#include "teenpatti/table/send_amount_teenpatti.h"
#include "teenpatti/table/side_show_popup.h"
#include "teenpatti/table/table_message.h"
#include "teenpatti/table/tags_teenpatti.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;
using S = ServerTagsTeenpatti;
using P = PlayerTagsTeenPatti;
using T = TagsTeenpatti;

namespace {
void show(Node* n, bool on) {
  if (n) n->setActive(on);
}
// Asks about the whole hierarchy, so a node under a hidden parent counts as not shown.
bool shown(const Node* n) {
  return n && n->activeInHierarchy();
}
bool privateTable() {
  return GameControllerTeenPatti::GameType == T::PRIVATE;
}
// Tags that name a seat's player in "PLAYER_ID".
bool namesSeat(const std::string& tag) {
  for (const char* t : {S::COLLECT_BOOT_AMOUNT, S::ROOM_BETTING, S::PLAYER_RESPONDED,
                        S::LAST_ACTION, S::PLAYER_STATUS_CHANGE, S::CARD_SEEN, S::HAND,
                        S::CARDS_INFO_NEW, S::TIP, S::PLAYER_LEFT_ROOM, S::WINNER_PLAYER})
    if (tag == t) return true;
  return false;
}
// handle() drops a tag that is not listed here before it reaches any branch, so a new branch needs
// its tag added here as well. Some listed tags, such as WINNER_PLAYER, have no branch in handle();
// listing them keeps them from being logged as unknown.
bool knownTag(const std::string& tag) {
  for (const char* t : {S::ROOM_INFO,
                        S::COLLECT_BOOT_AMOUNT,
                        S::CARDS_INFO,
                        S::ROOM_BETTING,
                        S::PLAYER_RESPONDED,
                        S::LAST_ACTION,
                        S::PLAYER_STATUS_CHANGE,
                        S::CARD_SHOW_REQUEST,
                        S::CARD_SEEN,
                        S::BET_ACCEPTANCE,
                        S::SIDE_SHOW_TRANSFER,
                        S::SIDE_SHOW_CARD_SHOW,
                        S::PLAYER_DECLINED_SIDE_SHOW,
                        S::PLAYER_ASKED_FOR_SHOW,
                        S::POT_LIMIT_REACHED,
                        S::WINNER_PLAYER,
                        S::START_NEW_GAME,
                        S::HAND,
                        S::CARDS_INFO_NEW,
                        S::TIP,
                        S::PLAYER_LEFT_ROOM,
                        S::ASK_VARIATION,
                        S::GAME_VARIATION,
                        S::JOKER_CARD,
                        S::PROFIT_LOSS,
                        S::GAME_REQUEST})
    if (tag == t) return true;
  return false;
}
constexpr float kProfitRise = 100;  // design pixels
constexpr double kProfitSeconds = 2.0;
}  // namespace

void GameSceneTeenpatti::fields(Fields& f) {
  f.field("MessageText", MessageText);
  f.field("maintenancePanel", maintenancePanel);
  f.field("MaintenanceText", MaintenanceText);
  f.field("SideShowPopUp", sideShowPopUp);
  f.field("OpponentPlayers", OpponentPlayers);
  f.field("RoomDetail", RoomDetail);
  f.field("CreateTablePanel", CreateTablePanel);
  f.field("JoinTablePanel", JoinTablePanel);
  f.field("QuitGamePanel", QuitGamePanel);
  f.field("Closepanel", Closepanel);
  f.field("GameMenu", GameMenu);
  f.field("WaitingPanel", WaitingPanel);
  f.field("RoomStrip", RoomStrip);
  f.field("leftPanel", leftPanel);
  f.field("gameTypeText", gameTypeText);
  f.field("infoPanel", infoPanel);
  f.field("currentPlayer", currentPlayer);
  f.field("addCoinPanel", addCoinPanel);
  f.field("historyPanel", historyPanel);
  f.field("profitText", profitText);
  f.field("joker", joker);
  f.field("initPosProfitText", initPosProfitText);
  f.readOnly("TeenPatti_message", GameControllerTeenPatti::TeenPatti_message);
  f.readOnly("checking", checking_ ? "true" : "false");
}

// Chair 1 seen from local chair 4 gives 1 - 4 = -3, and adding the six chairs makes it seat 3. One
// addition is enough as long as both chairs come from the same range of six.
int GameSceneTeenpatti::seatNumber(int tablePos, int myPosition) {
  int seat = tablePos - myPosition;
  if (seat < 0) seat += kChairs;
  return seat;
}

// Values count from 1, so 4 reads names[3], "Joker". 0 and 7 both give an empty string, which
// handle() takes as the sign to leave the label alone.
const char* GameSceneTeenpatti::variationName(int value) {
  static const char* const names[] = {"Classic", "Muflis", "Royal", "Joker", "Hukum", "AK47"};
  return value >= 1 && value <= 6 ? names[value - 1] : "";
}

std::string GameSceneTeenpatti::localId() const {
  return prefs().getString(app::PlayerDetails::PLAYER_ID);
}

// ---- lifecycle --------------------------------------------------------------------------

void GameSceneTeenpatti::awake() {
  listen<&GameSceneTeenpatti::onRecivedMassage>(GameDelegateTeenPatti::onRecivedMassage);
}

void GameSceneTeenpatti::onEnable() {
  show(joker, false);
  // Checking on each showing lets a stop be noticed without waiting for a room message.
  checkGamesRunning();
}

void GameSceneTeenpatti::start() {
  for (Node* n : {joker, addCoinPanel, infoPanel, leftPanel, historyPanel, maintenancePanel})
    show(n, false);
  engine().device().setSleepTimeout(-1);
  // The resting place is taken before profitRoutine() ever moves the label. Each new figure starts
  // from here, so repeated figures do not drift up or down the screen.
  if (profitText) initPosProfitText = profitText->position();
  // Panels and seats are hidden in separate guarded blocks: an unbound panel ends only the rest of
  // its own loop, and the seats and the private-table setup below still get their turn.
  guarded("start panels", [this] {
    for (Node* n : {sideShowPopUp ? &sideShowPopUp->node() : nullptr, CreateTablePanel,
                    JoinTablePanel, QuitGamePanel, Closepanel, GameMenu, WaitingPanel}) {
      if (!n) throw std::runtime_error("a table panel is not bound");
      n->setActive(false);
    }
  });
  guarded("start seats", [this] {
    for (OpponentPlayerTeenpatti* seat : OpponentPlayers) {
      if (!seat) throw std::runtime_error("an opponent seat is not bound");
      seat->node().setActive(false);
    }
  });
  // This has to follow the hiding above, because it opens again one of the panels that were just
  // hidden.
  if (privateTable()) {
    if (GameControllerTeenPatti::PrivateGameType == T::CREATE_PRIVATE_TABLE) {
      show(CreateTablePanel, true);
    } else if (GameControllerTeenPatti::PrivateGameType == T::JOIN_PRIVATE_TABLE) {
      show(WaitingPanel, false);
      show(JoinTablePanel, true);
    }
  } else {
    show(RoomStrip, false);
  }
  // Without a chosen variation the game type is sent at once; it is the same message that answers
  // ASK_VARIATION in handle().
  if (!GameControllerTeenPatti::variation)
    TeenPattiOutbox::send(TeenPattiOutbox::sendGameType(localId(), 1));
}

void GameSceneTeenpatti::fixedUpdate() {
  if (privateTable() && RoomDetail)
    RoomDetail->setText("ROOM ID : " + prefs().getString(app::GetPlayerDetailsTags::ROOM_ID));
  if (engine().input().backPressed()) {
    // One press takes one step back: an open menu is closed first, and only a press with the menu
    // hidden brings up the quit panel.
    if (shown(GameMenu)) {
      show(GameMenu, false);
      show(Closepanel, false);
    } else {
      show(QuitGamePanel, true);
    }
  }
  // Copied on every tick, so a handler only has to assign the shared string and need not know the
  // label.
  if (MessageText) MessageText->setText(GameControllerTeenPatti::TeenPatti_message);
}

// ---- controls -------------------------------------------------------------------------------

void GameSceneTeenpatti::showAddCoinPanel() {
  show(addCoinPanel, true);
}
void GameSceneTeenpatti::showHistory() {
  show(historyPanel, true);
}
void GameSceneTeenpatti::Info() {
  show(infoPanel, true);
}
void GameSceneTeenpatti::Left() {
  show(leftPanel, true);
}
void GameSceneTeenpatti::CloseButtonAction() {
  show(GameMenu, false);
  show(Closepanel, false);
}
// This only asks and blanks the label. The figure is written by handle() when a PROFIT_LOSS
// message naming the local player arrives.
void GameSceneTeenpatti::showMyProfit() {
  TeenPattiOutbox::send(TeenPattiOutbox::getMyProfitAndLoss(localId()));
  if (profitText) profitText->setText("");
}
void GameSceneTeenpatti::Invite() {
  if (GameControllerTeenPatti::PrivateGameType == T::CREATE_PRIVATE_TABLE)
    show(CreateTablePanel, true);
}

// ---- games-running check ----------------------------------------------------------------

void GameSceneTeenpatti::checkGamesRunning() {
  if (leaving_) return;
  // Replies act one at a time: a message that arrives while a check waits
  // starts one more check when that one ends, so every message is still
  // followed by a check and a busy table never has more than one in flight.
  if (checking_) {
    // A flag and not a count: five messages during one wait lead to a single further check.
    checkAgain_ = true;
    return;
  }
  checking_ = true;
  // The backend answers account requests only with the session's token.
  const FormFields form = {{"TAG", "GET_COIN"},
                           {"username", prefs().getString(app::PlayerDetails::PLAYER_USERNAME)},
                           {"token", prefs().getString(app::PlayerDetails::PLAYER_TOKEN)}};
  own(engine().http().postForm(engine().settings().accountUrl, form,
                               [this](const HttpResponse& r) { onGamesRunning(r); }));
}

void GameSceneTeenpatti::onGamesRunning(const HttpResponse& r) {
  // Cleared first and outside the guarded block. If a bad reply left it set, each later call would
  // only set checkAgain_ and no request would go out again.
  checking_ = false;
  guarded("games running", [&] {
    // A failed request, or below it a body that is no JSON object or a status other than "OK",
    // says nothing about the games, so the player stays at the table.
    if (!r.ok) return;
    // With exceptions turned off, a malformed body parses to a discarded value, which the
    // is_object() test then rejects.
    const Json reply = Json::parse(r.body, nullptr, false);
    if (!reply.is_object() || WireReader::asText(reply.value("status", Json())) != "OK") return;
    const Json& data = reply.contains("data") ? reply["data"] : Json();
    if (!data.is_array() || data.empty() || !data[0].is_object())
      throw WireError("the reply has no data");
    const WireReader first = WireReader::of(data[0]);
    // Only 1 means the games run; any other number read here leads to leaveForStop().
    if (first.integer("game_running") == 1) {
      // The balance shown at the top is the backend's: chips taken to the
      // table or added to it come off it there.
      if (const std::string coins = first.textOr("balance", ""); !coins.empty()) {
        if (auto* top = scene().root().findComponentInChildren<SendAmountTeenPatti>())
          top->showBalance(coins);
      }
      return;
    }
    leaveForStop(first.textOr("stop_reason", ""));
  });
  // The reply just handled may have set leaving_, in which case the check still owed is dropped.
  // The flag is cleared before the call, so that it stands only for messages arriving during the
  // new check.
  if (checkAgain_ && !leaving_) {
    checkAgain_ = false;
    checkGamesRunning();
  }
}

void GameSceneTeenpatti::leaveForStop(const std::string& reason) {
  // Set before anything else, so that messages still coming in while the table is being left start
  // no more checks.
  leaving_ = true;
  show(maintenancePanel, true);
  // The leave message needs the connection, so it has to go out before Disconnect().
  TeenPattiOutbox::send(TeenPattiOutbox::LeftRoom(localId()));
  TeenPattiOutbox::Disconnect();
  engine().loadScene("MainLobby");
  if (MaintenanceText) MaintenanceText->setText(reason);
}

// ---- messages -------------------------------------------------------------------------------

void GameSceneTeenpatti::onRecivedMassage(const std::string& sender, const std::string& msg) {
  // Comes before the message is parsed, so one that turns out unreadable, or is dropped because a
  // player sent it, still prompts a check.
  checkGamesRunning();
  guarded("onRecivedMassage", [&] {
    const TableMessage m(sender, msg);
    if (m.fromPlayer()) {
      log().warn("GameSceneTeenpatti",
                 "\"" + m.tag() + "\" from player " + sender + " dropped: only the room speaks");
      return;
    }
    handle(m);
  });
}

// Serves the log only: handle() goes on with the message whether or not a seat holds the player.
// Messages without a player id are passed over, since there is nothing to compare.
void GameSceneTeenpatti::reportUnknownPlayer(const TableMessage& m) {
  if (!namesSeat(m.tag()) || !m.body().has(P::PLAYER_ID)) return;
  const std::string id = m.text(P::PLAYER_ID);
  if (!BasePlayerTeenpatti::isSeated(id))
    log().warn("GameSceneTeenpatti",
               "\"" + m.tag() + "\" names player \"" + id + "\", whom no seat holds");
}

void GameSceneTeenpatti::handle(const TableMessage& m) {
  const std::string& tag = m.tag();
  if (!knownTag(tag)) {
    log().warn("GameSceneTeenpatti", "unknown tag \"" + tag + "\" ignored");
    return;
  }
  reportUnknownPlayer(m);
  auto line = [&] { GameControllerTeenPatti::TeenPatti_message = m.textOr(S::ROOM_MESSAGE); };
  if (tag == S::ROOM_INFO) {
    onRoomInfo(m);
  } else if (tag == S::ROOM_BETTING) {
    // The show panel is hidden whoever is to bet; the turn event is raised only when the message
    // names the local player.
    GameDelegateTeenPatti::hideShowPanel();
    if (m.text(P::PLAYER_ID) == localId()) GameDelegateTeenPatti::turnChange();
  } else if (tag == S::SIDE_SHOW_TRANSFER) {
    // A request addressed to another player opens nothing here. For the local player the asker's
    // id is handed to the popup together with the text.
    if (m.text(S::SIDE_SHOW_TO_ID) != localId() || !sideShowPopUp) return;
    const std::string asker = m.text(S::SIDE_SHOW_FROM_ID);
    sideShowPopUp->node().setActive(true);
    sideShowPopUp->showData(m.textOr(S::ROOM_MESSAGE), asker);
  } else if (tag == S::PLAYER_ASKED_FOR_SHOW) {
    line();
    GameDelegateTeenPatti::showChaal();
  } else if (tag == S::PLAYER_DECLINED_SIDE_SHOW || tag == S::POT_LIMIT_REACHED) {
    line();
  } else if (tag == S::COLLECT_BOOT_AMOUNT) {
    // Guarded on its own, so that a missing private panel does not keep the boot amount below from
    // being stored and collected.
    guarded("hide private panels", [this] {
      if (!CreateTablePanel || !JoinTablePanel)
        throw std::runtime_error("a private panel is missing");
      CreateTablePanel->setActive(false);
      JoinTablePanel->setActive(false);
    });
    const std::int32_t boot = m.integer(S::BOOT_AMOUNT);
    // Stored before the event is raised, so a listener that reads the preference finds the new
    // amount.
    prefs().setInt(app::keys::COLLECT_BOOT_AMOUNT, boot);
    GameDelegateTeenPatti::collectAmount(boot);
    show(joker, false);
  } else if (tag == S::GAME_VARIATION) {
    const std::int32_t v = m.integer(S::VALUE);
    prefs().setInt(T::VARIATION, v);
    // A value without a name has still been stored above; only the label keeps its last text.
    if (const char* name = variationName(v); *name && gameTypeText) gameTypeText->setText(name);
  } else if (tag == S::ASK_VARIATION) {
    if (m.text(P::PLAYER_ID) == localId())
      TeenPattiOutbox::send(TeenPattiOutbox::sendGameType(localId(), 1));
  } else if (tag == S::TIP) {
    // A tip by a player no seat holds still thanks someone by name.
    const std::string id = m.text(P::PLAYER_ID);
    if (!BasePlayerTeenpatti::isSeated(id))
      GameControllerTeenPatti::TeenPatti_message =
          BasePlayerTeenpatti::tipLine(m.textOr(P::DISPLAY_NAME));
  } else if (tag == S::JOKER_CARD) {
    log().info("GameSceneTeenpatti", "joker card " + std::to_string(m.integer(S::VALUE)));
  } else if (tag == S::PROFIT_LOSS) {
    if (m.text(P::PLAYER_ID) != localId() || !profitText) return;
    const std::int32_t v = m.integer(S::VALUE);
    profitText->setText(std::to_string(v));
    profitText->setPosition(initPosProfitText);
    // A new figure can arrive while the last one is still fading. Without this stop, two routines
    // would write the label's colour in turn.
    if (profit_) stopRoutine(profit_);
    // Zero counts as a profit: it rises in green, and only a negative figure sinks in red.
    profit_ = startRoutine(profitRoutine(v >= 0), "profit");
  }
}

// Goes through the records twice because the local player's record may come after the others,
// while every seat number is counted from the local chair. The first pass stores that chair and
// the second seats the opponents. If the first pass finds no local record or fails, the second
// works with the chair stored earlier.
void GameSceneTeenpatti::onRoomInfo(const TableMessage& m) {
  show(WaitingPanel, false);
  const std::vector<WireReader> records = m.records(S::ROOM_DATA);
  const std::string me = localId();
  guarded("ROOM_INFO local player", [&] {
    for (const WireReader& r : records) {
      if (r.text(P::PLAYER_ID) != me) continue;
      const std::int32_t coins = r.integer(P::TOTAL_COINS);
      // Shown before the chair is read, so a record with an unusable chair still updates the
      // coins.
      if (currentPlayer) currentPlayer->showCoins(coins);
      prefs().setInt(app::keys::MY_POSITION, readChair(r, P::TABLE_POS));
      return;
    }
  });
  // Each record on its own: one that cannot be seated (a chair out of range,
  // no id) is logged and skipped, and the others still sit down.
  for (const WireReader& r : records)
    guarded("ROOM_INFO seating", [&] {
      const std::string id = r.text(P::PLAYER_ID);
      if (id == me) return;
      // A player already shown at a seat keeps it, so a repeated ROOM_INFO neither seats them
      // twice nor passes their record to the seat again.
      for (OpponentPlayerTeenpatti* s : OpponentPlayers)
        if (s && s->node().activeInHierarchy() && s->player_id == id) return;
      seatPlayer(r.raw(), readChair(r, P::TABLE_POS));
    });
}

// Finds a seat by its node's name, not by its place in OpponentPlayers, so the order of that list
// does not matter. The scene's node names do: after a rename the seat is no longer found and its
// chair stays empty.
OpponentPlayerTeenpatti* GameSceneTeenpatti::opponentSeat(int number) const {
  const std::string name = "Opponent_" + std::to_string(number);
  for (OpponentPlayerTeenpatti* s : OpponentPlayers)
    if (s && s->node().name() == name) return s;
  return nullptr;
}

void GameSceneTeenpatti::seatPlayer(const Json& record, int tablePos) {
  // With the local player in chair 2, chair 5 becomes seat 3 and is looked up as "Opponent_3".
  // Chair 2 itself gives 0, the case the warning below describes.
  const int seat = seatNumber(tablePos, prefs().getInt(app::keys::MY_POSITION));
  OpponentPlayerTeenpatti* s = opponentSeat(seat);
  if (!s) {
    log().warn("GameSceneTeenpatti", "chair " + std::to_string(tablePos) +
                                         " is the local chair: that player is not seated");
    return;
  }
  s->node().setActive(true);
  s->updateUserData(record);
}

// Moves the label away from its resting place while fading it out. The tween system does the
// moving and this loop only the fading; both last kProfitSeconds.
Routine GameSceneTeenpatti::profitRoutine(bool rising) {
  Node& t = *profitText;
  const Color from = rising ? Color::green() : Color::red();
  t.label().color = from;
  Vec3 to = initPosProfitText;
  to.y += rising ? kProfitRise : -kProfitRise;
  // A move begun for an earlier figure runs outside this routine, so stopping the routine does not
  // end it. Left alive, it would compete with the new move for the label's position.
  scene().tweens().kill(t);
  scene().tweens().move(t, to, kProfitSeconds);
  for (double e = 0.01; e < kProfitSeconds; e += engine().deltaTime()) {
    Color c = from;
    // The opacity falls in a straight line: after 1 of the 2 seconds it is 1 - 1 / 2, half of
    // where it began.
    c.a = from.a * float(1 - e / kProfitSeconds);
    t.label().color = c;
    co_await nextFrame();
  }
  // The loop ends on the first frame at or past the full time and seldom lands on exactly zero, so
  // the last trace of the text is removed here.
  Color end = from;
  end.a = 0;
  t.label().color = end;
}

}  // namespace zv::teenpatti
