/*
 * Takes the local player from a bare connection to a seat at a Teen Patti table, one server round
 * trip at a time. step_ names the single answer being waited for: a request sets it, and the
 * matching callback ignores an answer that finds another step, resets it to None and then moves
 * on. Subscription is where the paths meet. From there a joined private table passes through Info
 * and Balance before gameRequest(), while the others send it at once. The stake lives in
 * GameControllerTeenPatti's static fields and the profile in the preferences, so both must be
 * filled before the step that reads them.
 */
#include "teenpatti/table/teenpatti_room_client.h"

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "platform/json_wire.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/tags_teenpatti.h"
#include "teenpatti/table/teenpatti_outbox.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;
using app::PlayerDetails;
using T = TagsTeenpatti;
using M = MessageScriptTeenPatti;
namespace keys = app::keys;

namespace {
constexpr const char* kNoCoins = "You do not have sufficient coins to join this table.";

// The client that installed the outbox's sender, so that only it removes it.
const TeenPattiRoomClient* installedBy = nullptr;

// Replaces the one status text held in a static of GameControllerTeenPatti, so a later result
// overwrites an earlier one.
void setLine(const char* text) {
  GameControllerTeenPatti::TeenPatti_message = text;
}
}  // namespace

void TeenPattiRoomClient::fields(Fields& f) {
  f.field("appKey", appKey);
  f.field("ipAddress", ipAddress);
  f.field("port", port);
  f.field("joinPanel", joinPanel);
  f.readOnly("roomID", roomID);
  f.readOnly("state", std::string(linkStateName(link_.state())));
  f.readOnly("pendingCode", pendingCode_);
}

// The service settings overwrite the app key and address here, before start() opens the link with
// them.
void TeenPattiRoomClient::awake() {
  const GameService s = engine().settings().service(wire::teenpatti::kGame);
  appKey = s.appKey;
  ipAddress = s.roomHost;
  port = s.roomPort;
  // Before the table's own link wakes: it leaves an installed sender alone.
  if (!TeenPattiOutbox::sender) {
    // Both callbacks capture this client, which is why onDestroy() has to take them out again. A
    // client that finds a sender already in place installs neither and leaves installedBy alone.
    TeenPattiOutbox::sender = bound([this](const std::string& text) { link_.send(text); });
    TeenPattiOutbox::disconnecter = bound([this] { leaveRoom(); });
    installedBy = this;
    installed_ = true;
  }
}

void TeenPattiRoomClient::onDestroy() {
  // A client that installed nothing must not clear the callbacks of the one that did, or the table
  // would lose its way to send.
  if (installedBy != this) return;
  TeenPattiOutbox::sender = nullptr;
  TeenPattiOutbox::disconnecter = nullptr;
  installedBy = nullptr;
}

std::string TeenPattiRoomClient::localId() const {
  return prefs().getString(PlayerDetails::PLAYER_ID);
}

bool TeenPattiRoomClient::joining() const {
  return GameControllerTeenPatti::GameType == T::PRIVATE &&
         GameControllerTeenPatti::PrivateGameType == T::JOIN_PRIVATE_TABLE;
}

bool TeenPattiRoomClient::creating() const {
  return GameControllerTeenPatti::GameType == T::PRIVATE &&
         GameControllerTeenPatti::PrivateGameType == T::CREATE_PRIVATE_TABLE;
}

void TeenPattiRoomClient::start() {
  // roomID is static and outlives the client, and the stored id outlives the scene. Both are
  // emptied before connecting so that the last table's id is not taken for this one's.
  prefs().setString(keys::ROOM_ID, "");
  roomID.clear();
  guarded("connect", [this] {
    link_.open({appKey, ipAddress, port}, localId(),
               prefs().getString(PlayerDetails::PLAYER_TOKEN));
  });
}

// ---- properties ---------------------------------------------------------------------------

RoomProperties TeenPattiRoomClient::publicProperties() const {
  // Every value travels as text, numbers included. The stake comes from the session record at the
  // moment of the call, so the record must be complete before matchmake() runs.
  RoomProperties p = {
      {"USER_TYPE", std::to_string(prefs().getInt(PlayerDetails::RealMoney))},
      {"GAME_TYPE", std::to_string(T::PUBLIC_GAME)},
      {"BOOT_AMOUNT", std::to_string(GameControllerTeenPatti::BootAmount)},
      {"PORT_LIMIT", std::to_string(GameControllerTeenPatti::PortLimit)},
      {"MAX_BET_AMOUNT", std::to_string(GameControllerTeenPatti::MaxBetAmt)},
      {"DOMAIN", engine().settings().accountUrl},
      {"MAX_BLIND", "4"},
  };
  // The key is left out altogether when variation is off, not sent as "0". A private table, by
  // contrast, carries it in every case.
  if (GameControllerTeenPatti::variation) p["VARIATION_TYPE"] = "1";
  return p;
}

