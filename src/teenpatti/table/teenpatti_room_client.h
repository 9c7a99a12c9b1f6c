#pragma once
// TeenPattiRoomClient: the Teen Patti table's connection to its room server.
//
// When the table starts it connects under the stored "PLAYER_ID" with the
// session token as authentication, then finds the table the session record
// asks for: a public one through the server's joinOrCreate with the stake's
// properties, a private one created ("teenpatti", its code shown to share),
// or a private one joined by the code the join panel hands it. It subscribes,
// sends the game request (for a joined private table only after the room's
// live information: the room's "MAX_BET_AMOUNT" becomes the chips in hand,
// once a fresh balance covers it), and from then on hands every room chat
// message and presence change to the hub.
//
// The connection itself is the engine's RoomLink: recovery within the
// allowance, asked again every 9 seconds, and messages queued while it
// recovers. The local seat's network mark follows it (connctionChange with the
// local id). The client installs the outbox's sender and disconnecter for as
// long as it lives, so the table's own link (TableRoomLink) steps aside.
//
// A join or a create asked for while the connection is still being made is
// kept and carried out once it is up. A code that names no room says so and
// gives the join panel back with the code as typed.
#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/room_link.h"

namespace zv::teenpatti {

class TeenPattiRoomClient : public Component, public RoomLinkListener {
  ZV_COMPONENT(TeenPattiRoomClient)
 public:
  static constexpr int kRecoverySeconds = 100;
  static constexpr double kRecoveryRetrySeconds = 9.0;
  static constexpr int kSeats = 6;
  static constexpr const char* kPublicName = "teenPatti";
  static constexpr const char* kPublicOwner = "game";
  static constexpr const char* kPrivateName = "private";
  static constexpr const char* kPrivateOwner = "teenpatti";

  // The room last joined or subscribed; the round history asks for its rounds.
  static inline std::string roomID;

  std::string appKey;
  std::string ipAddress;
  int port = 0;
  Node* joinPanel = nullptr;  // the join-table panel, given back after a wrong code

  void fields(Fields& f) override;
  void awake() override;
  void start() override;
  void onDestroy() override;

  // Room properties of the session record's table, built fresh from the
  // store and the record (public: also the matchmaking properties).
  RoomProperties publicProperties() const;
  RoomProperties privateProperties() const;

  // The join panel's join: the room whose id is code. Kept while connecting.
  void joinByCode(const std::string& code);
  // Creates the private table (also what a successful connect does for a host).
  void createPrivate();
  // Sends the game request with the stored profile and chips in hand.
  void gameRequest();

  const RoomLink& link() const { return link_; }
  const std::string& pendingCode() const { return pendingCode_; }

  void onLinkState(LinkState state) override;
  void onConnectDone(int result) override;
  void onCreateRoomDone(int result, const std::string& roomId) override;
  void onJoinRoomDone(int result, const std::string& roomId) override;
  void onJoinOrCreateDone(int result, const std::string& roomId, bool created) override;
  void onSubscribeRoomDone(int result, const std::string& roomId) override;
  void onLiveRoomInfo(int result, const LiveRoomInfo& info) override;
  void onChatReceived(const std::string& sender, const std::string& message) override;
  void onUserPaused(const std::string& user) override;
  void onUserResumed(const std::string& user) override;

 private:
  enum class Step { None, Search, Create, JoinCreated, JoinCode, Subscribe, Info, Balance };
  bool joining() const;   // a private table joined by code
  bool creating() const;  // a private table this player hosts
  void matchmake();
  void wrongCode();
  void joinWithRoomStake(const LiveRoomInfo& info);
  void leaveRoom();
  std::string localId() const;

  RoomLink link_{*this, *this, RoomLinkOptions{kRecoverySeconds, kRecoveryRetrySeconds}};
  Step step_ = Step::None;
  std::string pendingCode_;  // a join asked for before the connection was up
  std::string code_;         // the code being joined
  bool createPending_ = false;
  bool authRetried_ = false;
  bool installed_ = false;
};

}  // namespace zv::teenpatti
