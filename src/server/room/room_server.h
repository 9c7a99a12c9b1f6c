#pragma once
// The reference room server (docs/room-protocol.md): WebSocket connections on
// Boost.Beast, sessions that survive a lost connection for the client's
// recovery allowance, rooms matched by their properties on the server
// (server/room/matchmaker.h) with who is where kept by presence
// (server/room/presence.h), and a game logic per room
// (server/room/room_logic.h). Room ids are drawn at random, and a session
// that keeps naming rooms that do not exist is refused them for a while.
//
// It shares the HTTP core's rules (server/http/http_core.h) through the same
// HttpLimits: ioThreads, maxConnections (at the cap new connections are
// refused; room connections are never idle in the core's sense),
// maxHeaderBytes for the upgrade request, headerTimeout for the WebSocket
// handshake's writes and the closing handshake, and stopGrace. Its own
// limits are below: the opening's deadline and budget, the keep-alive, and
// what one member may put into a room (server/room/room_limits.h).
//
// Authentication: the opening frame's authentication data is the player's
// session token of the account backend; the user name must be the token's
// account (its id in decimal or its user name) and the application key the
// server's. Every chat is sent as the session's user.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/http/http_core.h"
#include "server/room/matchmaker.h"
#include "server/room/presence.h"
#include "server/room/room_limits.h"
#include "server/room/room_logic.h"
#include "server/room/room_session.h"
#include "wire/room/room_codes.h"

namespace zv::server {
class Store;
}
namespace zv::server::wallet {
class WalletService;
}

namespace zv::server::room {

struct RoomServerOptions {
  HttpLimits limits;
  std::string appKey = wire::room::kDefaultAppKey;
  std::size_t maxFrameBytes = 16 * 1024;
  // Before a session opens, the upgrade request and the connect or recover
  // frame must both arrive within openingTimeout of the accept; at most
  // openingShare of maxConnections, and openingsPerAddress from one address,
  // may be at that stage at once (server/room/opening_budget.h). With all
  // of it taken, a newcomer is let in by closing one that has waited at
  // least openingEvictAfter (the budget says which), or else refused.
  std::chrono::milliseconds openingTimeout{5000};
  double openingShare = 0.5;
  std::size_t openingsPerAddress = 32;
  std::chrono::milliseconds openingEvictAfter{1000};
  // A quiet connection is pinged after half of this and dropped after all of it.
  std::chrono::milliseconds keepAlive{40000};
  ChatLimits chat;  // per member, checked before the room's logic hears it
  // Per session: frames not yet acknowledged. Default: queueFor(chat,
  // kMaxRoomUsers), so a full room's allowed chat never fills a member's queue.
  std::optional<SendQueueLimits> sendQueue;
  std::chrono::seconds maxRecovery{300};
  double floodPerSecond = 50;                // frames a client may send, on average
  double floodBurst = 100;                   // and at once
  std::size_t ackEvery = 32;                 // acknowledge after this many client frames
  std::chrono::milliseconds ackDelay{1000};  // or this long after the first
  std::chrono::milliseconds emptyRoomGrace{60000};
  // Rooms a user may have made with createRoom that nobody has joined yet
  // (a private table needs one), and the bytes of a new room's properties.
  int unjoinedRoomsPerUser = 2;
  std::size_t maxPropertyBytes = 2048;
  // A session that names more rooms that do not exist than this within a
  // minute (joinRoom, subscribeRoom, getLiveRoomInfo) is refused rooms by id
  // for the pause.
  int unknownRoomsPerMinute = 5;
  std::chrono::seconds unknownRoomPause{60};
  std::filesystem::path roomsFile;  // the operators' list of live rooms; "" keeps none
  std::chrono::milliseconds roomsFileEvery{2000};  // written at most this often
  std::string name = "rooms";                      // names the server in its log lines
  std::function<void(const std::string&)> log;     // one line each; default standard error
  // Where the rooms' games hold and pay their stakes; null: for nothing.
  // It must outlive the server.
  wallet::WalletService* wallet = nullptr;
  // A busy I/O thread handles what arrived in rounds at most this often, so
  // one wake-up serves many frames (server/room/event_rounds.h): input waits
  // at most this long there; zero handles each arrival at once. A
  // millisecond is nothing beside a phone's round trip, and halves the
  // server's work per delivered frame against handling each arrival.
  std::chrono::microseconds roundInterval{1000};
  std::size_t storeThreads = 2;  // the pool of store reads (token checks, account reads)
  // Keeps each finished game's record, on that pool; empty: a line of the log.
  std::function<void(const GameRecord&)> record;
  // WSS: TLS 1.2 or later with this certificate before the upgrade, within
  // the opening time (the server throws at construction when the files
  // cannot be used); plain WebSocket when unset.
  std::optional<HttpTls> tls;
};

// Where matchmaking and presence live; null members get the in-process ones.
struct MatchmakingServices {
  std::shared_ptr<Matchmaker> matchmaker;
  std::shared_ptr<Presence> presence;
};

// What the server counts while it runs (also in the operators' list).
struct RoomServerStats {
  std::uint64_t unknownRooms = 0;      // operations that named a room that does not exist
  std::uint64_t guessRefusals = 0;     // operations refused for naming too many
  std::uint64_t openingRefusals = 0;   // connections refused: the opening budget was spent
  std::uint64_t openingEvictions = 0;  // waiting connections closed to let a newer one in
  std::uint64_t chatRefusals = 0;      // chats refused: too large or too fast
  std::uint64_t roomRefusals = 0;      // rooms not made: too many unjoined, or properties too large
  std::uint64_t movedToRoom = 0;       // connections moved to their room's thread
};

// Checks an opening frame's user name and authentication data; returns a
// result code (0 to let the user in).
using Authenticator = std::function<int(const std::string& user, const std::string& auth)>;
// Session tokens of the account store: auth must be the current token of an
// account, and user that account's id in decimal or its user name.
Authenticator tokenAuthenticator(Store& store);

class RoomCore;

class RoomServer {
 public:
  // store may be null (then auth must be given); it must outlive the server.
  RoomServer(Store* store, LogicChooser chooser, RoomServerOptions options,
             Authenticator auth = nullptr, MatchmakingServices services = {});
  ~RoomServer();  // stop()
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds host:port (0 picks a free port), starts the threads and returns the
  // bound port; throws when it cannot bind.
  int start(const std::string& host, int port);
  // Stops accepting, closes every connection with "going away", waits for
  // them up to stopGrace, ends every session and joins the threads.
  void stop();
  int port() const { return port_; }

  std::size_t openConnections() const;
  std::size_t sessions() const;
  std::size_t rooms() const;
  RoomServerStats stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace zv::server::room