// Differs from the public set in naming the seat limit and the challenge flag, the latter spelled
// "True" or "False" with a capital.
RoomProperties TeenPattiRoomClient::privateProperties() const {
  return {
      {"USER_TYPE", std::to_string(prefs().getInt(PlayerDetails::RealMoney))},
      {"GAME_TYPE", std::to_string(T::PRIVATE_GAME)},
      {"USER_LIMIT", std::to_string(kSeats)},
      {"CHALLENGE", GameControllerTeenPatti::isChallenge ? "True" : "False"},
      {"BOOT_AMOUNT", std::to_string(GameControllerTeenPatti::BootAmount)},
      {"PORT_LIMIT", std::to_string(GameControllerTeenPatti::PortLimit)},
      {"MAX_BET_AMOUNT", std::to_string(GameControllerTeenPatti::MaxBetAmt)},
      {"DOMAIN", engine().settings().accountUrl},
      {"VARIATION_TYPE", "1"},
      {"MAX_BLIND", "4"},
  };
}

// ---- connection ---------------------------------------------------------------------------

void TeenPattiRoomClient::onLinkState(LinkState state) {
  // Only a final failure drops what was waiting. While the link is connecting or recovering, a
  // kept code or create request has to survive, because onConnectDone() carries it out.
  if (state != LinkState::Failed) return;
  step_ = Step::None;  // it died with the connection
  createPending_ = false;
  // A code kept for the connection goes back to the panel it came from.
  if (!pendingCode_.empty()) {
    pendingCode_.clear();
    if (joinPanel) joinPanel->setActive(true);
  }
}

void TeenPattiRoomClient::onConnectDone(int result) {
  guarded("onConnectDone", [&] {
    switch (result) {
      case RoomResult::Success:
        setLine(M::ROOM_SUCCESS);
        // A connection that succeeded earns a new retry, so a later authentication error may try
        // recovery once more.
        authRetried_ = false;
        // Stored for the AuthError case below, which reads it back to recover the session. It must
        // be written on each success, since the session may differ from the last one.
        prefs().setString(keys::SESSION_ID, std::to_string(link_.session()));
        matchmake();
        return;
      case RoomResult::AuthError:
        setLine(M::ROOM_AUTH_ERROR);
        // Once: the session the service knows may still be ours.
        if (authRetried_) return;
        authRetried_ = true;
        // With no readable session number stored there is nothing to recover, and the attempt ends
        // with the message already set.
        if (auto id = parseInt32(prefs().getString(keys::SESSION_ID)))
          link_.recover(*id, localId());
        return;
      case RoomResult::BadRequest:
        setLine(M::ROOM_BAD_REQUEST);
        return;
      case RoomResult::ConnectionError:
        setLine(M::ROOM_CONNECTION_ERROR);
        return;
      case RoomResult::Recovered:
        GameDelegateTeenPatti::connctionChange(localId(), true);
        // After a recovery only a kept code is acted on. Calling matchmake() here would start a
        // second search or create a second table for a player who may already be seated.
        if (!pendingCode_.empty()) {
          const std::string code = std::move(pendingCode_);
          pendingCode_.clear();
          joinByCode(code);
        }
        return;
      case RoomResult::LostRecoverable:
        GameDelegateTeenPatti::connctionChange(localId(), false);
        return;
      default:
        return;
    }
  });
}

// Turns the session record into the first room request. A private join with no code yet sends
// nothing and leaves step_ at None, so the join panel can call joinByCode() later.
void TeenPattiRoomClient::matchmake() {
  if (GameControllerTeenPatti::GameType == T::PUBLIC) {
    step_ = Step::Search;
    link_.room().joinOrCreateRoom(kPublicName, kPublicOwner, kSeats, publicProperties());
  } else if (creating() || createPending_) {
    // Cleared before the call because createPrivate() decides afresh whether the request must
    // wait. Left set, it would make the next successful connect create another table.
    createPending_ = false;
    createPrivate();
  } else if (joining() && !pendingCode_.empty()) {
    // Moved into a local and then cleared, since a moved-from string has no guaranteed content and
    // pendingCode_.empty() is the test for a waiting join. joinByCode() may also fill the member
    // again.
    const std::string code = std::move(pendingCode_);
    pendingCode_.clear();
    joinByCode(code);
  }
}

void TeenPattiRoomClient::createPrivate() {
  if (!link_.connected() || step_ != Step::None) {
    // The request is remembered only while the first connection is being made. Asked for in the
    // middle of another step, it is dropped: with the link connected and step_ at Search,
    // createPending_ becomes false.
    createPending_ = link_.state() == LinkState::Connecting;
    return;
  }
  step_ = Step::Create;
  link_.room().createRoom(kPrivateName, kPrivateOwner, kSeats, privateProperties());
}

