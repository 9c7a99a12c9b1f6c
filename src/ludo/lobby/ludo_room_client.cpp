/*
 * Takes the player from a fresh match screen to a subscribed table as a chain of requests and
 * callbacks. step_ names the request in flight; the four matchmaking callbacks drop an answer that
 * does not match it, then clear it and either start the next request or schedule a retry. A public
 * table goes from Search to Subscribe, a created one from Create through JoinCreated to Subscribe,
 * a typed code from JoinCode to Subscribe. The stored room and game types choose the path, so they
 * must be in the store before start runs. Once subscribed, the client filters the room's chat and
 * hands it to the match screen.
 */
#include "ludo/lobby/ludo_room_client.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/player_details.h"
#include "app/session.h"
#include "ludo/lobby/error_message_panel.h"
#include "ludo/lobby/private_table.h"
#include "ludo/match/ludo_controller.h"
#include "ludo/match/ludo_delegate.h"
#include "platform/engine.h"
#include "platform/json_wire.h"
#include "wire/ludo/ludo_tags.h"

namespace zv::ludo {

namespace keys = app::keys;
using app::PlayerDetails;

namespace {
constexpr Color kYellow{1, 0.92f, 0.016f, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr const char* kRetryMessage = "Unable to create a table. Trying again...";
constexpr const char* kWrongCode = "Room ID not found.please try again?";

// The client that installed the outbox's sender, so that only it removes it.
const LudoRoomClient* installedBy = nullptr;

// Cuts spaces, tabs and line ends from both ends; text of nothing else gives "". For "  12 " the
// first kept index is 2 and the last 3, so 3 - 2 + 1 = 2 characters remain.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
}  // namespace

void LudoRoomClient::fields(Fields& f) {
  f.field("appKey", appKey);
  f.field("ipAddress", ipAddress);
  f.field("port", port);
  f.field("roomID", roomID);
  f.field("privateGame", privateGame);
  f.field("newRoomID", newRoomID);
  f.field("roomInfoPanel", roomInfoPanel);
  f.field("loadingGameScreen", loadingGameScreen);
  f.field("ConnectionImage", ConnectionImage);
  f.field("errorPanel", errorPanel);
  f.readOnly("socketConnected", socketConnected ? "true" : "false");
  f.readOnly("ServerMessage", ServerMessage);
  f.readOnly("failures", std::to_string(failures_));
}

// Connection opens the link with the key, host and port read here, so values set in these fields
// earlier are replaced.
void LudoRoomClient::awake() {
  listen<&LudoRoomClient::onGamePlayStart>(LudoDelegate::onGamePlayStart);
  const GameService s = engine().settings().service(wire::ludo::kGame);
  appKey = s.appKey;
  ipAddress = s.roomHost;
  port = s.roomPort;
}

bool LudoRoomClient::practice() const {
  return prefs().getInt(keys::GAME_TYPE) == 3;
}

// Takes null, so a panel the layout lacks is skipped and callers need no check of their own.
void LudoRoomClient::show(Node* n, bool on) {
  if (n) n->setActive(on);
}

void LudoRoomClient::setIndicator(Color c) {
  if (ConnectionImage) ConnectionImage->img().color = c;
}

void LudoRoomClient::start() {
  LudoController::isGameStart = false;
  socketConnected = false;  // a new screen has no connection yet
  // The nodes are looked up before the practice check and Connection below, since both act on
  // them. The private page shows at once for room type 2, even though its buttons may be pressed
  // before the link is up; such presses are kept.
  guarded("start", [this] {
    Node& n = node();
    privateGame = n.find("PrivateTablePage");
    newRoomID = privateGame ? privateGame->find("InputField") : nullptr;
    roomInfoPanel = n.find("PrivateRoomInfo");
    loadingGameScreen = n.find("LoadingGamePanel");
    ConnectionImage = n.find("ConnectionImage");
    errorPanel = n.find("ErrorMessagePanel");
    setIndicator(kYellow);
    show(loadingGameScreen, true);
    ServerMessage = "Connecting with server";
    show(privateGame, prefs().getInt(keys::ROOM_TYPE) == 2);
    show(roomInfoPanel, false);
  });
  if (practice()) {
    show(roomInfoPanel, false);
    show(privateGame, false);
    // Zero alpha makes the indicator invisible, as there is no connection whose state it could
    // show.
    if (ConnectionImage) ConnectionImage->img().color.a = 0;
    HideLoading();
    return;
  }
  Connection();
}

void LudoRoomClient::onDestroy() {
  // The outbox is shared by the whole process. If another client has installed its own sender
  // since, clearing it here would cut that client off from its room.
  if (installedBy != this) return;
  LudoOutbox::sender = nullptr;
  LudoOutbox::disconnecter = nullptr;
  installedBy = nullptr;
}

// ---- connecting -----------------------------------------------------------------------

void LudoRoomClient::Connection() {
  if (practice()) return;  // the practice match makes no connection at all
  show(loadingGameScreen, true);
  ServerMessage = "Connecting with server";
  setIndicator(kYellow);
  // A retry left from the previous connection would otherwise fire into the new one, and a
  // leftover step_ would make createTable and joinCode ignore the player.
  stopMatchmaking();
  // Connecting again on the same client keeps the functions already installed; a client that finds
  // another's replaces them and becomes the one that must remove them.
  if (installedBy != this) {
    LudoOutbox::sender = bound([this](const std::string& text) { link_.send(text); });
    LudoOutbox::disconnecter = bound([this] { disconnectNow(); });
    installedBy = this;
  }
  // The session token authenticates the user name on the room server.
  link_.open({appKey, ipAddress, port}, prefs().getString(PlayerDetails::ConnectionId),
             prefs().getString(PlayerDetails::PLAYER_TOKEN));
}

// Recovering turns the flag off but leaves step_ and a kept press alone, because the session may
// still come back. Idle and Closed leave the indicator's colour as it was.
void LudoRoomClient::onLinkState(LinkState state) {
  socketConnected = state == LinkState::Connected;
  switch (state) {
    case LinkState::Connecting:
    case LinkState::Recovering:
      setIndicator(kYellow);
      break;
    case LinkState::Connected:
      setIndicator(kGreen);
      break;
    case LinkState::Failed:
      setIndicator(kRed);
      // Whatever was under way or kept died with the connection.
      stopMatchmaking();
      pending_ = Pending::None;
      pendingCode_.clear();
      break;
    case LinkState::Idle:
    case LinkState::Closed:
      break;
  }
}

// The link has set the indicator and socketConnected, and recovers a lost
// connection itself; the restored room membership needs nothing sent again.
void LudoRoomClient::onConnectDone(int result) {
  // Room type 1 goes straight on to the search, with the loading screen still up. Other types wait
  // for the player, so the loading screen gives way to the page and a press kept during connecting
  // is carried out. A recovered or still recoverable connection changes nothing here. The
  // remaining results set a status text and schedule no retry.
  guarded("onConnectDone", [&] {
    switch (result) {
      case RoomResult::Success:
        if (prefs().getInt(keys::ROOM_TYPE) == 1) {
          searchTable();
        } else {
          HideLoading();
          carryOutPending();
        }
        return;
      case RoomResult::Recovered:
      case RoomResult::LostRecoverable:
        return;
      default:
        break;
    }
    if (result == RoomResult::AuthError)
      ServerMessage = "Please try to connect after some time.";
    else if (result == RoomResult::BadRequest)
      ServerMessage = "Please check your internet connection";
    else
      ServerMessage = "Unable to conncet with server.";
    // The status line belongs to the loading screen, which a private table may already have
    // hidden, so it is shown again for the message to be seen.
    show(loadingGameScreen, true);
  });
}

void LudoRoomClient::onDisconnectDone(int result) {
  socketConnected = false;
  log().info("LudoRoomClient", "disconnected: result " + std::to_string(result));
}

// With step_ back at None, a late answer to the abandoned request is ignored by its callback. A
// retry_ of 0 means that no retry is waiting.
void LudoRoomClient::stopMatchmaking() {
  if (retry_) stopRoutine(retry_);
  retry_ = 0;
  step_ = Step::None;
}

void LudoRoomClient::disconnectNow() {
  stopMatchmaking();
  socketConnected = false;
  link_.close();
}

// ---- finding a table ------------------------------------------------------------------

RoomProperties LudoRoomClient::tableProperties() const {
  Preferences& p = prefs();
  return LudoOutbox::tableProperties(p.getInt(keys::GAME_TYPE), p.getInt(keys::ENTRY_FEE),
                                     p.getInt(keys::ROOM_TYPE), p.getInt(keys::USER_LIMIT),
                                     p.getInt(keys::GOTI_LIMIT), engine().settings().ludoUrl);
}

// A balance equal to the fee is enough: 50 coins pay a fee of 50, while 49 bring the toast and
// false. A stored balance that is not a number throws instead of counting as zero, so call this
// inside guarded, as the paths in this class do.
bool LudoRoomClient::coinsEnough() {
  const std::string stored = prefs().getString(PlayerDetails::PLAYER_COIN);
  auto coin = parseInt32(stored);
  if (!coin) throw WireError("the stored balance is not a number: \"" + stored + "\"");
  if (*coin >= prefs().getInt(keys::ENTRY_FEE)) return true;
  app::GameConstantData::showToast(engine(), "You do not have sufficient coin.");
  return false;
}

void LudoRoomClient::searchTable() {
  if (!coinsEnough()) return;
  // Set before the request, because an answer that arrived during the call would be dropped if
  // step_ were still None. The coin check comes first, so a refusal leaves no step open.
  step_ = Step::Search;
  link_.room().joinOrCreateRoom("New Room", "ludo", prefs().getInt(keys::USER_LIMIT),
                                tableProperties());
}

// Returns true when the press was kept and the caller must stop. There is one slot: pressing
// create and then joining "123" while connecting leaves just the join. In other link states it
// returns false, and the caller's own checks decide.
bool LudoRoomClient::keepUntilConnected(Pending what, const std::string& code) {
  const LinkState s = link_.state();
  if (s != LinkState::Connecting && s != LinkState::Recovering) return false;
  pending_ = what;
  pendingCode_ = code;
  log().info("LudoRoomClient", "kept until the connection is up");
  return true;
}

void LudoRoomClient::carryOutPending() {
  const Pending what = pending_;
  // The kept press is copied out and cleared before it is acted on, so a later connect cannot
  // carry it out a second time.
  const std::string code = std::move(pendingCode_);
  pending_ = Pending::None;
  pendingCode_.clear();
  if (what == Pending::Create)
    guarded("createTable", [this] { create(true); });
  else if (what == Pending::Join)
    joinCode(code);
}

void LudoRoomClient::createTable() {
  if (keepUntilConnected(Pending::Create, "")) return;
  // The player's press: one matchmaking step at a time, and only connected.
  if (!socketConnected || step_ != Step::None || retry_) {
    log().info("LudoRoomClient", "create ignored: not connected or a table is being found");
    return;
  }
  guarded("createTable", [this] { create(true); });
}

void LudoRoomClient::create(bool byPlayer) {
  if (!coinsEnough()) return;
  // Retries pass false and leave the mark as it is, so a table the player asked for still shows
  // its code when a later attempt succeeds.
  if (byPlayer) ownTable_ = true;
  step_ = Step::Create;
  link_.room().createRoom("New Room", "ludo", prefs().getInt(keys::USER_LIMIT), tableProperties());
}

// A failure after this client's own step: try again after a pause that
// grows with each failure in a row, and say so once a few have failed.
void LudoRoomClient::retryTable() {
  ++failures_;
  // The exponent is the failure count less one: the third failure gives 2^2 = 4 seconds, the fifth
  // 2^4 = 16, cut to kMaxRetryDelay, 8. The inner limit of 8 keeps the power small however long
  // the run of failures gets.
  const double delay = std::min(kMaxRetryDelay, std::ldexp(1.0, std::min(failures_, 8) - 1));
  log().warn("LudoRoomClient", "no table yet (" + std::to_string(failures_) +
                                   " failures in a row); creating again in " +
                                   std::to_string(int(delay)) + " s");
  // Tested for equality, so the panel opens once in a run of failures and does not come back at
  // the next failure after the player closes it.
  if (failures_ == kFailuresBeforeMessage && errorPanel)
    if (auto* panel = errorPanel->getComponent<ErrorMessagePanel>())
      panel->ShowMessage(kRetryMessage);
  retry_ = invoke(
      [this] {
        // The routine has fired, so its id is dropped first; a stale one would make createTable
        // and joinCode refuse the player's presses.
        retry_ = 0;
        if (prefs().getInt(keys::ROOM_TYPE) == 1)
          guarded("searchTable", [this] { searchTable(); });
        else
          guarded("createTable", [this] { create(false); });
      },
      delay);
}

void LudoRoomClient::JoinGameAction() {
  const std::string code = newRoomID && newRoomID->input ? trimmed(newRoomID->input->text) : "";
  // Checked before the press is kept, so a blank code cannot replace a create or join already
  // waiting for the connection.
  if (code.empty()) return;
  if (keepUntilConnected(Pending::Join, code)) return;
  joinCode(code);
}

void LudoRoomClient::joinCode(const std::string& code) {
  // A waiting retry blocks the join too; otherwise it would later create a table while the typed
  // one was being joined.
  if (!socketConnected || step_ != Step::None || retry_) {
    log().info("LudoRoomClient", "join ignored: not connected or a table is being found");
    return;
  }
  step_ = Step::JoinCode;
  link_.room().joinRoom(code);
}

void LudoRoomClient::onCreateRoomDone(int result, const std::string& roomId) {
  if (step_ != Step::Create) return;  // not asked for by this screen
  step_ = Step::None;
  // Creating does not seat the player, so success leads on to joining the new room. An id that is
  // not a number counts as a failure even when the result is success, since roomID could not hold
  // it.
  guarded("onCreateRoomDone", [&] {
    auto id = parseInt32(roomId);
    if (result != RoomResult::Success || !id) {
      if (result == RoomResult::Success)
        log().warn("LudoRoomClient", "created room id is not a number");
      retryTable();
      return;
    }
    roomID = *id;
    step_ = Step::JoinCreated;
    link_.room().joinRoom(roomId);
  });
}

void LudoRoomClient::onJoinRoomDone(int result, const std::string& roomId) {
  // Remembered before step_ is cleared, because the failure branch depends on it: a room just
  // created is replaced by a retry, while a typed code is left to the player.
  const Step was = step_;
  if (was != Step::JoinCreated && was != Step::JoinCode) return;
  step_ = Step::None;
  guarded("onJoinRoomDone", [&] {
    if (result == RoomResult::Success) {
      step_ = Step::Subscribe;
      link_.subscribe(roomId);
    } else if (was == Step::JoinCreated) {
      retryTable();
    } else {
      // The code names no table: said so, and the private page (still up,
      // the code still typed) lets the player mend it. No table is made.
      app::GameConstantData::showToast(engine(), kWrongCode);
      show(privateGame, true);
    }
  });
}

void LudoRoomClient::onJoinOrCreateDone(int result, const std::string& roomId, bool created) {
  if (step_ != Step::Search) return;
  step_ = Step::None;
  // Joining is already done by the server here, so the next step is the subscription. Whether the
  // table is new matters just for the log.
  guarded("onJoinOrCreateDone", [&] {
    if (result != RoomResult::Success) {
      retryTable();
      return;
    }
    log().info("LudoRoomClient", std::string(created ? "new table " : "table ") + roomId);
    step_ = Step::Subscribe;
    link_.subscribe(roomId);
  });
}

void LudoRoomClient::onSubscribeRoomDone(int result, const std::string& roomId) {
  if (step_ != Step::Subscribe) return;
  step_ = Step::None;
  guarded("onSubscribeRoomDone", [&] {
    if (result != RoomResult::Success) {
      retryTable();
      return;
    }
    // A bad id is logged without giving up the table: the subscription stands, and roomID keeps
    // its earlier value.
    if (auto id = parseInt32(roomId))
      roomID = *id;
    else
      log().warn("LudoRoomClient", "subscribed room id is not a number");
    // Must come before the counter is reset, since the count tells whether the retry message was
    // put up. With 3 or more failures the panel is hidden; with fewer it is left alone.
    if (failures_ >= kFailuresBeforeMessage && errorPanel) errorPanel->setActive(false);
    failures_ = 0;
    joinGameHello();
    HideLoading();
    if (prefs().getInt(keys::ROOM_TYPE) != 2) return;
    show(privateGame, false);
    // A table counts as created by the player's press on this screen or by the stored choice. When
    // neither holds, the code panel stays hidden.
    const bool created = ownTable_ || prefs().getString(keys::PRIVATE_TABLE_TYPE) == "CREATE_TABLE";
    show(roomInfoPanel, created);
    if (created && roomInfoPanel)
      if (auto* table = roomInfoPanel->getComponent<PrivateTable>())
        table->updateRoomID(std::to_string(roomID));
  });
}

void LudoRoomClient::joinGameHello() {
  if (helloSent_) return;
  helloSent_ = true;
  Preferences& p = prefs();
  LudoOutbox::send(LudoOutbox::gameRequest(
      p.getString(PlayerDetails::PLAYER_COIN), p.getString(PlayerDetails::RealName),
      p.getString(PlayerDetails::PLAYER_IMAGE), p.getString(PlayerDetails::ConnectionId)));
}

void LudoRoomClient::HideLoading() {
  show(loadingGameScreen, false);
}

// ---- in the room ----------------------------------------------------------------------

bool LudoRoomClient::fromPlayer(const std::string& sender) const {
  // An empty sender is not a player, even if the stored ConnectionId is empty as well.
  return !sender.empty() &&
         (sender == prefs().getString(PlayerDetails::ConnectionId) || players_.count(sender) != 0);
}

void LudoRoomClient::onChatReceived(const std::string& sender, const std::string& message) {
  WireReader m(message);
  // Text that cannot be parsed gets an empty tag: from a player it is dropped below, otherwise it
  // is passed on unchanged.
  const std::string tag = m.ok() ? m.textOr("TAG", "") : "";
  if (fromPlayer(sender)) {
    // The sender must also be the PLAYER named inside the message: a "MESSAGE" sent by "7" that
    // names "9" is dropped, so nobody chats under another player's id.
    const bool ownChat = (tag == "MESSAGE" || tag == "SMILEY") && m.textOr("PLAYER", "") == sender;
    if (!ownChat) {
      log().warn(typeName(), "\"" + tag + "\" from player " + sender +
                                 " dropped: only the room speaks for the game");
      return;
    }
  } else if (tag == "ROOM_INFO" && m.has("ROOM_DATA") && m.at("ROOM_DATA").is_array()) {
    // The ids are recorded before the message goes on, so the filter already knows these players
    // when their next message comes. Entries without a PLAYER_ID are skipped, repeated ids change
    // nothing, and ids are not removed when a later list lacks them.
    for (const auto& entry : m.at("ROOM_DATA"))
      if (entry.is_object() && entry.contains("PLAYER_ID"))
        players_.insert(WireReader::asText(entry["PLAYER_ID"]));
  }
  LudoDelegate::sendMessage(sender, message);
}

// The match has begun: the table is full, so its code is no longer needed.
void LudoRoomClient::onGamePlayStart() {
  // Reached through the listener registered in awake. It also clears a loading screen that is
  // still up when play begins.
  HideLoading();
  show(roomInfoPanel, false);
}

}  // namespace zv::ludo
