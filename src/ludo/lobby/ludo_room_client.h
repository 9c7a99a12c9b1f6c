#pragma once
// LudoRoomClient: the match screen's connection to the Ludo room server.
//
// It connects under the stored "ConnectionId" with the session token as
// authentication, finds or creates a public table (or creates or joins a
// private one by code), subscribes to it and sends the one join hello; from
// then on every room chat text goes to the hub's ReceivedServerMessage and
// the match screen's messages go out through LudoOutbox, whose sender and
// disconnecter this client installs. It drives the connection feedback: the
// loading screen and its status line (ServerMessage), the indicator (yellow
// connecting, green connected, red failed), the private-table page and the
// panel with a created table's code. The practice match makes no connection.
//
// The connection itself is the engine's RoomLink (session, recovery within
// the allowance, messages queued while recovering); the indicator and
// socketConnected follow its state, and this client keeps the matchmaking.
//
// A public table is the server's decision (joinOrCreate): the oldest open
// table with the six properties and a free seat, or a new one, so players
// who press Play at one moment meet at as few tables as they fill.
//
// A failed create or subscribe is answered with another table: a public one
// asked for again, a private one created. A code that names no table says so
// and leaves the private page up with the code, to be mended; a create or
// join pressed while the connection is still being made is kept and carried
// out once it is up. A failure after a step
// of this client's own is retried after a growing pause (1, 2, 4, then 8
// seconds), and after a few failures in a row the error panel says so while
// the client keeps trying.
#include <set>
#include <string>

#include "ludo/match/ludo_controller.h"
#include "ludo/match/ludo_outbox.h"
#include "platform/component.h"
#include "platform/room_link.h"

namespace zv::ludo {

class LudoRoomClient : public Component, public RoomLinkListener {
  ZV_COMPONENT(LudoRoomClient)
 public:
  static constexpr int kRecoverySeconds = 120;
  static constexpr int kFailuresBeforeMessage = 3;
  static constexpr double kMaxRetryDelay = 8.0;

  // Process-wide: whether the room connection is up (after result 0 or 8),
  // the quit confirmation's own flag; and the status line the loading
  // screen shows.
  static inline bool& socketConnected = QuitGameScript::socketConnected;
  static inline std::string ServerMessage = "Connecting with server";

  std::string appKey;
  std::string ipAddress;
  int port = 0;
  int roomID = 0;
  Node* privateGame = nullptr;        // child "PrivateTablePage"
  Node* newRoomID = nullptr;          // its child "InputField"
  Node* roomInfoPanel = nullptr;      // child "PrivateRoomInfo" (PrivateTable)
  Node* loadingGameScreen = nullptr;  // child "LoadingGamePanel" (LoadingPanel)
  Node* ConnectionImage = nullptr;    // child "ConnectionImage"
  Node* errorPanel = nullptr;         // child "ErrorMessagePanel"

  void fields(Fields& f) override;
  void awake() override;
  void start() override;
  void onDestroy() override;

  // Shows the loading screen and connects (also a retry control's operation).
  void Connection();
  // Public table: coin check, then the server seats the player at a table
  // with the table properties, made for it when none has a free seat.
  void searchTable();
  // Coin check, then create "New Room" with the table properties. Bound to
  // the private page's create control: a table created there shows its code.
  void createTable();
  // Joins the room whose id is typed in the code field; an empty field does nothing.
  void JoinGameAction();
  void HideLoading();

  // Sends the join hello ("GAME_REQUEST") with the stored profile. The match
  // screen's other messages are LudoOutbox's builders passed to its send.
  void joinGameHello();
  // Ends the room connection; nothing when no room client is connected.
  static void Disconnect() { LudoOutbox::Disconnect(); }

  // The six table properties, built fresh from the store.
  RoomProperties tableProperties() const;

  // The room link's state: the indicator and socketConnected follow it.
  void onLinkState(LinkState state) override;
  const RoomLink& link() const { return link_; }

  // Room callbacks, through the link.
  void onConnectDone(int result) override;
  void onDisconnectDone(int result) override;
  void onCreateRoomDone(int result, const std::string& roomId) override;
  void onJoinRoomDone(int result, const std::string& roomId) override;
  void onJoinOrCreateDone(int result, const std::string& roomId, bool created) override;
  void onSubscribeRoomDone(int result, const std::string& roomId) override;
  // Passes the room's messages to the match screen. Only the room's game
  // logic speaks for the game: from a player (the local one or one a
  // "ROOM_INFO" seated) just their own "MESSAGE" and "SMILEY" pass.
  void onChatReceived(const std::string& sender, const std::string& message) override;

  // Hub handler: "START_DEAL" arrived.
  void onGamePlayStart();

  // Failed matchmaking steps in a row since the last subscribe.
  int failures() const { return failures_; }

 private:
  // The matchmaking step waiting for its callback.
  enum class Step { None, Search, Create, JoinCreated, JoinCode, Subscribe };
  // A player's press kept until the connection is up.
  enum class Pending { None, Create, Join };
  bool keepUntilConnected(Pending what, const std::string& code);
  void carryOutPending();
  void joinCode(const std::string& code);
  bool practice() const;
  bool fromPlayer(const std::string& sender) const;
  bool coinsEnough();
  void create(bool byPlayer);
  // Another table after a failure: a public one asked for again, a private
  // one created.
  void retryTable();
  // Ends the step under way and the pending retry.
  void stopMatchmaking();
  void disconnectNow();
  void setIndicator(Color c);
  void show(Node* n, bool on);

  RoomLink link_{*this, *this, RoomLinkOptions{kRecoverySeconds}};
  Step step_ = Step::None;
  bool helloSent_ = false;  // the join hello goes out once per screen
  bool ownTable_ = false;   // the player created this private table
  int failures_ = 0;
  RoutineId retry_ = 0;
  Pending pending_ = Pending::None;
  std::string pendingCode_;
  std::set<std::string> players_;  // player ids the room's "ROOM_INFO"s named
};

}  // namespace zv::ludo