void TeenPattiRoomClient::joinByCode(const std::string& code) {
  if (code.empty()) return;
  // A newer code replaces one already waiting, so only the last one typed is joined. Recovering
  // counts as well, because the Recovered result also picks the code up.
  if (link_.state() == LinkState::Connecting || link_.state() == LinkState::Recovering) {
    pendingCode_ = code;  // carried out once connected
    log().info(typeName(), "join kept until the connection is up");
    return;
  }
  if (!link_.connected() || step_ != Step::None) {
    log().info(typeName(), "join ignored: not connected or a table is being found");
    return;
  }
  code_ = code;
  // Set before the request goes out, so that onJoinRoomDone() recognises the answer and treats a
  // failure as a wrong code rather than as a lost created table.
  step_ = Step::JoinCode;
  link_.room().joinRoom(code);
}

// Also serves as the outbox's disconnecter. Resetting step_ first makes the callbacks of requests
// still under way return without acting.
void TeenPattiRoomClient::leaveRoom() {
  step_ = Step::None;
  pendingCode_.clear();
  link_.close();
}

// ---- room callbacks -----------------------------------------------------------------------

void TeenPattiRoomClient::onCreateRoomDone(int result, const std::string& roomId) {
  if (step_ != Step::Create) return;
  step_ = Step::None;
  if (result != RoomResult::Success) {
    log().warn(typeName(), "private table not created: result " + std::to_string(result));
    setLine(M::ROOM_BAD_REQUEST);
    return;
  }
  // Creating a room does not join it, so the host joins by the new id like a guest. The separate
  // step keeps a failure here from showing the wrong-code message.
  step_ = Step::JoinCreated;
  link_.room().joinRoom(roomId);
}

void TeenPattiRoomClient::onJoinRoomDone(int result, const std::string& roomId) {
  // Kept because step_ is reset before the result is looked at, and the failure path still needs
  // to know which kind of join this was.
  const Step was = step_;
  if (was != Step::JoinCreated && was != Step::JoinCode) return;
  step_ = Step::None;
  guarded("onJoinRoomDone", [&] {
    if (result == RoomResult::Success) {
      roomID = roomId;
      step_ = Step::Subscribe;
      link_.subscribe(roomId);
      return;
    }
    if (was == Step::JoinCode) return wrongCode();
    log().warn(typeName(), "created table not joined: result " + std::to_string(result));
    setLine(M::ROOM_BAD_REQUEST);
  });
}

// The code names no room: say so, and give the player the join panel again
// with the code as typed, so a slip can be mended and joined again.
void TeenPattiRoomClient::wrongCode() {
  GameControllerTeenPatti::showToast(engine(), M::INVALID_ROOM_MESSAGE);
  if (joinPanel) {
    joinPanel->setActive(true);
    joinPanel->setAsLastSibling();
  }
}

void TeenPattiRoomClient::onJoinOrCreateDone(int result, const std::string& roomId, bool created) {
  if (step_ != Step::Search) return;
  step_ = Step::None;
  if (result != RoomResult::Success) {
    log().warn(typeName(), "no public table: result " + std::to_string(result));
    setLine(M::ROOM_BAD_REQUEST);
    return;
  }
  log().info(typeName(), std::string(created ? "new table " : "table ") + roomId);
  roomID = roomId;
  // From here a public table follows the same path as a private one: onSubscribeRoomDone() accepts
  // only this step.
  step_ = Step::Subscribe;
  link_.subscribe(roomId);
}

void TeenPattiRoomClient::onSubscribeRoomDone(int result, const std::string& roomId) {
  if (step_ != Step::Subscribe) return;
  step_ = Step::None;
  if (result != RoomResult::Success) {
    log().warn(typeName(), "table not subscribed: result " + std::to_string(result));
    setLine(M::ROOM_BAD_REQUEST);
    return;
  }
  guarded("onSubscribeRoomDone", [&] {
    roomID = roomId;
    prefs().setString(keys::ROOM_ID, roomId);
    // A guest does not know the stake yet and must ask for the room's information first. A public
    // player or a host chose the stake, so the game request can go at once.
    if (joining()) {
      step_ = Step::Info;
      link_.room().getLiveRoomInfo(roomId);
    } else {
      gameRequest();
    }
    if (creating()) GameDelegateTeenPatti::ShowPrivateTableCode(roomId);
  });
}

