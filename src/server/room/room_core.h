#pragma once
// What every connection of one room server shares: the options, the
// connection registry, the sessions, the matchmaker, presence and the room
// directory, and the protocol's meaning (opening a session, each operation,
// a lost connection).
// Thread-safe; connections call in from their threads.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/http/connection_registry.h"
#include "server/room/log_throttle.h"
#include "server/room/opening_budget.h"
#include "server/room/room_directory.h"
#include "server/room/room_server.h"
#include "server/room/room_wire.h"
#include "server/server_log.h"

namespace zv::server::room {

class RoomConnection;

class RoomCore {
 public:
  RoomCore(boost::asio::any_io_executor io, Store* store, LogicChooser chooser,
           RoomServerOptions options, Authenticator auth, MatchmakingServices services = {});

  const RoomServerOptions& options() const { return options_; }
  ConnectionRegistryOf<RoomConnection>& registry() { return registry_; }
  // Connections not yet in a session (server/room/opening_budget.h).
  OpeningBudget& openings() { return openings_; }
  RoomDirectory& directory() { return directory_; }
  // One line of this server's log (RoomServerOptions::log, else serverLog).
  void log(const std::string& line, ServerLogLevel level = ServerLogLevel::Info);

  // The first frame of a connection (connect or recover).
  void opening(const std::shared_ptr<RoomConnection>& c, const ClientFrame& f);
  // A numbered frame of an open session (already checked for its place in order).
  void operation(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s,
                 const ClientFrame& f);
  // The connection carrying s broke (not closed by the server on purpose).
  void lost(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s,
            const std::string& reason);
  // Ends s: it leaves its room and its connection closes with reason.
  void end(const std::shared_ptr<Session>& s, const std::string& reason);
  // Ends every session (the server is stopping).
  void endAll();
  // Waits for the store reads under way and queued (token checks, account
  // reads) to finish. The server calls it while its I/O threads still run:
  // a read's answer holds its connection, which must go before they do.
  void drainReads() { reads_.join(); }
  std::size_t sessions() const;
  RoomServerStats stats() const;
  void setPort(int port) { port_ = port; }  // for the operators' list
  // A connection from peer was refused by the opening budget, or (evicted)
  // let in by closing an older waiting one; counted there, logged here.
  void crowdedOpening(const std::string& peer, bool evicted);
  // The TLS context of WSS connections (RoomServerOptions::tls); null for plain.
  boost::asio::ssl::context* tls() const { return tls_.get(); }
  // A connection's TLS handshake failed: logged with why, at most one line
  // every ten seconds (with the number since the last).
  void refusedTls(const std::string& peer, const std::string& why);
  // A connection without a session was closed (its opening time ran out, a
  // bad upgrade, the peer went): logged likewise, so that a crowd of silent
  // sockets costs no line each.
  void closedWithoutSession(const std::string& peer, const std::string& why);
  void countMove() { ++moved_; }  // a connection moved to its room's thread
  // The event loops new rooms are dealt out to in turn (set before start);
  // with none, a room runs where its creator's connection is.
  void setRoomThreads(std::vector<boost::asio::any_io_executor> threads) {
    roomThreads_ = std::move(threads);
  }

 private:
  // The opening frame once its token was checked (on the connection's thread).
  void opened(const std::shared_ptr<RoomConnection>& c, const ClientFrame& f, int checked);
  // c moves to the thread of s's room, so the room's deliveries to it stay
  // on one thread.
  void follow(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s);
  void send(const std::shared_ptr<Session>& s, const Json& j);  // a numbered frame
  void answer(const std::shared_ptr<Session>& s, const std::string& op,
              const RoomDirectory::Outcome& out);
  // Matchmaking (joinOrCreate, joinRoomWithProperties): a seat from the
  // matchmaker, then the join; a seat lost meanwhile is asked for again.
  void seat(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s,
            std::string op, SeatRequest request, int attempt);
  // Redirects to the node of a room (several nodes, version 3 sessions).
  void redirect(const std::shared_ptr<Session>& s, const std::string& op, std::uint32_t roomId,
                bool created, const SeatPass& p);
  void joinElsewhere(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s,
                     const std::string& op, std::uint32_t roomId);
  void joinWithPass(const std::shared_ptr<RoomConnection>& c, const std::shared_ptr<Session>& s,
                    const std::string& op, std::uint32_t roomId, const std::string& pass);
  // Rooms by id: false (and the refusal sent) while s is refused for
  // naming rooms that do not exist.
  bool mayName(const std::shared_ptr<Session>& s, const std::string& op);
  // A chat within s's allowance (size and pace); false (and the refusal
  // sent to s alone) when it is not.
  bool mayChat(const std::shared_ptr<Session>& s, const std::string& message);
  // A new room of these properties for s: false (and the refusal sent) when
  // they are too large or, with unjoined, when s's user already holds as
  // many rooms nobody joined as it may.
  bool mayMakeRoom(const std::shared_ptr<Session>& s, const std::string& op,
                   const Properties& properties, bool unjoined);
  // s named a room that does not exist: answers op, with the refusal when
  // that was one too many.
  void unknownRoom(const std::shared_ptr<Session>& s, const std::string& op);
  std::shared_ptr<Session> find(std::int64_t id);
  void expire(const std::shared_ptr<Session>& s);
  void writeRoomsFile();

  RoomServerOptions options_;
  std::unique_ptr<boost::asio::ssl::context> tls_;  // outlives every connection, as the core does
  boost::asio::any_io_executor io_;
  Authenticator auth_;
  // Store reads (token checks, the rooms' account reads) run here, never on
  // an I/O thread: a slow store stalls no other session's frames.
  boost::asio::thread_pool reads_;
  ConnectionRegistryOf<RoomConnection> registry_;
  std::shared_ptr<Matchmaker> matchmaker_;
  std::shared_ptr<Presence> presence_;
  RoomDirectory directory_;
  mutable std::mutex mu_;
  std::unordered_map<std::int64_t, std::shared_ptr<Session>> byId_;  // guarded by mu_
  std::mt19937_64 ids_{std::random_device{}()};                      // guarded by mu_
  SendQueueLimits sendQueue_;
  OpeningBudget openings_;
  std::atomic<std::uint64_t> unknownRooms_{0}, guessRefusals_{0}, chatRefusals_{0},
      roomRefusals_{0}, moved_{0};
  std::mutex unjoinedMu_;
  // Rooms each user made with createRoom, until they are joined or gone.
  std::unordered_map<std::string, std::vector<std::uint32_t>> unjoined_;  // guarded by unjoinedMu_
  // Where the next room goes: rooms, and with them their members, spread
  // over the threads whoever made them.
  boost::asio::any_io_executor roomThread(const boost::asio::any_io_executor& creator);
  std::vector<boost::asio::any_io_executor> roomThreads_;
  std::atomic<std::size_t> nextRoomThread_{0};
  std::mutex fileMu_;
  bool fileDirty_ = false, fileWriting_ = false;       // guarded by fileMu_
  std::chrono::steady_clock::time_point fileWritten_;  // guarded by fileMu_: the last write began
  LogThrottleOf<2> crowdedOpenings_;                   // refused (0) and evicted (1) openings
  LogThrottle tlsFailures_, sessionlessCloses_;
  std::atomic<int> port_{0};
};

}  // namespace zv::server::room