void TeenPattiRoomClient::onLiveRoomInfo(int result, const LiveRoomInfo& info) {
  if (step_ != Step::Info) return;
  step_ = Step::None;
  if (result != RoomResult::Success) {
    log().warn(typeName(), "no live room information: result " + std::to_string(result));
    return;
  }
  // Counted outside the guarded block because the hub is told the number below, whether or not the
  // player stays.
  const int users = static_cast<int>(info.joinedUsers.size());
  guarded("onLiveRoomInfo", [&] {
    // Only this player (or nobody) is there: the host has gone. Nothing was
    // asked of the room, so nothing is held; the link is ended before the
    // table leaves for the lobby.
    if (users <= 1) {
      log().info(typeName(), "private table " + info.roomId + " has no host; leaving");
      leaveRoom();
      return;
    }
    joinWithRoomStake(info);
  });
  // The return in the block above leaves only the lambda, so this line also runs when the player
  // has just left an empty table.
  GameDelegateTeenPatti::ShowTotalGameUser(users);
}

// The joined table's stake decides the chips: checked against a fresh balance
// (the buy-in's rule: strictly more than the largest bet) before the request.
void TeenPattiRoomClient::joinWithRoomStake(const LiveRoomInfo& info) {
  // A missing property and one that is not a number are treated alike: the throw comes before
  // step_ becomes Balance and before the form is posted, so no game request follows.
  auto stake = [&](const char* key) -> std::int32_t {
    auto it = info.properties.find(key);
    auto v = it == info.properties.end() ? std::nullopt : parseInt32(it->second);
    if (!v) throw WireError(std::string("the room's ") + key + " is not a number");
    return *v;
  };
  const std::int32_t maxBet = stake("MAX_BET_AMOUNT");
  GameControllerTeenPatti::MaxBetAmt = maxBet;
  GameControllerTeenPatti::BootAmount = stake("BOOT_AMOUNT");
  GameControllerTeenPatti::PortLimit = stake("PORT_LIMIT");
  step_ = Step::Balance;
  const FormFields form = {{"TAG", "GET_COIN"},
                           {"username", prefs().getString(PlayerDetails::PLAYER_USERNAME)},
                           {"token", prefs().getString(PlayerDetails::PLAYER_TOKEN)}};
  own(engine().http().postForm(
      engine().settings().accountUrl, form, [this, maxBet](const HttpResponse& r) {
        // The reply may arrive after the link failed or the player left. Both reset step_, and a
        // late balance must then neither seat the player nor change the scene.
        if (step_ != Step::Balance) return;
        step_ = Step::None;
        guarded("balance", [&] {
          if (!r.ok) throw WireError("the balance check failed: " + r.error);
          // Parsing without exceptions yields a discarded value for a malformed body, which the
          // is_object() test below turns away along with arrays and plain text.
          const Json reply = Json::parse(r.body, nullptr, false);
          if (!reply.is_object() || WireReader::asText(reply.value("status", Json())) != "OK" ||
              !reply.contains("data") || !reply["data"].is_array() || reply["data"].empty())
            throw WireError("the balance reply is refused or unreadable");
          const std::int32_t balance = WireReader::of(reply["data"][0]).integer("balance");
          // Saved before the comparison, so the fresh figure is kept even when the player is
          // turned away.
          prefs().setString(PlayerDetails::PLAYER_COIN, std::to_string(balance));
          // Equality is refused too: with a largest bet of 500, a balance of 500 goes back to the
          // lobby and 501 is enough.
          if (maxBet >= balance) {
            GameControllerTeenPatti::showToast(engine(), kNoCoins);
            // Sent while the link is still open, since leaveRoom() closes it.
            TeenPattiOutbox::send(TeenPattiOutbox::LeftRoom(localId()));
            leaveRoom();
            engine().loadScene("MainLobby");
            return;
          }
          // gameRequest() takes the chips from this key and not from an argument, so it has to be
          // written first. With a largest bet of 500 the player sits down with 500, whatever the
          // balance above that.
          prefs().setString(keys::InHand, std::to_string(maxBet));
          gameRequest();
        });
      }));
}

// Everything comes from the preferences and the session record at the time of the call. It checks
// no step itself, so callers must have subscribed to the room first.
void TeenPattiRoomClient::gameRequest() {
  Preferences& p = prefs();
  link_.send(TeenPattiOutbox::gameRequest(
      p.getString(PlayerDetails::RealName), p.getString(PlayerDetails::PLAYER_IMAGE),
      p.getString(keys::InHand), GameControllerTeenPatti::isGuest));
}

// ---- in the room --------------------------------------------------------------------------

void TeenPattiRoomClient::onChatReceived(const std::string& sender, const std::string& message) {
  GameDelegateTeenPatti::chatRecived(sender, message);
}

void TeenPattiRoomClient::onUserPaused(const std::string& user) {
  GameDelegateTeenPatti::connctionChange(user, false);
}

void TeenPattiRoomClient::onUserResumed(const std::string& user) {
  GameDelegateTeenPatti::connctionChange(user, true);
}

}  // namespace zv::teenpatti
